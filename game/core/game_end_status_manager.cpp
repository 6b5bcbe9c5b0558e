/*
 * Ends a level as completed, failed or out of time, in answer to three hub events. The first
 * outcome wins: isdone is set once and turns later ones away. Completion stores progress and cash
 * before time and sound stop; a failure stores nothing and shows its reason instead. Both finish
 * with a banner and an interstitial.
 */
#include "game/core/game_end_status_manager.hpp"

#include <limits>
#include <utility>

#include "engine/audio/audio_listener.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/key_value_store.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/saved_keys.hpp"
#include "game/services/ads_manager.hpp"
#include "game/services/beacon_manager.hpp"
#include "game/services/in_app_review_manager.hpp"

using engine::Prefs;

namespace {
constexpr int kCashPerLevel = 2500;
constexpr const char* kCareerMode = "Delvecraft_careermode";
constexpr const char* kFreeMode = "Delvecraft_FreeMode";

// Stored numbers stop at the ends of their range instead of wrapping round (a hoard of cash stays a hoard).
int saturatingAdd(int a, int b) {
    // The builtin returns true when the sum does not fit. That takes two numbers of the same sign,
    // so the sign of b alone tells which end was passed: the largest int plus 2500 stays the
    // largest int.
    int sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return sum;
}
}  // namespace

void Game_EndStatus_Manager::onEnable() {
    EventManager::GameCompleteEvent.add<&Game_EndStatus_Manager::LevelComplete>(this);
    EventManager::GameFailEvent.add<&Game_EndStatus_Manager::LevelFail>(this);
    EventManager::GameTimeUpEvent.add<&Game_EndStatus_Manager::TimesUp>(this);
}

// Each remove must name the same method and object as its add in onEnable.
void Game_EndStatus_Manager::onDisable() {
    EventManager::GameCompleteEvent.remove<&Game_EndStatus_Manager::LevelComplete>(this);
    EventManager::GameFailEvent.remove<&Game_EndStatus_Manager::LevelFail>(this);
    EventManager::GameTimeUpEvent.remove<&Game_EndStatus_Manager::TimesUp>(this);
}

void Game_EndStatus_Manager::start() {
    failReason_.clear();
    pendingReason_.clear();
    failed_ = false;
    // Written only when absent, so a count from earlier runs survives.
    if (!Prefs::HasKey(SavedKeys::rateuscount)) Prefs::SetInt(SavedKeys::rateuscount, 0);
    const char* mode = Prefs::GetInt(SavedKeys::levelno) == LevelNumbers::freeMode ? kFreeMode : kCareerMode;
    if (BeaconManager* b = BeaconManager::instance) b->AnalyticsLevelStart(mode, LevelManager::ActuallLevel);
}

// Time scale and volume stay at zero until other code sets them again.
void Game_EndStatus_Manager::endOfLevel() {
    isdone = true;
    engine::Time::setTimeScale(0.0f);
    engine::AudioListener::setVolume(0.0f);
}

void Game_EndStatus_Manager::LevelComplete() {
    if (isdone) return;
    const int level = LevelManager::ActuallLevel;
    {
        // The unlock, the next level and the reward are stored together or not at all.
        Prefs::Transaction completion;
        // Only completing the newest open level opens the next one.
        if (Prefs::GetInt(SavedKeys::unlocklevelno) == level)
            Prefs::SetInt(SavedKeys::unlocklevelno, saturatingAdd(level, 1));
        engine::Log::write("Unlock levelnumber levelcomp: " +
                           std::to_string(Prefs::GetInt(SavedKeys::unlocklevelno)));
        // With level 5 the newest open one, finishing 5 stores 6 both here and as the unlock;
        // replaying 3 stores 4 here and leaves the unlock at 5.
        Prefs::SetInt(SavedKeys::levelno, saturatingAdd(level, 1));
        Prefs::SetInt(SavedKeys::cash, saturatingAdd(Prefs::GetInt(SavedKeys::cash), kCashPerLevel));
    }
    // Asks after odd levels (1, 3, 5), once the transaction above has gone out of scope.
    if (level % 2 == 1) InAppReviewManager::instance()->InAppReview();
    endOfLevel();
    // Judged by the saved copy, since levelno already holds the next level's number.
    const char* mode = level == LevelNumbers::freeMode ? kFreeMode : kCareerMode;
    if (BeaconManager* b = BeaconManager::instance) b->AnalyticsLevelComplete(mode, level);
    AdsManager::instance()->Show_mRecBanner();
    AdsManager::instance()->ShowInterstitial();
}

// The event carries no argument, so the reason waits in pendingReason_ while it is raised.
// Clearing it afterwards covers the case where LevelFail is not subscribed and never took it.
void Game_EndStatus_Manager::failLevel(const std::string& reason) {
    pendingReason_ = reason;
    EventManager::GameFailEvent.raise();
    pendingReason_.clear();
}

// When the event is raised without failLevel(), the reason is empty and the label is blanked.
void Game_EndStatus_Manager::LevelFail() {
    // A reason belongs to the failure it came with, handled or not.
    const std::string reason = std::exchange(pendingReason_, {});
    fail(reason);
}

void Game_EndStatus_Manager::TimesUp() { fail(kTimeUpReason); }

void Game_EndStatus_Manager::fail(const std::string& reason) {
    // A time-up after a completion stops here, leaving failed_ and the reason untouched.
    if (isdone) return;
    failed_ = true;
    failReason_ = reason;
    if (engine::Text* t = failReasonText.get()) t->text = reason;
    endOfLevel();
    AdsManager::instance()->Show_mRecBanner();
    AdsManager::instance()->ShowInterstitial();
}

void Game_EndStatus_Manager::reflect(engine::Reflector<Game_EndStatus_Manager>& r) {
    r.field("failReasonText", &Game_EndStatus_Manager::failReasonText);
    // Calls through these ops meet the same isdone check as the events.
    r.op("LevelComplete", &Game_EndStatus_Manager::LevelComplete)
        .op("LevelFail", &Game_EndStatus_Manager::LevelFail)
        .op("TimesUp", &Game_EndStatus_Manager::TimesUp);
}
