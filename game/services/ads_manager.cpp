#include "game/services/ads_manager.hpp"

#include <cmath>

#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/scene_files.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

using engine::sdk::Mediary;

namespace {
Mediary& sdk() {
    return Mediary::get();
}
constexpr const char* kPrefab = "Adsmanager";
/// Where a banner goes when the designer gave no position for it.
constexpr auto kDefaultBannerPosition = engine::sdk::BannerPosition::BottomCenter;
}  // namespace

AdsManager* AdsManager::instance() {
    if (!Instance) {
        engine::Engine& e = engine::Engine::get();
        if (engine::SceneFiles* files = engine::SceneFiles::current(); files && files->hasPrefab(kPrefab))
            files->instantiate(kPrefab, e.activeScene());
        if (!Instance) e.persistentScene().createObject(kPrefab)->addComponent<AdsManager>();
    }
    return Instance;
}

void AdsManager::awake() {
    if (Instance && Instance != this) {
        // Deactivated first, so that nothing else on the copy wakes up before it is gone.
        gameObject().setActive(false);
        destroy(&gameObject());
        return;
    }
    Instance = this;
    engine::Engine::get().dontDestroyOnLoad(&gameObject());
}

void AdsManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void AdsManager::start() {
    if (Instance != this) return;
    if (CheckInternetStatus()) {
        Logs("internet available load ads now");
        StartInitializationProcessOfAds();
    } else {
        Logs("internet not available show dialoge to user");
        CheckForInternetNonAvailbilityDialoge(true);
    }
}

void AdsManager::Logs(const std::string& log) {
    if (debugLogEnable) engine::Log::write(log);
}

bool AdsManager::CheckInternetStatus() {
    if (!checkInternetConnection) return true;
    using R = engine::Application::Reachability;
    switch (engine::Application::internetReachability()) {
        case R::NotReachable:
            Logs("Not reachable");
            return false;
        case R::ViaCarrierData:
            Logs("Reachable via carrier");
            return true;
        case R::ViaLocalArea:
            Logs("Reachable via wifi");
            return true;
    }
    Logs("Default internet status true");
    return true;
}

// ------------------------------------------------------------------ start-up

void AdsManager::StartInitializationProcessOfAds() {
    SetBannerImageSize();
    InitAds();
    if (!isInvoking(&AdsManager::LoadNextScene)) invoke(&AdsManager::LoadNextScene, sceneLoadDelayTime);
}

void AdsManager::InitAds() {
    Logs("InitMediary At Adsmanager");
    // Added once per call: a start repeated before the network has answered runs the handler once each.
    sdk().onSdkInitialized.add<&AdsManager::OnSdkInitialized>(this);
    sdk().setSdkKey(mediary_SDK_key);
    sdk().initializeSdk();
}

void AdsManager::OnSdkInitialized(const engine::sdk::MediarySdkConfiguration& configuration) {
    Mediary& m = sdk();
    if (isTestingAds) m.showMediationDebugger();
    if (configuration.consentDialogState == engine::sdk::ConsentDialogState::Applies || ForceUseGDPRDialoge) {
        if (m.hasUserConsent())
            m.setHasUserConsent(true);
        else
            m.showConsentDialog();
    } else {
        m.setHasUserConsent(true);
    }
    LoadAppOpenAd();
    startRoutine(initallAds());
}

engine::Routine AdsManager::initallAds() {
    // Real time: the steps go on while the game is paused.
    co_await engine::waitRealSeconds(2);
    Initialize_Banner();
    co_await engine::waitRealSeconds(1);
    InitializeMRecAds();
    co_await engine::waitRealSeconds(1);
    startRoutine(Request_Interstitial());
    co_await engine::waitRealSeconds(2);
    ShowAppOpenAd();
    co_await engine::waitRealSeconds(2);
    RequestRewardedVideo();
}

void AdsManager::LoadNextScene() {
    if (engine::Engine::get().activeScene().buildIndex() == 0) engine::SceneManager::loadScene(1);
}

// ------------------------------------------------------------------ backing panels

int AdsManager::GetBannerSize(float size) {
    const double px = static_cast<double>(engine::Canvas::dpi()) * size / 160.0;
    double r = std::round(px);  // halves away from zero...
    if (std::fabs(px - std::trunc(px)) == 0.5)
        r = 2.0 * std::round(px / 2.0);  // ...but to the even neighbour
    return static_cast<int>(r);
}

