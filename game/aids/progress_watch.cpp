#include "game/aids/progress_watch.hpp"

namespace {
/// metres a target moves, or the player comes nearer it, or (with no target) goes, that count as moving on
constexpr float kTargetMoved = 2.0f, kNearer = 1.0f, kWent = 3.0f;
}  // namespace

void ProgressWatch::reset() {
    watching_ = false;
    anchorHasTarget_ = false;
    stalls_ = 0;
}

void ProgressWatch::movedOn(const Look& look, double now) {
    since_ = now;
    meAnchor_ = look.me;
    if (look.hasTarget) {
        anchorHasTarget_ = true;
        targetAnchor_ = look.target;
        targetName_ = look.targetName;
        nearest_ = glm::distance(look.me, look.target);
    }
}

bool ProgressWatch::stalled(const Look& look, double now) {
    const bool real = !watching_ || look.tasks != last_.tasks || look.objective != last_.objective ||
                      look.miniObjective != last_.miniObjective || look.vehicle != last_.vehicle;
    if (real) anchorHasTarget_ = false;
    bool moved = real;
    if (!moved && look.hasTarget) {
        // Another target, the same one moved (a stone pushed along), or nearer it than ever.
        moved = !anchorHasTarget_ || look.targetName != targetName_ ||
                glm::distance(look.target, targetAnchor_) > kTargetMoved ||
                glm::distance(look.me, look.target) < nearest_ - kNearer;
    } else if (!moved && !anchorHasTarget_) {
        // Nothing to head for (yet): anywhere new will do. A skill that heads for something between
        // moments without a target (backing off) is judged by that target.
        moved = glm::distance(look.me, meAnchor_) > kWent;
    }
    watching_ = true;
    last_ = look;
    if (real) stalls_ = 0;
    if (moved) {
        movedOn(look, now);
        return false;
    }
    if (now - since_ < kStallAfter) return false;
    ++stalls_;
    movedOn(look, now);
    return true;
}
