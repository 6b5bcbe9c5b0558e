#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/color.hpp"
#include "engine/core/event.hpp"

namespace engine::sdk {

/// The nine screen anchors an ad view can sit at, numbered as scene files write them.
enum class AdPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};
using BannerPosition = AdPosition;
using AdViewPosition = AdPosition;
inline constexpr int kAdPositionCount = 9;
const char* adPositionName(AdPosition p);
/// By name ("BottomCenter") or number ("7"); false when it is neither.
bool adPositionFromName(std::string_view name, AdPosition& out);

/// The kinds of ad the network serves.
enum class AdFormat { Banner, MRec, Interstitial, Rewarded, AppOpen };
inline constexpr int kAdFormatCount = 5;
/// "banner", "mrec", "interstitial", "rewarded", "appopen".
const char* adFormatName(AdFormat f);
bool adFormatFromName(std::string_view name, AdFormat& out);
/// Banners and MRECs are views that stay on screen; the other formats take the whole screen.
inline bool isAdView(AdFormat f) {
    return f == AdFormat::Banner || f == AdFormat::MRec;
}

/// Why a load or a display failed. The numbers are stable (scripts and settings may use them).
enum class MediaryErrorCode {
    Unspecified = 1,
    NoFill = 2,
    NetworkError = 3,
    NetworkTimeout = 4,
    NoNetwork = 5,
    InvalidAdUnit = 6,
    FullscreenAdAlreadyShowing = 7,
    FullscreenAdNotReady = 8,
    DisplayFailed = 9,
};
const char* errorCodeName(MediaryErrorCode c);
/// A message a player-facing log would show for the code.
const char* errorCodeMessage(MediaryErrorCode c);
/// By name (any case) or number.
bool errorCodeFromName(std::string_view name, MediaryErrorCode& out);

/// What the network says about an ad it loaded or showed.
struct MediaryAdInfo {
    std::string adUnitIdentifier;
    AdFormat format = AdFormat::Banner;
    /// The placement the game passed when showing it; absent when it passed none.
    std::optional<std::string> placement;
    std::string networkName;
    /// Estimated earnings of the impression, in dollars.
    double revenue = 0.0;
};

struct MediaryErrorInfo {
    MediaryErrorCode code = MediaryErrorCode::Unspecified;
    std::string message;
};

struct MediaryReward {
    std::string label;
    int amount = 0;
};

/// Whether the privacy rules of the player's region ask for a consent dialog.
enum class ConsentDialogState { Unknown = 0, Applies = 1, DoesNotApply = 2 };

/// Handed to the initialisation-complete callback.
struct MediarySdkConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
};

/// The ad-mediation service: every request the game makes of it and every callback it delivers.
/// Callbacks are delivered on the engine's main thread (their handlers start routines and delayed calls).
/// One implementation is installed at a time (use()); the game reaches it through get().
class Mediary {
  public:
    virtual ~Mediary();

    static Mediary* current();
    /// Throws std::logic_error when no implementation is installed.
    static Mediary& get();
    static void use(Mediary* m);

    // Start-up
    virtual void setSdkKey(const std::string& key) = 0;
    /// Completes later through onSdkInitialized.
    virtual void initializeSdk() = 0;
    virtual bool isInitialized() const = 0;
    virtual void showMediationDebugger() = 0;

    // Consent
    virtual bool hasUserConsent() const = 0;
    virtual void setHasUserConsent(bool consent) = 0;
    /// The user service's consent dialog; its answer sets has-user-consent.
    virtual void showConsentDialog() = 0;

    // Banners (created hidden; they load on creation)
    virtual void createBanner(const std::string& adUnit, BannerPosition position) = 0;
    virtual void setBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                         const std::string& value) = 0;
    virtual void setBannerBackgroundColor(const std::string& adUnit, Color color) = 0;
    virtual void showBanner(const std::string& adUnit) = 0;
    virtual void hideBanner(const std::string& adUnit) = 0;

    // Medium rectangles
    virtual void createMRec(const std::string& adUnit, AdViewPosition position) = 0;
    virtual void showMRec(const std::string& adUnit) = 0;
    virtual void hideMRec(const std::string& adUnit) = 0;

    // Interstitials
    virtual void loadInterstitial(const std::string& adUnit) = 0;
    virtual bool isInterstitialReady(const std::string& adUnit) const = 0;
    virtual void showInterstitial(const std::string& adUnit) = 0;

    // Rewarded videos
    virtual void loadRewardedAd(const std::string& adUnit) = 0;
    virtual bool isRewardedAdReady(const std::string& adUnit) const = 0;
    virtual void showRewardedAd(const std::string& adUnit, const std::optional<std::string>& placement) = 0;

    // App-open ads
    virtual void loadAppOpenAd(const std::string& adUnit) = 0;
    virtual bool isAppOpenAdReady(const std::string& adUnit) const = 0;
    virtual void showAppOpenAd(const std::string& adUnit) = 0;

    using Unit = const std::string&;
    using Info = const MediaryAdInfo&;
    using Error = const MediaryErrorInfo&;

    Event<const MediarySdkConfiguration&> onSdkInitialized;

    Event<Unit, Info> onBannerLoaded;
    Event<Unit, Error> onBannerLoadFailed;
    Event<Unit, Info> onMRecLoaded;
    Event<Unit, Error> onMRecLoadFailed;

    Event<Unit, Info> onInterstitialLoaded;
    Event<Unit, Error> onInterstitialLoadFailed;
    Event<Unit, Info> onInterstitialDisplayed;
    Event<Unit, Error, Info> onInterstitialDisplayFailed;
    Event<Unit, Info> onInterstitialClicked;
    Event<Unit, Info> onInterstitialHidden;

    Event<Unit, Info> onRewardedAdLoaded;
    Event<Unit, Error> onRewardedAdLoadFailed;
    Event<Unit, Info> onRewardedAdDisplayed;
    Event<Unit, Error, Info> onRewardedAdDisplayFailed;
    Event<Unit, Info> onRewardedAdClicked;
    Event<Unit, Info> onRewardedAdHidden;
    Event<Unit, const MediaryReward&, Info> onRewardedAdReceivedReward;
    Event<Unit, Info> onRewardedAdRevenuePaid;

    Event<Unit, Info> onAppOpenAdHidden;
};

}  // namespace engine::sdk