void AdsManager::SetBannerImageSize() {
    if (!isShowBanner_mRec_BG) return;
    auto size = [](engine::RectTransform* rt, float wDp, float hDp) {
        if (!rt) return;
        // In pixels on the screen, whatever the scale of the canvas the panel sits on.
        const engine::Canvas* c = rt->canvas();
        const float k = c && c->scaleFactor() > 0 ? c->scaleFactor() : 1.0f;
        rt->sizeDelta =
            glm::vec2(static_cast<float>(GetBannerSize(wDp)), static_cast<float>(GetBannerSize(hDp))) / k;
    };
    size(bannerBack.get(), 320, 40);
    size(mRecBack.get(), 250, 250);
}

void AdsManager::setBack(engine::Handle<engine::RectTransform>& back, bool active) {
    if (!isShowBanner_mRec_BG) return;
    if (engine::RectTransform* rt = back.get()) rt->gameObject().setActive(active);
}

// ------------------------------------------------------------------ banners and MREC

void AdsManager::ShowBanner() {
    Logs("Show Mediary Banner At Adsmanager");
    if (mediary_Banner_Id.empty()) return;
    sdk().showBanner(mediary_Banner_Id[0]);
    AdImpression_BeaconEvent.raise("Banner");
    setBack(bannerBack, true);
}

void AdsManager::ShowBanner(int index) {
    if (index < 0 || static_cast<size_t>(index) >= mediary_Banner_Id.size()) {
        Logs("Index Out of bounds");
        return;
    }
    Logs("Show Mediary Banner At Adsmanager");
    sdk().showBanner(mediary_Banner_Id[static_cast<size_t>(index)]);
    AdImpression_BeaconEvent.raise("Banner");
    setBack(bannerBack, true);
}

void AdsManager::HideBanner() {
    Logs("Hide Mediary Banner At Adsmanager");
    if (!mediary_Banner_Id.empty()) sdk().hideBanner(mediary_Banner_Id[0]);
    setBack(bannerBack, false);
}

void AdsManager::HideBanner(int index) {
    Logs("Hide Mediary Banner At Adsmanager");
    if (index >= 0 && static_cast<size_t>(index) < mediary_Banner_Id.size())
        sdk().hideBanner(mediary_Banner_Id[static_cast<size_t>(index)]);
    setBack(bannerBack, false);
}

void AdsManager::HideAllBanner() {
    Logs("Hide Mediary Banner At Adsmanager");
    for (const std::string& unit : mediary_Banner_Id) {
        sdk().hideBanner(unit);
        setBack(bannerBack, false);
    }
}

void AdsManager::Initialize_Banner() {
    Logs("Initialize Mediary Banner At Adsmanager");
    for (size_t i = 0; i < mediary_Banner_Id.size(); ++i) {
        const std::string& unit = mediary_Banner_Id[i];
        sdk().createBanner(
            unit, i < mediary_BannerPosition.size() ? mediary_BannerPosition[i] : kDefaultBannerPosition);
        sdk().setBannerExtraParameter(unit, "adaptive_banner", "true");
        sdk().setBannerBackgroundColor(unit, engine::Color::clear());
    }
}

void AdsManager::InitializeMRecAds() {
    Logs("Initialize Mediary mRecBanner At Adsmanager");
    sdk().createMRec(mediary_mRecBanner_Id, mediary_mRecBanner_Position);
}

void AdsManager::Show_mRecBanner() {
    Logs("Show Mediary mRecBanner At Adsmanager");
    sdk().showMRec(mediary_mRecBanner_Id);
    AdImpression_BeaconEvent.raise("MRect");
    setBack(mRecBack, true);
}

void AdsManager::Hide_mRecBanner() {
    Logs("Hide Mediary mRecBanner At Adsmanager");
    sdk().hideMRec(mediary_mRecBanner_Id);
    setBack(mRecBack, false);
}

// ------------------------------------------------------------------ interstitials

engine::Routine AdsManager::Request_Interstitial() {
    Logs("Request Mediary Interstitial At Adsmanager");
    const std::vector<std::string> units = mediary_Interstitial_Id;
    for (const std::string& unit : units) {
        co_await engine::waitRealSeconds(1);
        Logs("loading Mediary Interstitial id : " + unit);
        sdk().loadInterstitial(unit);
    }
}

void AdsManager::Request_Interstitial(const std::string& adUnit) {
    Logs("Request Mediary Interstitial At Adsmanager ");
    sdk().loadInterstitial(adUnit);
}

void AdsManager::ShowInterstitial() {
    Logs("ShowMediary Interstitial At Adsmanager");
    if (mediary_Interstitial_Id.empty() || !sdk().isInterstitialReady(mediary_Interstitial_Id[0])) {
        Logs("ShowMediary Interstitial is Not ready");
        return;
    }
    Logs("ShowMediary Interstitial is ready");
    showInterstitialUnit(mediary_Interstitial_Id[0]);
}

