#pragma once
#include <string>

#include "game/aids/autopilot.hpp"

/// The demo (attract mode): a player that goes from the start-up screen through the menus to the career's
/// first open level, lets the autopilot play it, and goes on with Next after each level it completes (or
/// Retry when one is failed), closing what comes up in between (full-screen ads, the consent dialog, the
/// review prompt, the level's rate-us dialog) as a player would. Like the autopilot it only taps what a
/// finger can reach. Call step() once before each frame.
class DemoPlayer {
public:
    void step();
    /// What it does now, for the caption on the screen: "DEMO  level 3  drive to place: Tunnel".
    std::string caption() const;
    const Autopilot& autopilot() const { return pilot_; }

private:
    /// Taps op when a finger can reach it and the same tap was not made in the last `again` seconds of real
    /// time (the game gets a moment to answer: a button that loads the next scene stays up while it loads);
    /// true when tapped.
    bool tap(const std::string& op, double again = 1.0);

    Autopilot pilot_;
    std::string doing_ = "starting";
    std::string lastTap_;
    double lastTapAt_ = -1e9;
    int scene_ = -1;
};
