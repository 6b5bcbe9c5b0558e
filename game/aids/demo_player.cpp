#include "game/aids/demo_player.hpp"

#include "engine/core/engine.hpp"
#include "game/core/level_manager.hpp"

namespace {
// The build list's scenes.
constexpr int kStartUp = 0, kMainMenu = 1, kModeSelection = 2, kLevelSelection = 3, kLevel = 5;
/// real seconds a button that loads another scene is given before it is tapped again
constexpr double kLoading = 6.0;
/// real seconds without anything to close after the last level's end before the career is through (the
/// end's full-screen ad comes a second after the dialog)
constexpr double kSettled = 3.0;

/// Dialogs that can come up over any scene, with the button that puts each away.
constexpr const char* kClosers[] = {
    "closeAd",       // a full-screen ad's close button
    "allowConsent",  // the ad network's consent dialog (a window asks)
    "notNow",        // the store's review prompt
    "RateUsLater",   // the level's rate-us dialog
};
}  // namespace

bool DemoPlayer::tap(const std::string& op, double again) {
    const double now = engine::Time::realtimeSinceStartup();
    if (op == lastTap_ && now - lastTapAt_ < again) return false;
    if (!pilot_.hands().tap(op)) return false;
    lastTap_ = op;
    lastTapAt_ = now;
    doing_ = "press " + op;
    return true;
}

void DemoPlayer::noteLevel() {
    const PlayerView& v = pilot_.view();
    if (!v.inLevel || v.loading) return;
    const double now = engine::Time::time();
    const long long frame = engine::Engine::get().frameCount();
    if (v.ended()) {
        if (!runs_.empty() && runs_.back().outcome.empty()) {
            LevelRun& r = runs_.back();
            r.outcome = v.levelComplete ? "complete" : v.levelFailed ? "failed" : "time up";
            r.endedAt = now;
            r.endFrame = frame;
            endedReal_ = engine::Time::realtimeSinceStartup();
        }
        return;
    }
    // A level under way after the last one ended (or the first): a new go.
    if (runs_.empty() || !runs_.back().outcome.empty()) {
        startingOver_ = false;
        LevelRun r;
        r.level = LevelManager::ActuallLevel;
        r.startedAt = now;
        r.startFrame = frame;
        runs_.push_back(r);
    }
}

void DemoPlayer::step() {
    const int scene = engine::SceneManager::activeScene().buildIndex();
    if (scene != scene_) lastTap_.clear();
    scene_ = scene;
    if (scene_ == kLevel) {
        // The level: the autopilot plays it; at its end the dialog's buttons go on.
        pilot_.step();
        noteLevel();
        if (!pilot_.finished()) {
            doing_.clear();
            return;
        }
        const PlayerView& v = pilot_.view();
        for (const char* op : kClosers)
            if (tap(op)) return;
        if (v.levelComplete ? tap("NextLevel", kLoading) : tap("GameRestart", kLoading)) return;
        const double now = engine::Time::realtimeSinceStartup();
        if (lastTap_.empty() || now - lastTapAt_ > 1.0) doing_ = "level over";
        // The last level done: nothing to go on to once what came up is closed.
        if (v.levelComplete && !v.nextLevelOffered && !v.adOnScreen && now - lastTapAt_ > kSettled &&
            now - endedReal_ > kSettled) {
            if (!startOver_) {
                careerOver_ = true;
                doing_ = "career over";
            } else if (!startingOver_ && tap("MainMenu", kLoading)) {
                // An attract mode: round again, from the main menu.
                startingOver_ = true;
                ++rounds_;
            }
        }
        return;
    }
    pilot_.stop();
    for (const char* op : kClosers)
        if (tap(op)) return;
    bool tapped = false;
    switch (scene_) {
        case kMainMenu:
            tapped = tap("PlayClicked", kLoading);
            break;
        case kModeSelection:
            // The career first, then Play.
            tapped = lastTap_ == "Career" || lastTap_ == "Play" ? tap("Play", kLoading) : tap("Career");
            break;
        case kLevelSelection:
            // The level it opens on is the last one unlocked; starting over, the first.
            if (startingOver_ && lastTap_ != "LevelSelect(1)") tapped = tap("LevelSelect(1)");
            else tapped = tap("Start", kLoading);
            break;
        case kStartUp:
        default:
            break;
    }
    if (!tapped && engine::Time::realtimeSinceStartup() - lastTapAt_ > 1.0) doing_ = "wait";
}

std::string DemoPlayer::caption() const {
    std::string where;
    switch (scene_) {
        case kStartUp:
            where = "starting up";
            break;
        case kMainMenu:
            where = "main menu";
            break;
        case kModeSelection:
            where = "mode selection";
            break;
        case kLevelSelection:
            where = "level selection";
            break;
        case kLevel:
            where = "level " + std::to_string(LevelManager::ActuallLevel);
            break;
        default:
            where = "scene " + std::to_string(scene_);
    }
    std::string what = doing_;
    if (scene_ == kLevel && what.empty()) {
        const nlohmann::json d = pilot_.describe();
        what = d["skill"].get<std::string>();
        if (d["targetName"].is_string()) what += ": " + d["targetName"].get<std::string>();
    }
    return "DEMO   " + where + (what.empty() ? "" : "   " + what);
}