void AdsManager::ShowInterstitial(int index) {
    Logs("ShowMediary Interstitial At Adsmanager");
    if (index < 0 || static_cast<size_t>(index) >= mediary_Interstitial_Id.size()) {
        Logs("Index Out Of Bounds");
        return;
    }
    const std::string& unit = mediary_Interstitial_Id[static_cast<size_t>(index)];
    if (!sdk().isInterstitialReady(unit)) {
        Logs("Mediary Interstitial is not ready yet");
        return;
    }
    Logs("Mediary Interstitial is ready");
    showInterstitialUnit(unit);
}

void AdsManager::showInterstitialUnit(const std::string& unit) {
    if (isShowLoadingAdSplash) {
        if (LoadingAd_Splash) LoadingAd_Splash->setActive(true);
        startRoutine(showInterStatial(unit));
    } else {
        sdk().showInterstitial(unit);
    }
    // At the request, not when the network confirms the display.
    AdImpression_BeaconEvent.raise("Interstitial");
}

engine::Routine AdsManager::showInterStatial(std::string unit) {
    co_await engine::waitRealSeconds(1);
    if (LoadingAd_Splash) LoadingAd_Splash->setActive(false);
    sdk().showInterstitial(unit);
}

// ------------------------------------------------------------------ rewarded videos

void AdsManager::RequestRewardedVideo() {
    Logs("InitMediary RewardedVideo At Adsmanager");
    sdk().loadRewardedAd(mediary_RewardedVideo_Id);
}

void AdsManager::ShowRewardedVideo(const std::optional<std::string>& placement) {
    Logs("ShowMediary Rewarded Video At Adsmanager");
    if (!sdk().isRewardedAdReady(mediary_RewardedVideo_Id)) return;
    sdk().showRewardedAd(mediary_RewardedVideo_Id, placement);
    AdImpression_BeaconEvent.raise("RewardedVideo");
}

bool AdsManager::CheckRewardedVideoIsAvailable() {
    Logs("Check_MediaryRewardedVideo At Adsmanager");
    return sdk().isRewardedAdReady(mediary_RewardedVideo_Id);
}

// ------------------------------------------------------------------ app-open ads

void AdsManager::LoadAppOpenAd() {
    sdk().onAppOpenAdHidden.add<&AdsManager::OnAppOpenDismissedEvent>(this);
    sdk().loadAppOpenAd(mediary_AppopenAd_Id);
}

void AdsManager::ShowAppOpenAd() {
    if (sdk().isAppOpenAdReady(mediary_AppopenAd_Id)) {
        Logs("show app open ad");
        HideAllBanner();
        sdk().showAppOpenAd(mediary_AppopenAd_Id);
        AdImpression_BeaconEvent.raise("AppOpen");
    } else {
        Logs("app open ad not  ready yet");
        sdk().loadAppOpenAd(mediary_AppopenAd_Id);
    }
}

void AdsManager::OnAppOpenDismissedEvent(const std::string&, const engine::sdk::MediaryAdInfo&) {
    ShowBanner();
    sdk().loadAppOpenAd(mediary_AppopenAd_Id);
}

// ------------------------------------------------------------------ links

void AdsManager::RateUs() {
    engine::Application::openURL(rateUsLink);
}
void AdsManager::MoreApps() {
    engine::Application::openURL(moreAppsLink);
}
void AdsManager::PrivacyPolicy() {
    engine::Application::openURL(PrivacyPolicyURL);
}

// ------------------------------------------------------------------ focus and the no-internet dialog

void AdsManager::onApplicationFocus(bool focused) {
    if (Instance != this) return;
    Logs(std::string("application focus status : ") + (focused ? "True" : "False"));
    if (!focused) {
        didBecomeUnfocused = true;
        timeAppBecameUnfocused = engine::Application::now();
        return;
    }
    if (didBecomeUnfocused) {
        // Whole seconds, by the wall clock: the game may have been suspended meanwhile.
        const auto span = std::chrono::duration_cast<std::chrono::seconds>(engine::Application::now() -
                                                                           timeAppBecameUnfocused)
                              .count();
        Logs("span : " + std::to_string(span));
        if (span > 30) ShowAppOpenAd();
    }
    startRoutine(CheckForInternetNonAvailbilityDialoge_WithDelay(1));
}

engine::Routine AdsManager::CheckForInternetNonAvailbilityDialoge_WithDelay(float delay) {
    co_await engine::waitSeconds(delay);
    CheckForInternetNonAvailbilityDialoge(!CheckInternetStatus());
    co_await engine::waitSeconds(3);
    CheckForInternetNonAvailbilityDialoge(!CheckInternetStatus());
}

