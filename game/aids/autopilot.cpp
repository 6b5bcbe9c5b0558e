#include "game/aids/autopilot.hpp"

#include <algorithm>
#include <cassert>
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
/// Backing off after a stall: game seconds each step is given, metres moved (m/s on the way)
constexpr double kSwitchFor = 8.0, kMoveFor = 12.0;
constexpr float kBackOff = 4.0f, kBackOffSpeed = 1.5f;
/// The button that puts a tool's panel up and away.
constexpr const char* kToolsButton = "SwitchControls";

/// The dialogs the autopilot closes, with the button that puts each away, in the order it looks at them.
struct DialogButton {
    bool PlayerView::*open;
    const char* op;
};
constexpr DialogButton kDialogs[] = {{&PlayerView::adOnScreen, "closeAd"},
                                     {&PlayerView::objectiveOpen, "ObjectiveOk"},
                                     {&PlayerView::howToPlayOpen, "SwitchSteer(2)"},
                                     {&PlayerView::helpOpen, "HelpScreenCross"},
                                     {&PlayerView::pauseOpen, "GamePause(false)"}};
/// The buttons a level brings up for the player to press.
constexpr const char* kLevelButtons[] = {"BombTrigger"};

/// Every skill the autopilot and its mission skills name, but for the dialogs and buttons above.
constexpr const char* kSkillNames[] = {
    "walk to place", "walk to the car", "get in", "drive to place", "wait", "stand", "stop", "done", "idle",
    // the excavator's arm
    "reach stone", "lift stone", "carry stone", "tip bucket", "dig sand", "carry sand", "pour sand",
    // the driller
    "switch the drill on", "drill: line up", "drill: ram", "drill: back off",
    // the tractor's plow
    "plow: line up", "plow: come up behind", "plow: back up to it", "plow: turn round", "plow: push",
    "plow: back off",
    // the dumper truck's body
    "tip body",
    // getting nowhere: out of a tool's panel and back, and away from where it stood
    "recover: switch controls", "recover: back off"};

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

bool Autopilot::isSkillName(const std::string& name) {
    for (const char* n : kSkillNames)
        if (name == n) return true;
    for (const DialogButton& d : kDialogs)
        if (name == std::string("close dialog: ") + d.op) return true;
    for (const char* op : kLevelButtons)
        if (name == std::string("press ") + op) return true;
    return false;
}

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

void Autopilot::forgetPlans() {
    drive_.clear();
    walk_.clear();
    for (auto& s : skills_) s->stuck(*this);
}

void Autopilot::stop() {
    hands_.releaseAll();
    stickHeld_ = false;
    drive_.clear();
    walk_.clear();
    for (auto& s : skills_) s->reset();
    watch_.reset();
    recovery_ = Recovery{};
}

void Autopilot::pause() {
    hands_.releaseAll();
    stickHeld_ = false;
}

nlohmann::json Autopilot::describe() const {
    // `autoplay until skill NAME` takes only the names listed (the README's too): a new skill goes there.
    assert(isSkillName(skill_));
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
    if (recover()) return;
    play();
    // Judged after the frame's skill has said what it heads for.
    watch();
}

void Autopilot::play() {
    // Buttons the level brings up for the player to press.
    for (const char* op : kLevelButtons)
        if (hands_.canReach(op)) {
            skill_ = std::string("press ") + op;
            tapOnce(op);
            return;
        }
    if (view_.onFootControls) {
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
    } else {
        // Getting in or out: hands off until the controls come back.
        skill_ = "wait";
        hands_.releaseAll();
        stickHeld_ = false;
    }
}

