#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "engine/data/reflect.hpp"
#include "engine/sdk/mediary.hpp"
#include "engine/sdk/mediary_fields.hpp"
#include "engine/ui/rect_transform.hpp"

/// The game's one gateway to the ad network. The first one made (normally the start-up scene's) lives
/// for the whole run; copies brought in by later scenes remove themselves. It checks the network, starts
/// the ad network with the consent step, leaves the start-up scene after its delay, and offers the rest
/// of the game the banner, MREC, interstitial, rewarded-video and app-open calls and the three links.
class AdsManager : public engine::Component {
    DELVECRAFT_COMPONENT(AdsManager)
  public:
    /// The key the ad network knows this game by: a setting like any other, never written to the log.
    static constexpr const char* kDefaultSdkKey =
        "xpO2VxYhsdNbJwxxXX_5Chn7pZYCL0j3WJ61WC9IlN8g8UiETAj0EbBiyBKj94FFaphlctUn82t5nak9jlXXRi";

    // Designer settings
    bool isTestingAds = false;
    bool debugLogEnable = false;
    bool ForceUseGDPRDialoge = false;
    /// seconds of game time from the start of ad initialisation to leaving the start-up scene
    float sceneLoadDelayTime = 14.0f;
    bool checkInternetConnection = false;
    engine::Handle<engine::GameObject> internetStatusDialoge;
    bool isShowLoadingAdSplash = true;
    engine::Handle<engine::GameObject> LoadingAd_Splash;
    bool isShowBanner_mRec_BG = true;
    engine::Handle<engine::RectTransform> bannerBack;
    engine::Handle<engine::RectTransform> mRecBack;
    std::string mediary_SDK_key = kDefaultSdkKey;
    std::string mediary_AppopenAd_Id;
    std::vector<std::string> mediary_Banner_Id;
    std::string mediary_mRecBanner_Id;
    std::vector<std::string> mediary_Interstitial_Id;
    std::string mediary_RewardedVideo_Id;
    /// Screen position of each banner, parallel to mediary_Banner_Id.
    std::vector<engine::sdk::BannerPosition> mediary_BannerPosition;
    engine::sdk::AdViewPosition mediary_mRecBanner_Position = engine::sdk::AdViewPosition::CenterLeft;
    std::string rateUsLink;
    std::string moreAppsLink;
    std::string PrivacyPolicyURL = "https://delvecraft.example/privacy-policy";

    /// The live manager; made from the "Adsmanager" prefab when there is none yet.
    static AdsManager* instance();
    /// The live manager, or nullptr; never makes one.
    static AdsManager* existing() { return Instance; }

    /// The placement name of a rewarded video that has just earned its reward.
    static inline engine::Event<std::string> RewardedVideoComplete;
    /// The label of the ad format just asked onto the screen: "Banner", "MRect", "Interstitial",
    /// "RewardedVideo" or "AppOpen".
    static inline engine::Event<std::string> AdImpression_BeaconEvent;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void onApplicationFocus(bool focused) override;

    bool CheckInternetStatus();
    void Logs(const std::string& log);
    void ShowBanner();
    void ShowBanner(int index);
    void HideBanner();
    void HideBanner(int index);
    void HideAllBanner();
    void Initialize_Banner();
    void InitializeMRecAds();
    void Show_mRecBanner();
    void Hide_mRecBanner();
    /// Loads every interstitial unit in turn, one a second (start it with startRoutine).
    engine::Routine Request_Interstitial();
    void Request_Interstitial(const std::string& adUnit);
    void ShowInterstitial();
    void ShowInterstitial(int index);
    void RequestRewardedVideo();
    void ShowRewardedVideo(const std::optional<std::string>& placement = std::nullopt);
    bool CheckRewardedVideoIsAvailable();
    void LoadAppOpenAd();
    void ShowAppOpenAd();
    void OnAppOpenDismissedEvent(const std::string& adUnitId, const engine::sdk::MediaryAdInfo& adInfo);
    void RateUs();
    void MoreApps();
    void PrivacyPolicy();
    /// The no-internet dialog's retry button, with the button's own object.
    void RecheckInternetConnection(engine::GameObject* connected);

    /// round(dpi × dp ÷ 160), halves to even: a length in density-independent units in screen pixels.
    static int GetBannerSize(float size);

    bool didBecomeUnfocusedState() const { return didBecomeUnfocused; }
    /// Whether the move to the main menu is waiting its delay (the start-up screen's bar shows it).
    bool mainMenuScheduled() const { return isInvoking(&AdsManager::LoadNextScene); }

    static void reflect(engine::Reflector<AdsManager>& r);
    static void resetClassState() { Instance = nullptr; }

  private:
    void StartInitializationProcessOfAds();
    void InitAds();
    void OnSdkInitialized(const engine::sdk::MediarySdkConfiguration& configuration);
    engine::Routine initallAds();
    void SetBannerImageSize();
    void CheckForInternetNonAvailbilityDialoge(bool isActive);
    engine::Routine CheckForInternetNonAvailbilityDialoge_WithDelay(float delay);
    engine::Routine internetDialogeDisable(engine::Handle<engine::GameObject> connected);
    engine::Routine showInterStatial(std::string unit);
    void showInterstitialUnit(const std::string& unit);
    void setBack(engine::Handle<engine::RectTransform>& back, bool active);
    void LoadNextScene();

    bool didBecomeUnfocused = false;
    std::chrono::system_clock::time_point timeAppBecameUnfocused;

    static inline AdsManager* Instance = nullptr;
};
