#include "game/aids/excavator_skill.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/joystick.hpp"
#include "game/aids/autopilot.hpp"

using engine::GameObject;

namespace {
/// metres the bucket's floor goes under the ground to come up beneath a stone
constexpr float kUnderStone = 0.12f;
/// metres short of a stone (towards the excavator) where the bucket goes into the ground
constexpr float kApproach = 1.3f;
/// metres above the ground the bucket's hinge keeps to over the stones it does not load
constexpr float kPassOver = 2.2f;
/// metres the bucket's floor keeps above the truck's boards while it carries
constexpr float kCarryClearance = 0.6f;
/// degrees the bucket is tipped to let a stone fall out, and to pour sand
constexpr float kTipStone = 65.0f, kTipSand = 40.0f, kTipSlide = 28.0f;
/// degrees the bucket is tipped back while it carries a stone: the stone leans on its back wall
constexpr float kTipCarry = -18.0f;
/// metres short of the hinge (towards the excavator) a tipped stone falls
constexpr float kPourShort = 1.5f;
/// degrees the bucket is tipped back (its mouth up) to dig and to carry sand: the scoop is "up" then
constexpr float kTipDig = -45.0f;
/// metres the hinge goes under the ground to dig
constexpr float kDigDepth = 0.35f;
/// seconds before a move that gets nowhere is given up
constexpr double kGiveUp = 10.0;
/// Where stones can be reached, metres from the turntable.
constexpr float kNearest = 3.6f, kFarthest = 8.1f;

float wrap(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

GameObject* findNamed(const GameObject& root, const std::string& name) {
    for (GameObject* c : root.children()) {
        if (c->name == name) return c;
        if (GameObject* f = findNamed(*c, name)) return f;
    }
    return nullptr;
}

/// The sand a player sees in the bucket.
bool sandShown(const GameObject* bucket) {
    const GameObject* sand = bucket ? bucket->findChild("Sand") : nullptr;
    return sand && sand->activeInHierarchy();
}
}  // namespace

void ExcavatorSkill::reset() {
    task_ = Task::None;
    path_.clear();
    at_ = 0;
    phase_.clear();
    tipSince_ = -1.0;
    armOf_.reset();
    skipped_.clear();
}

float ExcavatorSkill::groundAt(const glm::vec3& p) const {
    const engine::Terrain* t = engine::Terrain::activeTerrain();
    return t ? t->sampleHeight(p) : 0.0f;
}

bool ExcavatorSkill::seeTruck(Autopilot& pilot) {
    GameObject* truck = pilot.view().otherVehicle("DumperTruck");
    GameObject* body = truck ? findNamed(*truck, "DumperBack") : nullptr;
    GameObject* floor = body ? body->findChild("Floor") : nullptr;
    truckBody_ = body;
    if (!floor) return false;
    truckFloor_ = floor->transform().position();
    // Its sides, and the boards above them while they are up.
    const GameObject* boards = body->findChild("UpperCollider");
    truckTop_ = truckFloor_.y + (boards && boards->activeInHierarchy() ? 1.5f : 1.0f);
    return true;
}

bool ExcavatorSkill::inTruck(const glm::vec3& p) const {
    const GameObject* body = truckBody_.get();
    if (!body) return false;
    const glm::vec3 l = body->transform().inverseTransformPoint(p);
    // The body, and the cab in front of it.
    return std::abs(l.x) < 1.5f && l.z < 0.3f && l.z > -7.6f && l.y > -2.5f && l.y < 3.0f;
}

glm::vec3 ExcavatorSkill::freeSlot(Autopilot& pilot, float carryHinge) const {
    // Places on the body's floor, across and along it, that the bucket can pour onto: the one with the
    // fewest stones round it (a stone dropped on another one does not touch the truck, so it does not
    // count).
    const GameObject* body = truckBody_.get();
    if (!body) return truckFloor_;
    std::vector<glm::vec3> aboard;
    for (const glm::vec3& s : pilot.view().stonesNear(truckFloor_, 5.0f))
        if (inTruck(s)) aboard.push_back(s);
    glm::vec3 best = truckFloor_;
    int fewest = 1 << 30;
    for (float along : {-2.0f, -2.75f, -1.25f, -3.5f, -0.5f, -4.25f})
        for (float across : {-0.5f, 0.25f}) {
            const glm::vec3 p = body->transform().transformPoint({across, 0.1f, along});
            if (!arm_.reach(pourFrom(p, carryHinge), kTipStone)) continue;
            int n = 0;
            for (const glm::vec3& s : aboard) n += glm::length(glm::vec2(s.x - p.x, s.z - p.z)) < 0.7f;
            if (n < fewest) fewest = n, best = p;
        }
    return best;
}

glm::vec3 ExcavatorSkill::pourFrom(const glm::vec3& slot, float carryHinge) const {
    return arm_.around(arm_.yawTo(slot), arm_.radiusOf(slot) + kPourShort, carryHinge);
}

float ExcavatorSkill::carryFloor() const { return truckTop_ + kCarryClearance; }

void ExcavatorSkill::addLine(const glm::vec3& from, const glm::vec3& to, float tip, const std::string& phase, float step) {
    const float d = glm::distance(from, to);
    const int n = std::max(1, static_cast<int>(std::ceil(d / step)));
    for (int i = 1; i <= n; ++i) path_.push_back({from + (to - from) * (static_cast<float>(i) / n), tip, phase});
}

void ExcavatorSkill::planStone(Autopilot& pilot, const glm::vec3& stone, int side) {
    task_ = Task::Stone;
    tipped_ = false;
    stone_ = stone;
    path_.clear();
    at_ = 0;
    const glm::vec3 ground(stone.x, groundAt(stone), stone.z);
    const glm::vec3 pick = arm_.hingeToScoop(ground, kUnderStone);
    const glm::vec3 axis = armOf_->transform().position();
    glm::vec3 radial(pick.x - axis.x, 0.0f, pick.z - axis.z);
    radial = glm::length(radial) > 1e-3f ? glm::normalize(radial) : glm::vec3(0, 0, 1);
    // Into the ground short of the stone, from the excavator's side (or, for one that lies near, from
    // beyond it, or beside it), then along under it.
    const glm::vec3 across(radial.z, 0.0f, -radial.x);
    const glm::vec3 in = pick + (side == 0 ? -radial : side == 1 ? radial : across) * kApproach;
    const float carryHinge = arm_.hingeToScoop(pick + glm::vec3(0.0f, carryFloor() - pick.y, 0.0f), 0.0f).y;
    const glm::vec3 low(in.x, ground.y + kPassOver, in.z);
    path_.push_back({raised(carryHinge), 0.0f, "reach stone"});
    path_.push_back({arm_.around(arm_.yawTo(pick), std::clamp(arm_.radiusOf(pick), 6.4f, 7.6f), carryHinge), 0.0f,
                     "reach stone"});
    path_.push_back({low, 0.0f, "reach stone"});
    addLine(low, in, 0.0f, "reach stone", 0.6f);
    addLine(in, pick, 0.0f, "reach stone", 0.25f);
    // Up to carrying height, out a little where the arm cannot hold the bucket that high so near.
    const glm::vec3 up = arm_.around(arm_.yawTo(pick), std::clamp(arm_.radiusOf(pick), 6.4f, 8.6f), carryHinge);
    // Curled back as it comes up: the stone rests against the back wall, away from the open mouth.
    addLine(pick, up, kTipCarry, "lift stone", 0.5f);
    // Over a free place in the truck's body, out beyond it by as much as the stone falls short of the
    // hinge when the bucket is tipped (it pours over the mouth, on the excavator's side).
    const glm::vec3 over = pourFrom(freeSlot(pilot, carryHinge), carryHinge);
    path_.push_back({up, kTipCarry, "carry stone"});
    path_.push_back({over, kTipCarry, "carry stone"});
    // Tipped just past where it starts to slide, the stone slides out slowly and drops close under the
    // mouth; then all the way, for one that stuck.
    path_.push_back({over, kTipSlide, "tip bucket"});
    path_.push_back({over, kTipStone, "tip bucket"});
    path_.push_back({over, 0.0f, "carry stone"});
}

bool ExcavatorSkill::planSand(Autopilot& pilot) {
    task_ = Task::Sand;
    tipped_ = false;
    // A spot out to the side away from the truck, clear of stones, where the ground is not dug too deep
    // yet: a different one each scoop, so that the hole does not sink out of reach.
    const GameObject* ex = armOf_.get();
    const glm::vec3 at = ex->transform().position();
    const float level = groundAt(at);
    const std::vector<glm::vec3> stones = pilot.view().stonesNear(at, 12.0f);
    const float away = arm_.yawTo(truckFloor_) + 180.0f;
    for (int i = 0; i < 27; ++i) {
        const int k = (sandScoops_ + i) % 27;
        const float yaw = away + static_cast<float>((k % 9) - 4) * 10.0f;
        const float reach = 6.4f + 0.5f * static_cast<float>(k / 9);
        glm::vec3 spot = arm_.around(yaw, reach, 0.0f);
        spot.y = groundAt(spot);
        if (spot.y < level - 0.8f) continue;
        if (std::any_of(stones.begin(), stones.end(), [&spot](const glm::vec3& s) {
                return glm::length(glm::vec2(s.x - spot.x, s.z - spot.z)) < 2.0f;
            }))
            continue;
        spot.y -= kDigDepth;
        path_.clear();
        at_ = 0;
        const float carryHinge = arm_.hingeToScoop(spot + glm::vec3(0.0f, carryFloor() - spot.y, 0.0f), 0.0f).y;
        path_.push_back({raised(carryHinge), kTipDig, "dig sand"});
        path_.push_back({arm_.around(yaw, 7.0f, carryHinge), kTipDig, "dig sand"});
        const glm::vec3 low(spot.x, spot.y + kDigDepth + kPassOver, spot.z);
        path_.push_back({low, kTipDig, "dig sand"});
        addLine(low, spot, kTipDig, "dig sand", 0.6f);
        addLine(spot, {spot.x, carryHinge, spot.z}, kTipDig, "carry sand", 0.6f);
        const glm::vec3 over = arm_.hingeToScoop({truckFloor_.x, carryFloor(), truckFloor_.z}, 0.0f);
        path_.push_back({over, kTipDig, "carry sand"});
        path_.push_back({over, kTipSand, "pour sand"});
        path_.push_back({over, 0.0f, "carry sand"});
        if (!reachable()) continue;
        sandScoops_ = (k + 1) % 27;
        return true;
    }
    task_ = Task::None;
    return false;
}

glm::vec3 ExcavatorSkill::raised(float height) const {
    // Where it is, at carrying height and a reach the arm can hold there.
    const glm::vec3 now = arm_.hinge();
    const float r = std::clamp(arm_.radiusOf(now), 6.4f, 7.6f);
    return arm_.around(arm_.joints().yaw, r, std::max(now.y, height));
}

bool ExcavatorSkill::clearOf(const std::vector<glm::vec3>& stones, const glm::vec3& target) const {
    // The way in (down beside the stone and along under it) keeps clear of the other stones: the bucket
    // would shove them.
    for (const Waypoint& w : path_) {
        if (w.phase != "reach stone" && w.phase != "lift stone") continue;
        const glm::vec3 floor = w.hinge + (arm_.hingeToScoop(w.hinge, 0.0f) - w.hinge) * -1.0f;
        for (const glm::vec3& s : stones) {
            if (glm::distance(s, target) < 0.05f || inTruck(s)) continue;
            if (std::abs(s.y - groundAt(s)) > 0.6f) continue;
            // Only where the bucket is low enough to meet it.
            if (w.hinge.y - groundAt(w.hinge) > kPassOver - 0.2f) continue;
            if (glm::length(glm::vec2(s.x - floor.x, s.z - floor.z)) < 1.05f) return false;
        }
    }
    return true;
}

bool ExcavatorSkill::reachable() const {
    for (const Waypoint& w : path_)
        if (!arm_.reach(w.hinge, w.tip)) return false;
    return true;
}

bool ExcavatorSkill::holdingStone(Autopilot& pilot) const {
    for (const glm::vec3& s : pilot.view().stonesNear(arm_.hinge(), 2.5f))
        if (arm_.inBucket(s, 0.15f, 0.8f)) return true;
    return false;
}

bool ExcavatorSkill::plan(Autopilot& pilot) {
    const double now = engine::Time::time();
    GameObject* ex = armOf_.get();
    const glm::vec3 at = ex->transform().position();
    const float truckYaw = arm_.yawTo(truckFloor_), yawNow = arm_.joints().yaw;
    // The stones within reach that are not yet in the truck, the one needing the least swing first.
    const glm::vec3* best = nullptr;
    float bestCost = 1e30f;
    const std::vector<glm::vec3> stones = pilot.view().stonesNear(at, kFarthest + 3.0f);
    for (const glm::vec3& s : stones) {
        // Not one already in the truck or the bucket, nor one lying on something else.
        if (inTruck(s) || arm_.inBucket(s, 0.05f) || s.y - groundAt(s) > 0.6f) continue;
        const float r = arm_.radiusOf(s);
        if (r < kNearest || r > kFarthest) continue;
        if (std::any_of(skipped_.begin(), skipped_.end(), [&s](const glm::vec3& k) { return glm::distance(k, s) < 0.4f; }))
            continue;
        const float yaw = arm_.yawTo(s);
        const float cost = std::abs(wrap(yaw - truckYaw)) + 0.5f * std::abs(wrap(yaw - yawNow));
        if (cost < bestCost) bestCost = cost, best = &s;
    }
    if (!best && !skipped_.empty() && (retries_ < 4 || now - retriedAt_ > 30.0)) {
        retriedAt_ = now;
        // Try the ones given up on once more before turning to sand.
        skipped_.clear();
        ++retries_;
        return false;
    }
    if (best) {
        // A way in that it can reach and that keeps clear of the other stones (the bucket would shove one
        // into the ground).
        // After a few rounds of waiting for the way to clear, any way in it can reach will do.
        for (int side = 0; side < 3; ++side) {
            planStone(pilot, *best, side);
            if (reachable() && (retries_ >= 3 || clearOf(stones, *best))) return true;
        }
        skipped_.push_back(*best);
        task_ = Task::None;
        return false;
    }
    return planSand(pilot);
}

bool ExcavatorSkill::placeToWork(Autopilot& pilot, glm::vec2& at) {
    GameObject* ex = armOf_.get();
    if (!ex || ex != pilot.view().vehicle.get() || !arm_.seen() || !seeTruck(pilot)) return false;
    // The nearest stone lying on the ground out of the arm's reach, not one in the truck.
    const glm::vec3 me = ex->transform().position();
    const glm::vec3* out = nullptr;
    for (const glm::vec3& s : pilot.view().stonesNear(me, kFarthest + 8.0f)) {
        if (inTruck(s) || s.y - groundAt(s) > 0.6f) continue;
        const float r = arm_.radiusOf(s);
        if (r >= kNearest && r <= kFarthest) continue;
        out = &s;
        break;
    }
    if (!out) return false;
    // Moved by as much as the turntable is out of place: about halfway between the truck's floor and the
    // stone, kept where both are within the arm's comfortable reach.
    const glm::vec2 stone(out->x, out->z), floor(truckFloor_.x, truckFloor_.z);
    const glm::vec3 axis = arm_.around(arm_.joints().yaw, 0.0f, me.y);
    const glm::vec2 offset = glm::vec2(me.x, me.z) - glm::vec2(axis.x, axis.z);
    const float span = glm::distance(stone, floor);
    if (span > 2.0f * 6.8f || span < 0.1f) return false;
    glm::vec2 place = (stone + floor) * 0.5f;
    if (span < 2.0f * 5.5f) {
        // Close together: out to the side the excavator is on, until both are 5.5 m off.
        glm::vec2 across(floor.y - stone.y, stone.x - floor.x);
        across /= span;
        if (glm::dot(across, glm::vec2(axis.x, axis.z) - place) < 0.0f) across = -across;
        place += across * std::sqrt(5.5f * 5.5f - 0.25f * span * span);
    }
    at = place + offset;
    return true;
}

bool ExcavatorSkill::steerTo(Autopilot& pilot, const ExcavatorArm::Joints& goal, float tolerance, bool gently) {
    const ExcavatorArm::Joints now = arm_.joints();
    const float err[4] = {wrap(goal.yaw - now.yaw), goal.big - now.big, goal.small - now.small, goal.scoop - now.scoop};
    float v[4];
    bool there = true;
    for (int i = 0; i < 4; ++i) {
        const float a = std::abs(err[i]);
        // Past half deflection the joint moves at the stick's value; near its goal, just past it.
        v[i] = a < tolerance ? 0.0f : std::copysign(a > 4.0f && !gently ? 1.0f : 0.56f, err[i]);
        there = there && a < tolerance;
    }
    // The axes each stick works: the turntable and the big arm on one, the small arm and the bucket on
    // the other.
    auto value = [&v](const std::string& axis) {
        if (axis == "Horizontal1") return v[0];
        if (axis == "Vertical1") return v[1];
        if (axis == "Vertical") return v[2];
        if (axis == "Horizontal") return v[3];
        return 0.0f;
    };
    for (const PlayerView::Stick& s : pilot.view().toolSticks) {
        engine::Joystick* stick = s.stick.get();
        if (!stick) continue;
        glm::vec2 want(value(s.horizontal), value(s.vertical));
        // Both ways at once: no more than 0.7 each, so that neither falls under half deflection when the
        // stick's reach (its rim) shortens them.
        if (want.x != 0.0f && want.y != 0.0f) want = glm::clamp(want, glm::vec2(-0.7f), glm::vec2(0.7f));
        const float m = glm::length(want);
        if (m < 1e-3f) {
            pilot.hands().releaseStick(*stick);
            continue;
        }
        // The stick reads nothing within its dead zone and grows from there to its rim.
        const float dz = std::clamp(stick->deadZone, 0.0f, 0.95f);
        const float reach = dz + std::min(m, 1.0f) * (1.0f - dz);
        pilot.hands().push(*stick, want / m * reach);
    }
    return there;
}

void ExcavatorSkill::letGo(Autopilot& pilot) {
    for (const PlayerView::Stick& s : pilot.view().toolSticks)
        if (engine::Joystick* stick = s.stick.get()) pilot.hands().releaseStick(*stick);
}

bool ExcavatorSkill::drive(Autopilot& pilot) {
    const PlayerView& view = pilot.view();
    if (!view.toolControls || view.vehicleName != "Excavator") {
        task_ = Task::None;
        return false;
    }
    GameObject* ex = view.vehicle.get();
    if (!ex) return false;
    if (armOf_.get() != ex) {
        armOf_ = ex;
        task_ = Task::None;
        if (!arm_.look(*ex)) return false;
    }
    if (!arm_.seen() || !seeTruck(pilot)) {
        letGo(pilot);
        pilot.doing("stand");
        return true;
    }
    const double now = engine::Time::time();
    if (task_ == Task::None && view.vehiclePose.speed > 0.2f) {
        // Still rolling to a stop: the stones' distances change until it stands.
        letGo(pilot);
        pilot.doing("wait");
        return true;
    }
    if (task_ == Task::None || at_ >= path_.size()) {
        waypointSince_ = now;
        if (!plan(pilot)) {
            letGo(pilot);
            pilot.doing("stand");
            return true;
        }
    }
    const Waypoint& wp = path_[at_];
    phase_ = wp.phase;
    if (wp.phase == "carry stone" && task_ == Task::Stone && !tipped_ && !holdingStone(pilot)) {
        // It fell out on the way: plan again from where things are now.
        task_ = Task::None;
    }
    if (task_ == Task::None) return true;
    const glm::vec2 target(wp.hinge.x, wp.hinge.z);
    pilot.doing(wp.phase, &target);
    const auto goal = arm_.reach(wp.hinge, wp.tip);
    // With a load aboard the arm moves slowly: the bucket is moved frame by frame, its load by the physics
    // steps, and a fast arm shakes a stone loose.
    const bool gently = wp.phase == "lift stone" || wp.phase == "carry stone";
    if (!goal || now - waypointSince_ > (gently ? 2.5 : 1.0) * kGiveUp) {
        // Out of reach, or getting nowhere: give this load up and plan another.
        if (task_ == Task::Stone) skipped_.push_back(stone_);
        task_ = Task::None;
        letGo(pilot);
        return true;
    }
    const bool last = at_ + 1 >= path_.size() || path_[at_ + 1].phase != wp.phase || wp.phase == "tip bucket" ||
                      wp.phase == "pour sand";
    if (!steerTo(pilot, *goal, last ? 0.5f : 1.5f, gently)) return true;

    // There. What it waits for before it goes on.
    GameObject* bucket = findNamed(*ex, "Bucket");
    if (wp.phase == "tip bucket" || wp.phase == "pour sand") {
        tipped_ = true;
        if (tipSince_ < 0.0) tipSince_ = now;
        const bool empty = wp.phase == "tip bucket" ? !holdingStone(pilot) : !sandShown(bucket);
        if (!empty && now - tipSince_ < 3.0) return true;
        tipSince_ = -1.0;
    }
    if (wp.phase == "dig sand" && (at_ + 1 >= path_.size() || path_[at_ + 1].phase != "dig sand") && !sandShown(bucket)) {
        // Not yet a scoop: a moment longer in the ground.
        if (now - waypointSince_ < 3.0) return true;
    }
    const bool lifted = wp.phase == "lift stone" && (at_ + 1 >= path_.size() || path_[at_ + 1].phase != "lift stone");
    if (lifted) {
        // A moment for what it lifted to settle, then: is it in the bucket (or just above it)?
        if (now - waypointSince_ < 0.4) return true;
        bool holding = false;
        for (const glm::vec3& s : view.stonesNear(arm_.hinge(), 2.5f)) holding = holding || arm_.inBucket(s, 0.15f, 0.8f);
        // It slipped: plan again from where things are now.
        if (!holding) task_ = Task::None;
    }
    ++at_;
    waypointSince_ = now;
    return true;
}
