/*
 * Turns the ad network's callbacks into log lines, new load requests on the ads manager and the
 * game's reward event. Enabling and disabling run through the same table of links, so the handlers
 * added and those removed are one list. A failed load raises its format's counter, which sets the
 * wait before the next request, and a successful load clears it; a close or a failed display asks
 * again without a wait and leaves the counter alone. Interstitial retries carry the failing unit's
 * id through a coroutine, while rewarded retries go through a delayed call without arguments.
 */
#include "game/services/mediary_custom_events.hpp"

#include <algorithm>
#include <cmath>

#include "game/services/ads_manager.hpp"

using engine::sdk::Mediary;

// The clamp holds the exponent between 0 and 6: a count of 0 or below gives 1 second, 3 gives 8,
// and 9 still gives 64.
double MediaryCustomEvents::retryDelay(int attempt) {
    return std::pow(2.0, std::min(6, std::max(0, attempt)));
}

void MediaryCustomEvents::log(const std::string& line) {
    AdsManager::instance()->Logs(line);
}

namespace {
// The handler is a template argument, so adding and removing name the same member function. E is
// deduced because the events differ in their argument lists.
template <auto Fn, class E>
void link(E& event, MediaryCustomEvents* self, bool on) {
    if (on)
        event.template add<Fn>(self);
    else
        event.template remove<Fn>(self);
}
}  // namespace

void MediaryCustomEvents::subscribe(bool on) {
    Mediary* m = Mediary::current();
    // With no current Mediary object nothing is added or removed, and nothing here tries again
    // until the next enable or disable.
    if (!m) return;
    using M = MediaryCustomEvents;
    // Each handler's parameters have to fit its event. A new callback needs just one line here to
    // be both added and removed.
    link<&M::On_Banner_AdLoadedEvent>(m->onBannerLoaded, this, on);
    link<&M::On_Banner_AdLoadedFailedEvent>(m->onBannerLoadFailed, this, on);
    link<&M::On_mRecBanner_AdLoadedEvent>(m->onMRecLoaded, this, on);
    link<&M::On_mRecBanner_AdLoadedFailedEvent>(m->onMRecLoadFailed, this, on);
    link<&M::OnInterstitialLoadedEvent>(m->onInterstitialLoaded, this, on);
    link<&M::OnInterstitialLoadFailedEvent>(m->onInterstitialLoadFailed, this, on);
    link<&M::OnInterstitialDisplayedEvent>(m->onInterstitialDisplayed, this, on);
    link<&M::OnInterstitialAdFailedToDisplayEvent>(m->onInterstitialDisplayFailed, this, on);
    link<&M::OnInterstitialClickedEvent>(m->onInterstitialClicked, this, on);
    link<&M::OnInterstitialHiddenEvent>(m->onInterstitialHidden, this, on);
    link<&M::OnRewardedAdLoadedEvent>(m->onRewardedAdLoaded, this, on);
    link<&M::OnRewardedAdLoadFailedEvent>(m->onRewardedAdLoadFailed, this, on);
    link<&M::OnRewardedAdDisplayedEvent>(m->onRewardedAdDisplayed, this, on);
    link<&M::OnRewardedAdFailedToDisplayEvent>(m->onRewardedAdDisplayFailed, this, on);
    link<&M::OnRewardedAdClickedEvent>(m->onRewardedAdClicked, this, on);
    link<&M::OnRewardedAdHiddenEvent>(m->onRewardedAdHidden, this, on);
    link<&M::OnRewardedAdReceivedRewardEvent>(m->onRewardedAdReceivedReward, this, on);
    link<&M::OnRewardedAdRevenuePaidEvent>(m->onRewardedAdRevenuePaid, this, on);
}

void MediaryCustomEvents::onEnable() {
    subscribe(true);
}
void MediaryCustomEvents::onDisable() {
    subscribe(false);
}

// ------------------------------------------------------------------ banners and MREC: logged only

void MediaryCustomEvents::On_Banner_AdLoadedEvent(Unit adUnitId, Info) {
    log("Mediary Banner Loaded : " + adUnitId);
}
void MediaryCustomEvents::On_Banner_AdLoadedFailedEvent(Unit, Error errorInfo) {
    log("Mediary Banner Loaded Failed : " + errorInfo.message);
}
void MediaryCustomEvents::On_mRecBanner_AdLoadedEvent(Unit adUnitId, Info) {
    log("Mediary Banner Loaded : " + adUnitId);
}
void MediaryCustomEvents::On_mRecBanner_AdLoadedFailedEvent(Unit, Error errorInfo) {
    log("Mediary Banner Loaded Failed : " + errorInfo.message);
}

// ------------------------------------------------------------------ interstitials

void MediaryCustomEvents::OnInterstitialLoadedEvent(Unit, Info) {
    log("Mediary Interstitial Loaded ");
    // Back to the shortest wait: after failures that waited 2, 4 and 8 seconds, the next one waits
    // 2 again instead of 16.
    interstitialRetryAttempt = 0;
}

