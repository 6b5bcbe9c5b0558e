// The ads manager's own life: one instance for the run, the start-up with its internet check and the
// ad network's initialisation sequence, the backing panels, leaving the start-up scene, focus changes
// and the no-internet dialog.
#include <cmath>

#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/services/ads_manager.hpp"
#include "game/services/single_instance.hpp"

using engine::sdk::Mediary;

namespace {
Mediary& sdk() {
    return Mediary::get();
}
constexpr const char* kPrefab = "Adsmanager";
}  // namespace

AdsManager* AdsManager::instance() {
    return game_services::instanceFromPrefab(Instance, kPrefab);
}

void AdsManager::awake() {
    game_services::claimInstance(this, Instance);
}

// Only the instance that holds the claim clears the pointer; a later copy being destroyed must
// leave the live manager registered.
void AdsManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void AdsManager::start() {
    // A copy that lost the claim in awake may still get this call, and must not start the ad
    // network a second time.
    if (Instance != this) return;
    if (CheckInternetStatus()) {
        Logs("internet available load ads now");
        StartInitializationProcessOfAds();
    } else {
        Logs("internet not available show dialoge to user");
        // Offline, neither the ad network nor the timer for the main menu starts here. Both wait
        // for a later check that finds a connection, on a focus change or through the retry
        // button.
        CheckForInternetNonAvailbilityDialoge(true);
    }
}

bool AdsManager::CheckInternetStatus() {
    // With the check switched off the answer is always yes, so the start-up goes ahead and the
    // dialog is not raised.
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
    // A value outside the three cases counts as online, so an unknown state does not hold the
    // player at the dialog.
    Logs("Default internet status true");
    return true;
}

// ------------------------------------------------------------------ start-up

void AdsManager::StartInitializationProcessOfAds() {
    // May run more than once, since start, the dialog check and the retry button all lead here.
    SetBannerImageSize();
    InitAds();
    // The guard keeps the first deadline: with a delay of 14 seconds, a second call at 5 seconds
    // still leaves the scene at 14, not 19, and does not queue a second move.
    if (!isInvoking(&AdsManager::LoadNextScene)) invoke(&AdsManager::LoadNextScene, sceneLoadDelayTime);
}

void AdsManager::InitAds() {
    Logs("InitMediary At Adsmanager");
    // Added once per call: a start repeated before the network has answered runs the handler once each.
    sdk().onSdkInitialized.add<&AdsManager::OnSdkInitialized>(this);
    // Key and handler are both in place before initialisation begins, so the network starts with
    // the right key and even an immediate answer finds its handler.
    sdk().setSdkKey(mediary_SDK_key);
    sdk().initializeSdk();
}

void AdsManager::OnSdkInitialized(const engine::sdk::MediarySdkConfiguration& configuration) {
    Mediary& m = sdk();
    if (isTestingAds) m.showMediationDebugger();
    // ForceUseGDPRDialoge takes the consent branch wherever the player is. There, consent already
    // held is passed on again and the dialog appears only without it; elsewhere consent is set
    // with no question.
    if (configuration.consentDialogState == engine::sdk::ConsentDialogState::Applies || ForceUseGDPRDialoge) {
        if (m.hasUserConsent())
            m.setHasUserConsent(true);
        else
            m.showConsentDialog();
    } else {
        m.setHasUserConsent(true);
    }
    // Requested now, ahead of the other formats, so the ad has about six seconds to load before
    // initallAds tries to show it.
    LoadAppOpenAd();
    startRoutine(initallAds());
}

// Spreads the requests out. Counted from the start: banners at 2 seconds, MREC at 3, interstitials
// from 4, app-open ad at 6, rewarded video at 8.
engine::Routine AdsManager::initallAds() {
    // Real time: the steps go on while the game is paused.
    co_await engine::waitRealSeconds(2);
    Initialize_Banner();
    co_await engine::waitRealSeconds(1);
    InitializeMRecAds();
    co_await engine::waitRealSeconds(1);
    // Started beside this routine, not awaited, so a long list of interstitials does not hold up
    // the later steps: with five units the last is requested at about 9 seconds, after the
    // rewarded video.
    startRoutine(Request_Interstitial());
    co_await engine::waitRealSeconds(2);
    ShowAppOpenAd();
    co_await engine::waitRealSeconds(2);
    RequestRewardedVideo();
}