void AdsManager::CheckForInternetNonAvailbilityDialoge(bool isActive) {
    if (internetStatusDialoge) internetStatusDialoge->setActive(isActive);
    if (!isActive && !sdk().isInitialized()) {
        Logs("sdk not initialized");
        StartInitializationProcessOfAds();
    }
}

namespace {
// The retry button: its image, its first child (an icon) and a label on its second child.
void paintRetryButton(engine::GameObject* button, bool connected) {
    if (!button) return;
    const engine::Color c = connected ? engine::Color::green() : engine::Color::red();
    if (auto* img = button->getComponent<engine::Image>()) img->color = c;
    if (engine::GameObject* icon = button->child(0)) icon->setActive(!connected);
    if (engine::GameObject* label = button->child(1)) {
        if (auto* t = label->getComponent<engine::Text>()) {
            t->color = c;
            t->text = connected ? "CONNECTED" : "NOT CONNECTED!";
        }
    }
}
}  // namespace

void AdsManager::RecheckInternetConnection(engine::GameObject* connected) {
    if (!CheckInternetStatus()) return;
    if (!sdk().isInitialized()) StartInitializationProcessOfAds();
    paintRetryButton(connected, true);
    startRoutine(internetDialogeDisable(engine::Handle<engine::GameObject>(connected)));
}

engine::Routine AdsManager::internetDialogeDisable(engine::Handle<engine::GameObject> connected) {
    co_await engine::waitRealSeconds(1);
    CheckForInternetNonAvailbilityDialoge(false);
    paintRetryButton(connected.get(), false);
}

// ------------------------------------------------------------------ registration

void AdsManager::reflect(engine::Reflector<AdsManager>& r) {
    using A = AdsManager;
    r.field("isTestingAds", &A::isTestingAds)
        .field("debugLogEnable", &A::debugLogEnable)
        .field("ForceUseGDPRDialoge", &A::ForceUseGDPRDialoge)
        .field("sceneLoadDelayTime", &A::sceneLoadDelayTime)
        .field("checkInternetConnection", &A::checkInternetConnection)
        .field("internetStatusDialoge", &A::internetStatusDialoge)
        .field("isShowLoadingAdSplash", &A::isShowLoadingAdSplash)
        .field("LoadingAd_Splash", &A::LoadingAd_Splash)
        .field("isShowBanner_mRec_BG", &A::isShowBanner_mRec_BG)
        .field("bannerBack", &A::bannerBack)
        .field("mRecBack", &A::mRecBack)
        .field("mediary_SDK_key", &A::mediary_SDK_key)
        .field("mediary_AppopenAd_Id", &A::mediary_AppopenAd_Id)
        .field("mediary_Banner_Id", &A::mediary_Banner_Id)
        .field("mediary_mRecBanner_Id", &A::mediary_mRecBanner_Id)
        .field("mediary_Interstitial_Id", &A::mediary_Interstitial_Id)
        .field("mediary_RewardedVideo_Id", &A::mediary_RewardedVideo_Id)
        .field("mediary_BannerPosition", &A::mediary_BannerPosition)
        .field("mediary_mRecBanner_Position", &A::mediary_mRecBanner_Position)
        .field("rateUsLink", &A::rateUsLink)
        .field("moreAppsLink", &A::moreAppsLink)
        .field("PrivacyPolicyURL", &A::PrivacyPolicyURL);
    // What buttons may call.
    r.op("ShowBanner", static_cast<void (A::*)()>(&A::ShowBanner))
        .op("ShowBanner", static_cast<void (A::*)(int)>(&A::ShowBanner))
        .op("HideBanner", static_cast<void (A::*)()>(&A::HideBanner))
        .op("HideBanner", static_cast<void (A::*)(int)>(&A::HideBanner))
        .op("HideAllBanner", &A::HideAllBanner)
        .op("Show_mRecBanner", &A::Show_mRecBanner)
        .op("Hide_mRecBanner", &A::Hide_mRecBanner)
        .op("ShowInterstitial", static_cast<void (A::*)()>(&A::ShowInterstitial))
        .op("ShowInterstitial", static_cast<void (A::*)(int)>(&A::ShowInterstitial))
        .op("RequestRewardedVideo", &A::RequestRewardedVideo)
        .op("ShowAppOpenAd", &A::ShowAppOpenAd)
        .op("RateUs", &A::RateUs)
        .op("MoreApps", &A::MoreApps)
        .op("PrivacyPolicy", &A::PrivacyPolicy)
        .op("RecheckInternetConnection", &A::RecheckInternetConnection);
}
