// The ads manager's calls for the rest of the game: banners, MREC, interstitials, rewarded videos,
// app-open ads and the outside links.
#include "game/services/ads_manager.hpp"

#include "engine/core/application.hpp"
#include "engine/core/log.hpp"

using engine::sdk::Mediary;

namespace {
Mediary& sdk() {
    return Mediary::get();
}
/// Where a banner goes when the designer gave no position for it.
constexpr auto kDefaultBannerPosition = engine::sdk::BannerPosition::BottomCenter;
}  // namespace

// Silent unless debugLogEnable is set. The caller builds the message either way, so a joined
// string costs its allocation even with logging off.
void AdsManager::Logs(const std::string& log) {
    if (debugLogEnable) engine::Log::write(log);
}

// ------------------------------------------------------------------ banners and MREC

void AdsManager::ShowBanner() {
    // Shows the first unit. Without banner ids the call ends before the event and the backing
    // panel, so no impression is reported for a banner that was not asked for.
    Logs("Show Mediary Banner At Adsmanager");
    if (mediary_Banner_Id.empty()) return;
    sdk().showBanner(mediary_Banner_Id[0]);
    // Raised on each call, with no check whether the banner is already up, so asking twice reports
    // two impressions.
    AdImpression_BeaconEvent.raise("Banner");
    setBack(bannerBack, true);
}

// Shows one chosen unit. With two ids, 0 and 1 are accepted; 2 or a negative number is logged and
// changes nothing, neither banner, event nor panel.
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

// The panel goes off even when there are no banner ids, so this call also clears a panel that the
// scene left on.
void AdsManager::HideBanner() {
    Logs("Hide Mediary Banner At Adsmanager");
    if (!mediary_Banner_Id.empty()) sdk().hideBanner(mediary_Banner_Id[0]);
    setBack(bannerBack, false);
}

void AdsManager::HideBanner(int index) {
    Logs("Hide Mediary Banner At Adsmanager");
    if (index >= 0 && static_cast<size_t>(index) < mediary_Banner_Id.size())
        sdk().hideBanner(mediary_Banner_Id[static_cast<size_t>(index)]);
    // One panel backs all the banners, so it is switched off whichever index was given, including
    // one outside the list.
    setBack(bannerBack, false);
}

// Used by ShowAppOpenAd to clear the screen before its ad. The panel is switched inside the loop,
// so with an empty id list it stays as it was.
void AdsManager::HideAllBanner() {
    Logs("Hide Mediary Banner At Adsmanager");
    for (const std::string& unit : mediary_Banner_Id) {
        sdk().hideBanner(unit);
        setBack(bannerBack, false);
    }
}

// Creates each banner with its settings; putting one on screen is left to ShowBanner. initallAds
// runs this as its first step, two seconds after the ad network reports that it is ready.
void AdsManager::Initialize_Banner() {
    Logs("Initialize Mediary Banner At Adsmanager");
    for (size_t i = 0; i < mediary_Banner_Id.size(); ++i) {
        const std::string& unit = mediary_Banner_Id[i];
        // The position list may be shorter than the id list: with three ids and one position, the
        // first banner gets its own place and the other two go to the bottom centre. Surplus
        // positions are ignored.
        sdk().createBanner(
            unit, i < mediary_BannerPosition.size() ? mediary_BannerPosition[i] : kDefaultBannerPosition);
        sdk().setBannerExtraParameter(unit, "adaptive_banner", "true");
        sdk().setBannerBackgroundColor(unit, engine::Color::clear());
    }
}

// Creates the one MREC unit at its designer position. initallAds calls this a second after the
// banners, and Show_mRecBanner later shows the same id.
void AdsManager::InitializeMRecAds() {
    Logs("Initialize Mediary mRecBanner At Adsmanager");
    sdk().createMRec(mediary_mRecBanner_Id, mediary_mRecBanner_Position);
}

void AdsManager::Show_mRecBanner() {
    Logs("Show Mediary mRecBanner At Adsmanager");
    sdk().showMRec(mediary_mRecBanner_Id);
    AdImpression_BeaconEvent.raise("MRect");
    // The MREC has its own panel, so showing or hiding it leaves the banner's panel alone.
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
    // A copy, because the routine sleeps between units: a change to the list during a wait would
    // otherwise invalidate the loop's iterators.
    const std::vector<std::string> units = mediary_Interstitial_Id;
    for (const std::string& unit : units) {
        // The wait comes before each load, the first included: three units are requested about
        // one, two and three seconds after the routine starts.
        co_await engine::waitRealSeconds(1);
        Logs("loading Mediary Interstitial id : " + unit);
        sdk().loadInterstitial(unit);
    }
}