void MediaryCustomEvents::OnInterstitialLoadFailedEvent(Unit adUnitId, Error errorInfo) {
    // Counted before the delay is worked out, so the first failure after a success passes 1 and
    // waits 2 seconds, not 1.
    ++interstitialRetryAttempt;
    const double delay = retryDelay(interstitialRetryAttempt);
    log(std::string("Interstitial failed to load with error code: ") +
        engine::sdk::errorCodeName(errorInfo.code));
    // The wait runs in a coroutine, so the callback does not block on it, and the same unit that
    // failed is requested again.
    startRoutine(requestInterstital(adUnitId, delay));
}

void MediaryCustomEvents::OnInterstitialDisplayedEvent(Unit, Info) {
    log("Mediary Interstitial Display ");
}

void MediaryCustomEvents::OnInterstitialAdFailedToDisplayEvent(Unit adUnitId, Error, Info) {
    log("Mediary Interstitial failed to Display ");
    // No back-off here: the retry counter tracks failed loads only.
    AdsManager::instance()->Request_Interstitial(adUnitId);
}

void MediaryCustomEvents::OnInterstitialClickedEvent(Unit, Info) {
    log("Mediary Interstitial clicked ");
}

void MediaryCustomEvents::OnInterstitialHiddenEvent(Unit adUnitId, Info) {
    log("Mediary Interstitial hidden ");
    AdsManager::instance()->Request_Interstitial(adUnitId);
}

// The unit id is taken by value because the coroutine outlives the callback that passed it by
// reference; its own copy has to last until the wait is over.
engine::Routine MediaryCustomEvents::requestInterstital(std::string adUnit, double delay) {
    // Real time: a paused game still gets its interstitial back.
    co_await engine::waitRealSeconds(delay);
    // The ads manager is looked up after the wait, so no pointer to it is held across the delay.
    AdsManager::instance()->Request_Interstitial(adUnit);
}

// ------------------------------------------------------------------ rewarded videos

void MediaryCustomEvents::OnRewardedAdLoadedEvent(Unit adUnitId, Info) {
    log("Mediary Rewarded Ad loaded succesfully : " + adUnitId);
    rewardedRetryAttempt = 0;
}

// The unit id is only logged: the retry reaches the ads manager without it. The cast to float
// loses nothing, as the delays are powers of two up to 64.
void MediaryCustomEvents::OnRewardedAdLoadFailedEvent(Unit adUnitId, Error) {
    log("Mediary Rewarded Ad loade failed : " + adUnitId);
    ++rewardedRetryAttempt;
    // Game time: the retry waits while the game is paused. Each failure adds one more call.
    invoke(&MediaryCustomEvents::requestRewardedVideo, static_cast<float>(retryDelay(rewardedRetryAttempt)));
}

// Has no parameters so that the delayed call above can name it directly.
void MediaryCustomEvents::requestRewardedVideo() {
    AdsManager::instance()->RequestRewardedVideo();
}

void MediaryCustomEvents::OnRewardedAdDisplayedEvent(Unit adUnitId, Info) {
    log("Mediary Rewarded Ad is displayed : " + adUnitId);
}

void MediaryCustomEvents::OnRewardedAdFailedToDisplayEvent(Unit adUnitId, Error, Info) {
    log("Mediary Rewarded Ad failed to display : " + adUnitId);
    AdsManager::instance()->RequestRewardedVideo();
}

void MediaryCustomEvents::OnRewardedAdClickedEvent(Unit adUnitId, Info) {
    log("Mediary Rewarded Ad clicked : " + adUnitId);
}

void MediaryCustomEvents::OnRewardedAdHiddenEvent(Unit adUnitId, Info) {
    log("Mediary Rewarded Ad hidden : " + adUnitId);
    // Requested on close whether or not a reward was received, since the two callbacks are handled
    // separately.
    AdsManager::instance()->RequestRewardedVideo();
}

// The reward object is not read; listeners receive only the placement name.
void MediaryCustomEvents::OnRewardedAdReceivedRewardEvent(Unit adUnitId, const engine::sdk::MediaryReward&,
                                                          Info adInfo) {
    // A missing placement becomes an empty string, so listeners cannot tell it from one that was
    // empty.
    const std::string placement = adInfo.placement.value_or("");
    log("Mediary Rewarded Ad reward recieved : " + adUnitId + " with placement : " + placement);
    // Checked before the second log line, so that line appears only when the event is really
    // raised.
    if (!AdsManager::RewardedVideoComplete.hasListeners())
        return;  // nobody to give it to: the reward is lost
    log("Mediary Rewarded Video Ad complete event called");
    AdsManager::RewardedVideoComplete.raise(placement);
}

void MediaryCustomEvents::OnRewardedAdRevenuePaidEvent(Unit adUnitId, Info) {
    log("Mediary Rewarded Ad paid : " + adUnitId);
}
