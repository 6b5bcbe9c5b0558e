#pragma once
#include <string>
#include <vector>

#include "game/aids/autopilot.hpp"

/// The demo (attract mode): a player that goes from the start-up screen through the menus to the career's
/// first open level, lets the autopilot play it, and goes on with Next after each level it completes (or
/// Retry when one is failed), closing what comes up in between (full-screen ads, the consent dialog, the
/// review prompt, the level's rate-us dialog) as a player would. Like the autopilot it only taps what a
/// finger can reach. Call step() once before each frame.
class DemoPlayer {
public:
    /// One go at a level, from its objective dialog to its end dialog.
    struct LevelRun {
        int level = 0;
        /// "complete", "failed", "time up", or empty while it is played
        std::string outcome;
        /// game seconds and engine frames at its start and at its end (-1 while it is played)
        double startedAt = 0.0, endedAt = -1.0;
        long long startFrame = 0, endFrame = -1;
    };

    void step();
    /// What it does now, for the caption on the screen: "DEMO  level 3  drive to place: Tunnel".
    std::string caption() const;
    const Autopilot& autopilot() const { return pilot_; }
    /// The levels played so far, in order.
    const std::vector<LevelRun>& levelRuns() const { return runs_; }
    /// The career is through: the last level's complete dialog is up, with no next level to go on to, and
    /// for a few seconds nothing has come up to be closed. Never, when it starts over.
    bool careerOver() const { return careerOver_; }
    /// As an attract mode: once the career is through, back to the main menu and on again from level 1 (the
    /// level selection's first level, the others staying open), for as long as it plays.
    void startOverAtTheEnd(bool on) { startOver_ = on; }
    /// Times it has started over.
    int rounds() const { return rounds_; }
    /// Lets go of the controls (the script looks at something; a later step goes on).
    void pause() { pilot_.pause(); }

private:
    /// Taps op when a finger can reach it and the same tap was not made in the last `again` seconds of real
    /// time (the game gets a moment to answer: a button that loads the next scene stays up while it loads);
    /// true when tapped.
    bool tap(const std::string& op, double again = 1.0);
    /// Keeps the list of levels played up to date with what the view shows.
    void noteLevel();

    Autopilot pilot_;
    std::string doing_ = "starting";
    std::string lastTap_;
    double lastTapAt_ = -1e9;
    int scene_ = -1;
    std::vector<LevelRun> runs_;
    bool careerOver_ = false;
    /// real seconds when the last level run ended
    double endedReal_ = -1e9;
    bool startOver_ = false;
    /// on the way back to level 1 after the last level
    bool startingOver_ = false;
    int rounds_ = 0;
};