bool Autopilot::closeDialogs() {
    // The first open dialog whose button a finger can reach (one dialog can lie over another's).
    const DialogButton* first = nullptr;
    for (const DialogButton& d : kDialogs) {
        if (!(view_.*d.open)) continue;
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
    return true;
}

// ---------------------------------------------------------------------------------------------- stalls

void Autopilot::watch() {
    using Step = Recovery::Step;
    const double t = engine::Time::time();
    const PlayerView::Pose& pose = view_.vehiclePose.seen ? view_.vehiclePose : view_.characterPose;
    ProgressWatch::Look look;
    look.tasks = view_.tasksDone;
    look.objective = view_.objective;
    look.miniObjective = view_.miniObjective;
    look.vehicle = view_.vehicleName;
    look.hasTarget = hasTarget_;
    look.target = target_;
    look.targetName = targetName_;
    look.me = flat(pose.position);
    if (!watch_.stalled(look, t)) return;
    // Nothing has moved on: give up what the skills were after and plan afresh (routes are planned
    // from here); when that did not help the last time, back off first.
    forgetPlans();
    if (watch_.stalls() < 2 || !(view_.toolControls || view_.drivingControls || view_.onFootControls)) return;
    recovery_ = Recovery{};
    recovery_.fromPanel = view_.toolControls;
    recovery_.step = recovery_.fromPanel ? Step::LeavePanel : Step::Move;
    recovery_.since = t;
    ++backOffs_;
}

bool Autopilot::recover() {
    using Step = Recovery::Step;
    if (recovery_.step == Step::None) return false;
    const double t = engine::Time::time();
    const PlayerView::Pose& pose = view_.vehiclePose.seen ? view_.vehiclePose : view_.characterPose;
    const glm::vec2 me = flat(pose.position);
    auto next = [&](Step s) {
        recovery_.step = s;
        recovery_.since = t;
        hands_.releaseAll();
        stickHeld_ = false;
    };
    switch (recovery_.step) {
        case Step::LeavePanel:
            // The panel's button takes it away (it may take a tap or two to answer).
            if (view_.drivingControls) {
                next(Step::Move);
                return true;
            }
            if (!view_.toolControls || t - recovery_.since > kSwitchFor) break;
            skill_ = "recover: switch controls";
            hands_.releaseAll();
            tapOnce(kToolsButton);
            return true;
        case Step::Move: {
            if (!view_.drivingControls && !view_.onFootControls) break;
            if (!recovery_.goalSet) {
                // Where the vehicle's work goes better, else a few metres back (or on, every other time).
                recovery_.goalSet = true;
                bool hinted = false;
                if (view_.drivingControls)
                    for (auto& s : skills_)
                        if ((hinted = s->placeToWork(*this, recovery_.goal))) break;
                if (!hinted) {
                    const float h = glm::radians(pose.heading);
                    const glm::vec2 ahead(std::sin(h), std::cos(h));
                    const glm::vec2 side(ahead.y, -ahead.x);
                    const float way = backOffs_ % 2 == 0 ? 1.0f : -1.0f;
                    recovery_.goal = me + (view_.drivingControls ? ahead * way : side * way) * kBackOff;
                }
            }
            skill_ = "recover: back off";
            target_ = recovery_.goal;
            hasTarget_ = true;
            const bool timeUp = t - recovery_.since > kMoveFor;
            if (view_.onFootControls) {
                if (walkTo(recovery_.goal, 0.6f) || timeUp) break;
                return true;
            }
            const glm::vec2 fwd(std::sin(glm::radians(pose.heading)), std::cos(glm::radians(pose.heading)));
            const float speed = glm::dot(recovery_.goal - me, fwd) >= 0.0f ? kBackOffSpeed : -kBackOffSpeed;
            const bool there = driveStraight(recovery_.goal, speed, 0.8f);
            if (!there && !timeUp) return true;
            stopVehicle();
            if (pose.speed > 0.3f && !timeUp) return true;
            if (!recovery_.fromPanel) break;
            next(Step::BackToPanel);
            return true;
        }
        case Step::BackToPanel:
            if (view_.toolControls || t - recovery_.since > kSwitchFor) break;
            skill_ = "recover: switch controls";
            stopVehicle();
            tapOnce(kToolsButton);
            return true;
        case Step::None:
            break;
    }
    // Done (or it cannot go on): try again from here.
    recovery_ = Recovery{};
    hands_.releaseAll();
    stickHeld_ = false;
    forgetPlans();
    return false;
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

bool Autopilot::skillsTakeFrame() {
    for (auto& s : skills_)
        if (s->drive(*this)) return true;
    return false;
}

void Autopilot::working() {
    if (skillsTakeFrame()) return;
    // Nothing for these hands to do here.
    skill_ = "stand";
    hands_.releaseAll();
}

// ---------------------------------------------------------------------------------------------- driving

void Autopilot::driving() {
    hands_.releaseStick();
    if (skillsTakeFrame()) return;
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
