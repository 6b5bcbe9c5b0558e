#pragma once
#include <string>

#include <glm/glm.hpp>

/// Notices when the autopilot gets nowhere, whatever it is doing: nothing a player would call moving on
/// (a task ticked off on the bar, a new objective, another vehicle, another target, getting nearer the
/// target, or, with none, getting anywhere) for a while of game time. A stall it reports is one in a row;
/// the count goes back to none only on real progress (the task bar, the objectives, the vehicle), not on
/// moving about, so that the autopilot can try harder each time it is still stuck.
class ProgressWatch {
public:
    /// What the watch looks at each frame: the player's view and what the autopilot is after.
    struct Look {
        /// the task bar's value, -1 while it is hidden
        float tasks = -1.0f;
        std::string objective, miniObjective, vehicle;
        /// what the autopilot's skill heads for, if anything
        bool hasTarget = false;
        glm::vec2 target{0.0f};
        std::string targetName;
        /// where the player's vehicle or character is (world x and z)
        glm::vec2 me{0.0f};
    };
    /// seconds of game time with nothing moving on before it is a stall
    static constexpr double kStallAfter = 40.0;

    /// Takes this frame's look at game time `now`; true once nothing has moved on for kStallAfter (and the
    /// watch starts its wait afresh).
    bool stalled(const Look& look, double now);
    /// Stalls in a row since the last real progress.
    int stalls() const { return stalls_; }
    /// Forgets everything (a new level, a new scene).
    void reset();

private:
    void movedOn(const Look& look, double now);

    bool watching_ = false;
    Look last_;
    /// where the target and the player were when things last moved on, and the nearest the player got
    glm::vec2 targetAnchor_{0.0f}, meAnchor_{0.0f};
    std::string targetName_;
    bool anchorHasTarget_ = false;
    float nearest_ = 0.0f;
    double since_ = 0.0;
    int stalls_ = 0;
};