// Loads a single unit at once, with no wait, unlike the routine of the same name.
void AdsManager::Request_Interstitial(const std::string& adUnit) {
    Logs("Request Mediary Interstitial At Adsmanager ");
    sdk().loadInterstitial(adUnit);
}

void AdsManager::ShowInterstitial() {
    Logs("ShowMediary Interstitial At Adsmanager");
    // The empty test must come first, since reading element 0 of an empty vector is undefined.
    // When the unit is not ready the caller gets only a log line: no splash, no event.
    if (mediary_Interstitial_Id.empty() || !sdk().isInterstitialReady(mediary_Interstitial_Id[0])) {
        Logs("ShowMediary Interstitial is Not ready");
        return;
    }
    Logs("ShowMediary Interstitial is ready");
    showInterstitialUnit(mediary_Interstitial_Id[0]);
}

// Same path as the version without an index, for a chosen unit. The range test comes before the
// list is read, and readiness is asked of that unit alone.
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

// Both ShowInterstitial versions end here after finding the unit ready; readiness is not tested
// again.
void AdsManager::showInterstitialUnit(const std::string& unit) {
    if (isShowLoadingAdSplash) {
        // With the splash option on, the caller returns at once and the ad follows a second later.
        // A missing splash object only means that nothing covers that second; the delay stays.
        if (LoadingAd_Splash) LoadingAd_Splash->setActive(true);
        startRoutine(showInterStatial(unit));
    } else {
        sdk().showInterstitial(unit);
    }
    // At the request, not when the network confirms the display.
    AdImpression_BeaconEvent.raise("Interstitial");
}

// The unit is taken by value because the routine outlives the call that started it; a reference
// could point at a string that is gone after the wait.
engine::Routine AdsManager::showInterStatial(std::string unit) {
    co_await engine::waitRealSeconds(1);
    // The handle is tested again because the splash object may have been destroyed during the
    // wait. The splash goes off before the ad is requested.
    if (LoadingAd_Splash) LoadingAd_Splash->setActive(false);
    sdk().showInterstitial(unit);
}

// ------------------------------------------------------------------ rewarded videos

void AdsManager::RequestRewardedVideo() {
    Logs("InitMediary RewardedVideo At Adsmanager");
    sdk().loadRewardedAd(mediary_RewardedVideo_Id);
}

// Does nothing when no video is ready, and raises no event then. A caller that must tell the
// player can ask CheckRewardedVideoIsAvailable first.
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
    // The handler is added before the load, so closing the ad leads to OnAppOpenDismissedEvent.
    // Later loads call the network directly, because coming through here again would add the
    // handler again.
    sdk().onAppOpenAdHidden.add<&AdsManager::OnAppOpenDismissedEvent>(this);
    sdk().loadAppOpenAd(mediary_AppopenAd_Id);
}

void AdsManager::ShowAppOpenAd() {
    if (sdk().isAppOpenAdReady(mediary_AppopenAd_Id)) {
        Logs("show app open ad");
        // Banners and their panel go off before the ad covers the screen; OnAppOpenDismissedEvent
        // brings the first banner back. An MREC is not touched.
        HideAllBanner();
        sdk().showAppOpenAd(mediary_AppopenAd_Id);
        AdImpression_BeaconEvent.raise("AppOpen");
    } else {
        Logs("app open ad not  ready yet");
        // A call that comes too early turns into a load request, so a later call may find an ad.
        // This one shows nothing and leaves the banners up.
        sdk().loadAppOpenAd(mediary_AppopenAd_Id);
    }
}

// Closes the cycle begun by ShowAppOpenAd: the first banner returns and the next app-open ad is
// requested, ready for a later return to the game.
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

// ------------------------------------------------------------------ registration

void AdsManager::reflect(engine::Reflector<AdsManager>& r) {
    using A = AdsManager;
    // Each string repeats its member's name and must be kept in step by hand. In the list of
    // operations, overloaded methods need a cast to pick one signature, since the bare name would
    // be ambiguous.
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
