#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/data/reflect.hpp"
#include "engine/sdk/mediary.hpp"

/// Listens to everything the ad network reports: keeps interstitials and the rewarded video loaded
/// (reload after every close, at once after a display failure, with back-off after a load failure),
/// hands a finished rewarded video's reward to the game, and logs one line per callback through the ads
/// manager. Subscribed only while active.
class MediaryCustomEvents : public engine::Component {
    DELVECRAFT_COMPONENT(MediaryCustomEvents)
  public:
    /// Consecutive interstitial load failures since the last successful interstitial load (any unit).
    int interstitialRetryAttempt = 0;
    /// Consecutive rewarded-video load failures since the last successful rewarded load.
    int rewardedRetryAttempt = 0;

    /// Seconds before the next retry after `attempt` failures in a row: 2, 4, 8, 16, 32, 64, 64, ...
    static double retryDelay(int attempt);

    void onEnable() override;
    void onDisable() override;

    using Unit = const std::string&;
    using Info = const engine::sdk::MediaryAdInfo&;
    using Error = const engine::sdk::MediaryErrorInfo&;

    void On_Banner_AdLoadedEvent(Unit adUnitId, Info adInfo);
    void On_Banner_AdLoadedFailedEvent(Unit adUnitId, Error errorInfo);
    void On_mRecBanner_AdLoadedEvent(Unit adUnitId, Info adInfo);
    void On_mRecBanner_AdLoadedFailedEvent(Unit adUnitId, Error errorInfo);
    void OnInterstitialLoadedEvent(Unit adUnitId, Info adInfo);
    void OnInterstitialLoadFailedEvent(Unit adUnitId, Error errorInfo);
    void OnInterstitialDisplayedEvent(Unit adUnitId, Info adInfo);
    void OnInterstitialAdFailedToDisplayEvent(Unit adUnitId, Error errorInfo, Info adInfo);
    void OnInterstitialClickedEvent(Unit adUnitId, Info adInfo);
    void OnInterstitialHiddenEvent(Unit adUnitId, Info adInfo);
    void OnRewardedAdLoadedEvent(Unit adUnitId, Info adInfo);
    void OnRewardedAdLoadFailedEvent(Unit adUnitId, Error errorInfo);
    void OnRewardedAdDisplayedEvent(Unit adUnitId, Info adInfo);
    void OnRewardedAdFailedToDisplayEvent(Unit adUnitId, Error errorInfo, Info adInfo);
    void OnRewardedAdClickedEvent(Unit adUnitId, Info adInfo);
    void OnRewardedAdHiddenEvent(Unit adUnitId, Info adInfo);
    void OnRewardedAdReceivedRewardEvent(Unit adUnitId, const engine::sdk::MediaryReward& reward,
                                         Info adInfo);
    void OnRewardedAdRevenuePaidEvent(Unit adUnitId, Info adInfo);

    static void reflect(engine::Reflector<MediaryCustomEvents>&) {}

  private:
    engine::Routine requestInterstital(std::string adUnit, double delay);
    void requestRewardedVideo();
    void subscribe(bool on);
    static void log(const std::string& line);
};
