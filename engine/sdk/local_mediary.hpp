#pragma once
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/sdk/local_mediary_settings.hpp"
#include "engine/sdk/mediary.hpp"

namespace engine::sdk {

/// The ad network used when no real one is plugged in: a local test-ad network. Loads complete after a
/// short real-time delay, and can be told to fail or to have no fill; ads are shown as overlays made
/// of the engine's UI in the persistent scene (a banner strip, a medium rectangle, full-screen
/// interstitial, rewarded and app-open ads with a close button). Every callback runs on the main
/// thread: load results in the frame they come due, the rest from the main-thread queue.
class LocalMediary final : public Mediary, public EngineSystem {
  public:
    static constexpr const char* kNetworkName = "Local test ads";

    explicit LocalMediary(bool headless);
    ~LocalMediary() override;

    /// The installed network when it is this local one.
    static LocalMediary* active();
    /// Whether there is no player to ask (the consent dialog is answered by the settings), as when headless.
    void setHeadless(bool headless) { headless_ = headless; }
    bool headless() const { return headless_; }

    void configure(const LocalMediarySettings& s) { settings_ = s; }
    const LocalMediarySettings& settings() const { return settings_; }
    /// What the next loads of a format end in, over the settings block, until changed again.
    void setLoadOutcome(AdFormat f, AdLoadOutcome o, MediaryErrorCode code = MediaryErrorCode::NetworkError);
    void clearLoadOutcomes();
    /// The next show of a format fails to display with this code.
    void failNextDisplay(AdFormat f, MediaryErrorCode code = MediaryErrorCode::DisplayFailed);

    // What the player does on the overlays (their buttons call these).
    /// Closes the full-screen ad on screen; false when there is none.
    bool closeFullscreenAd();
    void clickFullscreenAd();
    void answerConsent(bool consent);
    void closeDebugger();

    // State, for the dump and tests.
    enum class LoadState { None, Loading, Ready, Failed };
    struct UnitState {
        AdFormat format = AdFormat::Banner;
        std::string id;
        LoadState load = LoadState::None;
        bool created = false;  // banners and MRECs
        bool shown = false;    // asked to show (banners and MRECs)
        bool visible = false;  // on screen now
        AdPosition position = AdPosition::BottomCenter;
        int loads = 0, fills = 0, failures = 0, impressions = 0;
    };
    std::vector<UnitState> units() const;
    const UnitState* unit(AdFormat f, const std::string& id) const;
    struct Fullscreen {
        AdFormat format;
        std::string unit;
        std::optional<std::string> placement;
        bool rewardGranted = false;
    };
    std::optional<Fullscreen> fullscreen() const;
    /// The network's own screens on display: "interstitial", "rewarded", "appopen", "consent", "debugger".
    std::vector<std::string> overlays() const;
    /// The overlays' root object in the persistent scene (nullptr before the first ad is shown).
    GameObject* overlayRoot() const { return root_.get(); }
    bool initializing() const { return initState_ == Init::Running; }
    const std::map<std::string, std::string>& bannerExtraParameters(const std::string& adUnit) const;

    // Mediary
    void setSdkKey(const std::string& key) override { key_ = key; }
    void initializeSdk() override;
    bool isInitialized() const override { return initState_ == Init::Done; }
    void showMediationDebugger() override;
    bool hasUserConsent() const override { return consent_; }
    void setHasUserConsent(bool consent) override { consent_ = consent; }
    void showConsentDialog() override;
    void createBanner(const std::string& adUnit, BannerPosition position) override;
    void setBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                 const std::string& value) override;
    void setBannerBackgroundColor(const std::string& adUnit, Color color) override;
    void showBanner(const std::string& adUnit) override;
    void hideBanner(const std::string& adUnit) override;
    void createMRec(const std::string& adUnit, AdViewPosition position) override;
    void showMRec(const std::string& adUnit) override;
    void hideMRec(const std::string& adUnit) override;
    void loadInterstitial(const std::string& adUnit) override { load(AdFormat::Interstitial, adUnit); }
    bool isInterstitialReady(const std::string& adUnit) const override {
        return ready(AdFormat::Interstitial, adUnit);
    }
    void showInterstitial(const std::string& adUnit) override {
        showFullscreen(AdFormat::Interstitial, adUnit, {});
    }
    void loadRewardedAd(const std::string& adUnit) override { load(AdFormat::Rewarded, adUnit); }
    bool isRewardedAdReady(const std::string& adUnit) const override {
        return ready(AdFormat::Rewarded, adUnit);
    }
    void showRewardedAd(const std::string& adUnit, const std::optional<std::string>& placement) override {
        showFullscreen(AdFormat::Rewarded, adUnit, placement);
    }
    void loadAppOpenAd(const std::string& adUnit) override { load(AdFormat::AppOpen, adUnit); }
    bool isAppOpenAdReady(const std::string& adUnit) const override {
        return ready(AdFormat::AppOpen, adUnit);
    }
    void showAppOpenAd(const std::string& adUnit) override { showFullscreen(AdFormat::AppOpen, adUnit, {}); }

    // EngineSystem
    void beginFrame() override;

  private:
    struct Unit {
        UnitState s;
        double due = 0;       // real time the load completes
        double retryAt = -1;  // real time a failed banner or MREC loads again
        AdFormatBehaviour result;
        Color background = Color::clear();
        std::map<std::string, std::string> extras;
        std::deque<double> showTimes;
        Handle<GameObject> view;
    };
    enum class Init { None, Running, Done };

    Unit* find(AdFormat f, const std::string& id);
    const Unit* find(AdFormat f, const std::string& id) const;
    Unit& ensure(AdFormat f, const std::string& id);
    void load(AdFormat f, const std::string& id);
    bool ready(AdFormat f, const std::string& id) const;
    void showFullscreen(AdFormat f, const std::string& id, const std::optional<std::string>& placement);
    void finishLoad(Unit& u, std::vector<std::function<void()>>& out);
    bool capped(Unit& u, double now) const;
    MediaryAdInfo info(const Unit& u, const std::optional<std::string>& placement = {}) const;
    /// Hands a callback to the main thread for the next frame.
    void deliver(std::function<void()> fn);

    // Overlays
    GameObject* root();
    void refreshView(Unit& u);
    void showFullscreenOverlay(const Unit& u);
    void hideOverlay(const char* name);
    GameObject* overlay(const char* name) const;
    void setRewardText(const std::string& text);

    bool headless_;
    LocalMediarySettings settings_;
    std::array<std::optional<AdFormatBehaviour>, kAdFormatCount> overrides_;
    std::array<std::optional<MediaryErrorCode>, kAdFormatCount> displayFailures_;
    std::string key_;
    Init initState_ = Init::None;
    double initDue_ = 0;
    bool keyComplaint_ = false;
    bool consent_ = false;
    std::deque<Unit> units_;  // a deque keeps references stable while callbacks add units

    struct Showing {
        Fullscreen f;
        MediaryAdInfo info;
        double started = 0;
    };
    std::optional<Showing> showing_;
    Handle<GameObject> root_;
};

}  // namespace engine::sdk