void AdsManager::LoadNextScene() {
    // The manager outlives its scene, so the timer can fire when the game is already elsewhere.
    // Only build index 0 is left for scene 1; in other scenes nothing happens.
    if (engine::Engine::get().activeScene().buildIndex() == 0) engine::SceneManager::loadScene(1);
}

// ------------------------------------------------------------------ backing panels

int AdsManager::GetBannerSize(float size) {
    const double px = static_cast<double>(engine::Canvas::dpi()) * size / 160.0;
    double r = std::round(px);  // halves away from zero...
    // At 200 dpi a length of 50 gives 62.5: std::round makes it 63, then 2 × round(31.25) gives
    // the even 62. For 63.5 the same step gives 64.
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
        // Sizes on a canvas are multiplied by its scale, so the pixel size is divided by it first:
        // at 320 dpi a width of 320 is 640 pixels, or 320 units at scale 2. A missing canvas or a
        // zero scale counts as 1, which avoids dividing by zero.
        const float k = c && c->scaleFactor() > 0 ? c->scaleFactor() : 1.0f;
        rt->sizeDelta =
            glm::vec2(static_cast<float>(GetBannerSize(wDp)), static_cast<float>(GetBannerSize(hDp))) / k;
    };
    size(bannerBack.get(), 320, 40);
    size(mRecBack.get(), 250, 250);
}

// With the panels option off, they are neither sized nor switched, and stay as the scene set them.
// A handle whose panel is gone is skipped.
void AdsManager::setBack(engine::Handle<engine::RectTransform>& back, bool active) {
    if (!isShowBanner_mRec_BG) return;
    if (engine::RectTransform* rt = back.get()) rt->gameObject().setActive(active);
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
    // Gaining focus before any loss skips this part, as there is no start time to measure from.
    if (didBecomeUnfocused) {
        // Whole seconds, by the wall clock: the game may have been suspended meanwhile.
        const auto span = std::chrono::duration_cast<std::chrono::seconds>(engine::Application::now() -
                                                                           timeAppBecameUnfocused)
                              .count();
        Logs("span : " + std::to_string(span));
        // The fraction is already cut off, so 30.9 seconds count as 30 and show no ad; it takes a
        // full 31.
        if (span > 30) ShowAppOpenAd();
    }
    startRoutine(CheckForInternetNonAvailbilityDialoge_WithDelay(1));
}

// Checks twice, about one and four seconds after focus returns, because a connection may need a
// moment to come back. The second result overrides the first, so the dialog can close or open
// again by itself.
engine::Routine AdsManager::CheckForInternetNonAvailbilityDialoge_WithDelay(float delay) {
    co_await engine::waitSeconds(delay);
    CheckForInternetNonAvailbilityDialoge(!CheckInternetStatus());
    co_await engine::waitSeconds(3);
    CheckForInternetNonAvailbilityDialoge(!CheckInternetStatus());
}

void AdsManager::CheckForInternetNonAvailbilityDialoge(bool isActive) {
    if (internetStatusDialoge) internetStatusDialoge->setActive(isActive);
    // Closing the dialog doubles as a retry: if the network never got going, for instance after an
    // offline start, it is started here.
    if (!isActive && !sdk().isInitialized()) {
        Logs("sdk not initialized");
        StartInitializationProcessOfAds();
    }
}

namespace {
// The retry button: its image, its first child (an icon) and a label on its second child.
void paintRetryButton(engine::GameObject* button, bool connected) {
    // Every part is optional: a missing button, image, child or label is skipped, so a differently
    // built button still works.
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
    // Still offline: the dialog stays open and the button keeps its look.
    if (!CheckInternetStatus()) return;
    if (!sdk().isInitialized()) StartInitializationProcessOfAds();
    paintRetryButton(connected, true);
    // Passed as a handle because the button may be destroyed during the second in which it shows
    // its connected look.
    startRoutine(internetDialogeDisable(engine::Handle<engine::GameObject>(connected)));
}

engine::Routine AdsManager::internetDialogeDisable(engine::Handle<engine::GameObject> connected) {
    co_await engine::waitRealSeconds(1);
    CheckForInternetNonAvailbilityDialoge(false);
    // Back to the offline look after the dialog has closed, so that it is right the next time the
    // dialog opens.
    paintRetryButton(connected.get(), false);
}
