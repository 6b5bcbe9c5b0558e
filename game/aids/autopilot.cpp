/*
 * Plays the game through its on-screen controls, one step at a time. A step refreshes view_, then
 * takes the first case that applies: no level or a finished one, an open dialog, the bomb button,
 * and last the controls in view. In a vehicle the mission skills are asked first; on foot, or when
 * no skill takes the driving step, the nearest marker decides. walkTo and driveTo share a chain:
 * plan keeps a route in a Follow, lookAhead picks a point on it, and hands_ works the stick, wheel
 * and pedals. Holds last across steps, so a change of mode must let go of them.
 */
#include "game/aids/autopilot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/joystick.hpp"

using engine::GameObject;

namespace {
// Pedal and button operations, as the HUD's buttons call them.
constexpr const char* kRace = "RacePressed";
constexpr const char* kReverse = "ReversePressed";
constexpr const char* kBrake = "BreakPressed";

/// A target closer than this is walked to; a farther one is driven to.
constexpr float kWalkingDistance = 45.0f;
/// seconds a route is followed before it is planned again (the world moves: vehicles, stones)
constexpr double kReplanEvery = 6.0;
/// seconds without getting closer before a skill backs off
constexpr double kStuckAfter = 2.5;

// Drops the height: the y of the result is the world's z.
glm::vec2 flat(const glm::vec3& p) { return {p.x, p.z}; }

// Heading in degrees, 0 along +z and 90 along +x, hence x as the first argument of atan2.
float headingTo(const glm::vec2& from, const glm::vec2& to) {
    return glm::degrees(std::atan2(to.x - from.x, to.y - from.y));
}

// Brings an angle into -180..180 so that a turn goes the shorter way: 350 becomes -10.
float wrap(float degrees) {
    while (degrees > 180.0f) degrees -= 360.0f;
    while (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

/// Half the width of a vehicle as it looks: the widest of its solid parts.
float halfWidthOf(const GameObject& vehicle) {
    float half = 1.0f;
    std::vector<engine::BoxCollider*> boxes;
    vehicle.getComponentsInChildren(boxes, false);
    for (const engine::BoxCollider* b : boxes) {
        if (b->isTrigger()) continue;
        const glm::vec3 s = b->transform().localScale() * b->size();
        // A part set to one side reaches out by its offset as well: a box 0.4 wide at 1.2 from the
        // middle counts as 1.4.
        half = std::max(half, 0.5f * s.x + std::abs(b->transform().localPosition().x + b->center().x));
    }
    // With the starting value of 1 this keeps the result between 1 and 2.5.
    return std::min(half, 2.5f);
}
}  // namespace

Autopilot::Autopilot() : skills_(makeMissionSkills()) {}
Autopilot::~Autopilot() = default;

void Autopilot::doing(const std::string& skill, const glm::vec2* target, const std::string& targetName) {
    skill_ = skill;
    hasTarget_ = target != nullptr;
    if (target) target_ = *target;
    targetName_ = targetName;
}

double Autopilot::now() const { return engine::Time::realtimeSinceStartup(); }

bool Autopilot::tapOnce(const std::string& op) {
    // A tap, then a moment for the game to answer before the same tap again (the lock-outs, dialogs that
    // take a frame to go).
    if (op == lastTapOp_ && now() - lastTap_ < 1.0) return false;
    // A tap that fails does not start the one-second wait, so it can be tried again on the next
    // step.
    if (!hands_.tap(op)) return false;
    lastTap_ = now();
    lastTapOp_ = op;
    return true;
}

// Forgets the routes and the skills' progress as well as letting go; pause only lets go, so play
// can resume where it was.
void Autopilot::stop() {
    hands_.releaseAll();
    stickHeld_ = false;
    drive_.clear();
    walk_.clear();
    for (auto& s : skills_) s->reset();
}

void Autopilot::pause() {
    hands_.releaseAll();
    stickHeld_ = false;
}

nlohmann::json Autopilot::describe() const {
    nlohmann::json j = {{"skill", skill_}};
    j["target"] = hasTarget_ ? nlohmann::json::array({target_.x, target_.y}) : nlohmann::json(nullptr);
    j["targetName"] = targetName_.empty() ? nlohmann::json(nullptr) : nlohmann::json(targetName_);
    return j;
}

// Null when there are no targets. The pointer leads into view_.targets, so it must not be kept
// once that list changes.
const PlayerView::Marker* Autopilot::nearestTarget(const glm::vec2& from) const {
    const PlayerView::Marker* best = nullptr;
    float bestD = 1e30f;
    for (const PlayerView::Marker& m : view_.targets) {
        const float d = glm::distance(m.at, from);
        if (d < bestD) bestD = d, best = &m;
    }
    return best;
}

void Autopilot::step() {
    view_.look();
    // Cleared on each step so that describe does not report an old target in a branch that sets
    // none.
    hasTarget_ = false;
    targetName_.clear();
    if (!view_.inLevel || view_.loading) {
        skill_ = "idle";
        stop();
        return;
    }
    if (view_.ended()) {
        skill_ = "done";
        stop();
        return;
    }
    if (closeDialogs()) return;
    // Buttons the level brings up for the player to press.
    if (hands_.canReach("BombTrigger")) {
        skill_ = "press BombTrigger";
        tapOnce("BombTrigger");
        return;
    }
    if (view_.onFootControls) {
        // Done once at the change: a pedal must not stay pressed, but letting go on every step
        // would also drop the walking stick.
        if (wasDriving_) hands_.releaseAll();
        wasDriving_ = wasWorking_ = false;
        onFoot();
    } else if (view_.drivingControls) {
        if (!wasDriving_) {
            hands_.releaseStick();
            stickHeld_ = false;
        }
        wasDriving_ = true;
        wasWorking_ = false;
        driving();
    } else if (view_.toolControls) {
        // A tool's panel: the vehicle's own work, from its mission skill.
        if (!wasWorking_) hands_.releaseAll();
        wasDriving_ = false;
        wasWorking_ = true;
        working();
        return;
    } else {
        // Getting in or out: hands off until the controls come back.
        skill_ = "wait";
        hands_.releaseAll();
        stickHeld_ = false;
    }
}

bool Autopilot::closeDialogs() {
    struct Dialog {
        bool open;
        const char* op;
    };
    const Dialog dialogs[] = {{view_.adOnScreen, "closeAd"},
                              {view_.objectiveOpen, "ObjectiveOk"},
                              {view_.howToPlayOpen, "SwitchSteer(2)"},
                              {view_.helpOpen, "HelpScreenCross"},
                              {view_.pauseOpen, "GamePause(false)"}};
    // The first open dialog whose button a finger can reach (one dialog can lie over another's).
    const Dialog* first = nullptr;
    // If the objective and the pause menu are open and only the pause button can be reached, the
    // pause menu is closed first. If none can be reached, the first open one is still tried.
    for (const Dialog& d : dialogs) {
        if (!d.open) continue;
        if (!first) first = &d;
        if (!hands_.canReach(d.op)) continue;
        first = &d;
        break;
    }
    if (!first) return false;
    skill_ = std::string("close dialog: ") + first->op;
    hands_.releaseAll();
    stickHeld_ = false;
    tapOnce(first->op);
    // True even when the tap did not land: play waits as long as a dialog is open.
    return true;
}

// ---------------------------------------------------------------------------------------------- on foot

void Autopilot::onFoot() {
    const glm::vec2 me = flat(view_.characterPose.position);
    const PlayerView::Marker* target = nearestTarget(me);
    if (!target) {
        skill_ = "stand";
        hands_.releaseStick();
        stickHeld_ = false;
        return;
    }
    // Without a door zone there is no car to go to, so even a far target is walked to. With one, a
    // target 60 away sends the player to the car.
    if (glm::distance(target->at, me) < kWalkingDistance || !view_.doorZone) {
        skill_ = "walk to place";
        target_ = target->at;
        hasTarget_ = true;
        if (const GameObject* o = target->object.get()) targetName_ = o->name;
        walkTo(target->at, 0.5f);
        return;
    }
    // Far away: back to the car.
    const GameObject* zone = view_.doorZone.get();
    target_ = flat(zone->transform().position());
    hasTarget_ = true;
    targetName_ = view_.vehicleName;
    if (hands_.canReach("GetInVehicle")) {
        skill_ = "get in";
        hands_.releaseStick();
        stickHeld_ = false;
        tapOnce("GetInVehicle");
        return;
    }
    skill_ = "walk to the car";
    walkTo(target_, 0.3f);
}

bool Autopilot::walkTo(const glm::vec2& goal, float arrive) {
    engine::Joystick* stick = view_.walkStick.get();
    const glm::vec2 me = flat(view_.characterPose.position);
    const float d = glm::distance(goal, me);
    if (d <= arrive || !stick) {
        hands_.releaseStick();
        stickHeld_ = false;
        // Without a stick the player cannot move, so this reports arrival only if already there.
        return d <= arrive;
    }
    plan(walk_, me, goal, true);
    // Getting nowhere: let go a moment (the stick's frame follows the camera again), then step aside.
    const double t = now();
    // Only a gain of 0.3 over the best distance so far counts as progress; swaying on the spot
    // does not.
    if (d < walk_.bestDistance - 0.3f) {
        walk_.bestDistance = d;
        walk_.progressAt = t;
    } else if (t - walk_.progressAt > kStuckAfter) {
        walk_.progressAt = t;
        walk_.backUntil = t + 1.2;
        // Flipped each time, so the next attempt steps aside the other way.
        walk_.side = -walk_.side;
        // A time this far back makes the route stale, so the next plan call searches again.
        walk_.plannedAt = -1e9;
        hands_.releaseStick();
        stickHeld_ = false;
        return false;
    }
    // Past the route's end (the map's 2 m cells are coarser than a door zone), straight at it.
    const bool routeDone = walk_.route.empty() || glm::distance(walk_.route.back(), me) < 1.5f;
    glm::vec2 aim = routeDone ? goal : lookAhead(walk_, me, 2.5f);
    float wanted = headingTo(me, aim);
    if (t < walk_.backUntil) wanted += 70.0f * static_cast<float>(walk_.side);
    if (!stickHeld_) {
        // The camera heading is taken when the stick is grabbed and kept until it is let go; the
        // pushes below are measured from it.
        stickFrame_ = view_.cameraHeading;
        stickHeld_ = true;
    }
    // A wanted heading of 90 with a frame of 30 gives 60 degrees, a push of about (0.87, 0.5):
    // mostly right, partly forward.
    const float a = glm::radians(wrap(wanted - stickFrame_));
    const float push = d > 6.0f ? 1.0f : 0.85f;
    hands_.push(*stick, glm::vec2(std::sin(a), std::cos(a)) * push);
    return false;
}

// ---------------------------------------------------------------------------------------------- tools

void Autopilot::working() {
    // The first skill that returns true has handled the step, so the order of the list is their
    // priority.
    for (auto& s : skills_)
        if (s->drive(*this)) return;
    // Nothing for these hands to do here.
    skill_ = "stand";
    hands_.releaseAll();
}

// ---------------------------------------------------------------------------------------------- driving

void Autopilot::driving() {
    hands_.releaseStick();
    for (auto& s : skills_)
        if (s->drive(*this)) return;
    const glm::vec2 me = flat(view_.vehiclePose.position);
    const PlayerView::Marker* target = nearestTarget(me);
    if (!target) {
        skill_ = "stop";
        stopVehicle();
        return;
    }
    skill_ = "drive to place";
    target_ = target->at;
    hasTarget_ = true;
    if (const GameObject* o = target->object.get()) targetName_ = o->name;
    driveTo(target->at, 1.5f);
}

void Autopilot::stopVehicle() {
    hands_.steer(0.0f);
    hands_.release(kRace);
    hands_.release(kReverse);
    // The brake stays held after the call, until a later drive call or a release lets it go.
    hands_.hold(kBrake);
}

void Autopilot::driveWithWheel(float steer, float speed) {
    hands_.steer(steer);
    const float now = view_.vehiclePose.forwardSpeed;
    if (speed >= 0.0f) {
        hands_.release(kReverse);
        pedals(speed, now);
        return;
    }
    hands_.release(kRace);
    // For a speed of -2, reverse is held until the vehicle does -2.3, then let go to coast.
    if (now > speed - 0.3f) {
        hands_.release(kBrake);
        hands_.hold(kReverse);
    } else {
        hands_.release(kReverse);
    }
}

// For a wanted speed of 5: gas below 4.7, coasting above 5.3, braking above 6.5. Between 4.7 and
// 5.3 the pedals stay as they are, which keeps them from flickering.
void Autopilot::pedals(float wanted, float speed) {
    if (wanted <= 0.05f) {
        hands_.release(kRace);
        hands_.release(kReverse);
        hands_.hold(kBrake);
    } else if (speed < wanted - 0.3f) {
        hands_.release(kBrake);
        hands_.release(kReverse);
        hands_.hold(kRace);
    } else if (speed > wanted + 1.5f) {
        hands_.release(kRace);
        hands_.hold(kBrake);
    } else if (speed > wanted + 0.3f) {
        hands_.release(kRace);
        hands_.release(kBrake);
    }
}

bool Autopilot::driveTo(const glm::vec2& goal, float arrive) {
    const PlayerView::Pose& pose = view_.vehiclePose;
    const glm::vec2 me = flat(pose.position);
    const float d = glm::distance(goal, me);
    if (d <= arrive) {
        stopVehicle();
        // Being within reach is not enough: the vehicle must also have nearly stopped.
        return pose.speed < 0.5f;
    }
    plan(drive_, me, goal, false);
    const double t = now();
    // Backing off after getting stuck: reverse with the wheel the other way, then plan again.
    if (t < drive_.backUntil) {
        hands_.release(kRace);
        hands_.release(kBrake);
        hands_.hold(kReverse);
        hands_.steer(static_cast<float>(-drive_.side));
        return false;
    }
    hands_.release(kReverse);
    const float speed = pose.forwardSpeed;
    // Standing on the brake is waiting, not being stuck, so it keeps the timer fresh.
    if (d < drive_.bestDistance - 0.5f || hands_.holding(kBrake)) {
        drive_.bestDistance = std::min(drive_.bestDistance, d);
        drive_.progressAt = t;
    } else if (t - drive_.progressAt > kStuckAfter && std::abs(speed) < 0.6f) {
        drive_.progressAt = t;
        drive_.backUntil = t + 2.0;
        drive_.plannedAt = -1e9;
        // Backing off leads away from the goal, so progress is measured anew from wherever it
        // ends.
        drive_.bestDistance = 1e30f;
        return false;
    }
    // The aim point moves out with speed: 5 at a standstill, 12 at speed 10, never more than 16.
    const float ahead = std::clamp(3.0f + 0.9f * std::abs(speed), 5.0f, 16.0f);
    const glm::vec2 aim = lookAhead(drive_, me, ahead);
    const float err = wrap(headingTo(me, aim) - pose.heading);
    drive_.side = err >= 0.0f ? 1 : -1;
    // Full lock from 28 degrees off; 14 degrees turns the wheel halfway.
    hands_.steer(std::clamp(err / 28.0f, -1.0f, 1.0f));
    // As fast as the bend and the stop ahead allow.
    const float cruise = view_.vehicleName == "EngineerCar" ? 11.0f : 7.0f;
    // At 35 degrees off, half the cruising speed is left; from 49 degrees it stays at 30 percent.
    const float bend = cruise * std::clamp(1.0f - std::abs(err) / 70.0f, 0.3f, 1.0f);
    // The speed from which a deceleration of 2.5 stops in the distance left: about 7.1 with 10 to
    // go.
    const float stop = std::sqrt(2.0f * 2.5f * std::max(0.0f, d - arrive));
    pedals(std::min({bend, stop, cruise}), speed);
    return false;
}

// Goes directly at the goal with no route and no stuck check; a negative speed backs up. Unlike
// driveTo, it returns true on arrival without waiting for the vehicle to stop.
bool Autopilot::driveStraight(const glm::vec2& goal, float speed, float arrive) {
    const PlayerView::Pose& pose = view_.vehiclePose;
    const glm::vec2 me = flat(pose.position);
    if (glm::distance(goal, me) <= arrive) {
        stopVehicle();
        return true;
    }
    float err = wrap(headingTo(me, goal) - pose.heading);
    if (speed < 0.0f) {
        // Backing: the tail points at the goal and the wheel turns the other way.
        err = wrap(err + 180.0f);
        // A goal straight behind gives an error of 0. One at 170 degrees gives -10 after the half
        // turn, so the wheel goes to about 0.36.
        hands_.steer(std::clamp(-err / 28.0f, -1.0f, 1.0f));
        hands_.release(kRace);
        if (pose.forwardSpeed > speed - 0.3f) {
            hands_.release(kBrake);
            hands_.hold(kReverse);
        } else {
            hands_.release(kReverse);
        }
        return false;
    }
    hands_.release(kReverse);
    hands_.steer(std::clamp(err / 28.0f, -1.0f, 1.0f));
    pedals(speed, pose.forwardSpeed);
    return false;
}

// ---------------------------------------------------------------------------------------------- routes

void Autopilot::plan(Follow& f, const glm::vec2& from, const glm::vec2& goal, bool walking) {
    const bool stale = now() - f.plannedAt > kReplanEvery;
    if (!f.route.empty() && !stale && glm::distance(goal, f.goal) < 2.0f) return;
    // Only a new goal resets the progress; planning again for the same one lets the time without
    // progress run on.
    if (glm::distance(goal, f.goal) >= 2.0f) {
        f.bestDistance = 1e30f;
        f.progressAt = now();
    }
    RoutePlanner::Profile p;
    if (walking) {
        p.clearance = 0.6f;
        p.waterMargin = 2.0f;
        p.maxSlope = 35.0f;
        p.headroom = 2.0f;
        p.offTrackCost = 1.2f;
        p.self = view_.character.get();
    } else {
        const GameObject* v = view_.vehicle.get();
        // Half the width plus a margin: a vehicle of half width 1 keeps 1.8 clear.
        p.clearance = (v ? halfWidthOf(*v) : 1.5f) + 0.8f;
        p.self = v;
        // The player inside rides along.
        if (const GameObject* c = view_.character.get()) p.ignore.push_back(c);
    }
    planner_.build(p);
    f.route = planner_.plan(from, goal);
    // With no route found, a straight line stands in. It also keeps the route from being empty,
    // which would start a search on every step.
    if (f.route.empty()) f.route = {from, goal};
    f.along = 0;
    f.goal = goal;
    f.plannedAt = now();
}

glm::vec2 Autopilot::lookAhead(Follow& f, const glm::vec2& at, float ahead) {
    if (f.route.empty()) return f.goal;
    // The nearest point a little way ahead of the last one reached.
    size_t best = f.along;
    float bestD = 1e30f;
    // Starts at the last point reached and looks at 25 at most, so the follower never goes back or
    // jumps to a distant leg that passes close by.
    for (size_t i = f.along; i < f.route.size() && i < f.along + 25; ++i) {
        const float d = glm::distance(f.route[i], at);
        if (d < bestD) bestD = d, best = i;
    }
    f.along = best;
    float left = ahead;
    glm::vec2 p = f.route[best];
    for (size_t i = best + 1; i < f.route.size(); ++i) {
        const float seg = glm::distance(f.route[i - 1], f.route[i]);
        // With 5 to go and segments of 2, two are used up and the point lies halfway along the
        // third. The distance left stays above zero, so a segment of no length is skipped rather
        // than divided by.
        if (seg >= left) return f.route[i - 1] + (f.route[i] - f.route[i - 1]) * (left / seg);
        left -= seg;
        p = f.route[i];
    }
    // The route is shorter than the distance asked for, so its last point is the aim.
    return p;
}
