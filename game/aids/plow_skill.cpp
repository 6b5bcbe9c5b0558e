#include "game/aids/plow_skill.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/aids/autopilot.hpp"
#include "game/aids/vehicle_shape.hpp"

namespace {
/// metres inside the area's edge a stone's middle is pushed to
constexpr float kInside = 1.0f;
/// metres of run-up between the blade and a stone once the tractor is on its line
constexpr float kRunUp = 3.0f;
/// metres either side of a stone's line within which the tractor lines up on it (farther: it comes round again)
constexpr float kLineWidth = 6.0f;
/// metres per second
constexpr float kPushSpeed = 2.4f, kLineSpeed = 3.5f, kBackSpeed = -2.2f;
/// metres backed off after a push
constexpr float kBackOff = 3.0f;
/// metres off the blade's middle at which a stone has slipped off it
constexpr float kSlipped = 1.35f;
/// Along a wall: metres kept between the tractor's side and the wall, and the most the tractor comes up to
/// the side of a stone's line (the stone still on the blade)
constexpr float kWallRoom = 0.3f, kMostLane = 1.8f;
/// real seconds: coming up behind a stone or lining up that takes longer starts again; a tractor or a stone
/// that has not moved for kStuckFor is stuck; backing off stops after kBackFor
constexpr double kApproachFor = 30.0, kStuckFor = 4.0, kBackFor = 5.0;
/// metres along the stone's way to the point it is pushed at
constexpr float kLead = 5.0f;
/// metres farther back than the run-up the tractor comes up to before following the line
constexpr float kLineFrom = 5.0f;
/// real seconds spent turning to face a stone's way before going round to it forwards instead
constexpr double kTurnFor = 15.0;
/// metres driven each way while turning round
constexpr float kTurnLeg = 3.5f;
/// tries on one stone before the others go first
constexpr int kTries = 4;
/// metres from the area within which loose stones are the ones to plow: those farther off lie elsewhere on
/// the site (what a blast left, say), not on the way the area clears
constexpr float kAreaReach = 65.0f;

glm::vec2 flat(const glm::vec3& p) { return {p.x, p.z}; }
glm::vec2 headingVector(float degrees) {
    const float r = glm::radians(degrees);
    return {std::sin(r), std::cos(r)};
}
float angleBetween(const glm::vec2& a, const glm::vec2& b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)));
}
bool inside(const PlayerView::Marker& area, const glm::vec2& p, float margin) {
    return p.x > area.padMin.x + margin && p.x < area.padMax.x - margin && p.y > area.padMin.y + margin &&
           p.y < area.padMax.y - margin;
}

float distanceToSegment(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 ab = b - a;
    const float ll = glm::dot(ab, ab);
    const float t = ll > 0.0f ? std::clamp(glm::dot(p - a, ab) / ll, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * t);
}

float lengthOf(const std::vector<glm::vec2>& route) {
    float l = 0.0f;
    for (size_t i = 1; i < route.size(); ++i) l += glm::distance(route[i - 1], route[i]);
    return l;
}
}  // namespace

/// What the skill sees this frame.
struct PlowSkill::Scene {
    const engine::GameObject* tractor = nullptr;
    const PlayerView::Marker* area = nullptr;
    glm::vec2 areaAt{0.0f};
    VehicleShape shape;
    glm::vec2 me{0.0f};
    std::vector<const PlayerView::Stone*> outside, in;
};

void PlowSkill::reset() {
    target_.reset();
    done_.clear();
    phase_ = Phase::GetBehind;
    route_.clear();
    plannedAt_ = -1e9;
    tries_.clear();
}

void PlowSkill::stuck(Autopilot& pilot) {
    if (const engine::GameObject* stone = target_.get()) tries_[stone] = kTries;
    target_.reset();
    route_.clear();
    plannedAt_ = -1e9;
    begin(Phase::GetBehind, pilot);
}

void PlowSkill::turnToward(Autopilot& pilot, const glm::vec2& way, const glm::vec2& at, const std::string& name) {
    // In a few goes: forward with the wheel one way, back with it the other.
    pilot.doing("plow: turn round", &at, name);
    const PlayerView& v = pilot.view();
    const glm::vec2 me = flat(v.vehiclePose.position);
    const glm::vec2 fwd = headingVector(v.vehiclePose.heading);
    const glm::vec2 right(fwd.y, -fwd.x);
    const double t = pilot.now();
    const float toRight = glm::dot(way, right) >= 0.0f ? 1.0f : -1.0f;
    if (glm::distance(me, legFrom_) > kTurnLeg || t - movingAt_ > 1.5) {
        turnLeg_ = -turnLeg_;
        legFrom_ = me;
        movingAt_ = t;
    }
    pilot.driveWithWheel(toRight * turnLeg_, 1.8f * turnLeg_);
}

void PlowSkill::begin(Phase phase, Autopilot& pilot) {
    phase_ = phase;
    phaseSince_ = pilot.now();
    pushedFrom_ = glm::vec2(1e30f);
    best_ = 1e30f;
    progressAt_ = pilot.now();
    reversing_ = false;
    turnLeg_ = 1.0f;
    legFrom_ = flat(pilot.view().vehiclePose.position);
    movingAt_ = pilot.now();
    backRoute_.clear();
    // Coming up behind a stone: turn to face its way first, then back up to it (see drive()).
    if (phase == Phase::GetBehind) approach_ = Approach::Turn;
    if (phase == Phase::Back) {
        backFrom_ = flat(pilot.view().vehiclePose.position);
        backWay_ = -headingVector(pilot.view().vehiclePose.heading);
    }
}

glm::vec2 PlowSkill::leadPoint(const std::vector<glm::vec2>& route, const glm::vec2& stone, float lead) {
    if (route.empty()) return stone;
    size_t nearest = 0;
    for (size_t i = 1; i < route.size(); ++i)
        if (glm::distance(route[i], stone) < glm::distance(route[nearest], stone)) nearest = i;
    float left = lead;
    for (size_t i = nearest + 1; i < route.size(); ++i) {
        const float seg = glm::distance(route[i - 1], route[i]);
        if (seg >= left) return route[i - 1] + (route[i] - route[i - 1]) * (left / seg);
        left -= seg;
    }
    return route.back();
}

RoutePlanner::Profile PlowSkill::stoneProfile(const Scene& scene) {
    RoutePlanner::Profile p;
    p.clearance = scene.shape.halfWidth + 0.4f;
    p.self = scene.tractor;
    for (const PlayerView::Stone* s : scene.in) p.ignore.push_back(s->object.get());
    for (const PlayerView::Stone* s : scene.outside) p.ignore.push_back(s->object.get());
    return p;
}

std::vector<glm::vec2> PlowSkill::stoneRoute(const Scene& scene, const glm::vec2& stone) {
    // Round what stands still, with room for the tractor behind it; stones are pushed, not gone round (the
    // next stone is one with none in its way).
    stonePlanner_.build(stoneProfile(scene));
    return stonePlanner_.plan(stone, scene.areaAt);
}

const PlayerView::Stone* PlowSkill::pick(const Scene& scene) {
    // The one the tractor gets behind soonest and pushes in soonest, with no other stone on the line it
    // comes up on or goes in by; those tried often last.
    RoutePlanner::Profile p;
    p.clearance = scene.shape.halfWidth + 0.8f;
    p.self = scene.tractor;
    tractorPlanner_.build(p);
    stonePlanner_.build(stoneProfile(scene));
    const PlayerView::Stone* chosen = nullptr;
    float best = 1e30f;
    for (const PlayerView::Stone* s : scene.outside) {
        const glm::vec2 at = flat(s->centre);
        const std::vector<glm::vec2> in = stonePlanner_.plan(at, scene.areaAt);
        const glm::vec2 lead = leadPoint(in, at, kLead);
        const glm::vec2 way = glm::distance(lead, at) > 0.1f ? glm::normalize(lead - at) : glm::vec2(0.0f, 1.0f);
        const float size = std::max(s->halfSize.x, s->halfSize.y);
        const float runUpFrom = scene.shape.front + size + kRunUp;
        glm::vec2 from = at - way * (runUpFrom + 1.0f);
        for (float d = runUpFrom + kLineFrom; d > runUpFrom + 1.0f; d -= 1.0f)
            if (tractorPlanner_.open(at - way * d)) {
                from = at - way * d;
                break;
            }
        const std::vector<glm::vec2> there = tractorPlanner_.plan(scene.me, from);
        const bool reached = !there.empty() && glm::distance(there.back(), from) < 2.5f;
        float cost = (reached ? lengthOf(there) : 1000.0f) + (in.empty() ? 1000.0f : lengthOf(in));
        const glm::vec2 further = leadPoint(in, at, 2.0f * kLead);
        for (const PlayerView::Stone* o : scene.outside) {
            if (o == s) continue;
            const glm::vec2 oa = flat(o->centre);
            if (distanceToSegment(oa, from, at) < scene.shape.halfWidth + 0.8f ||
                distanceToSegment(oa, at, further) < scene.shape.halfWidth + 0.8f)
                cost += 60.0f;
        }
        const auto tried = tries_.find(s->object.get());
        if (tried != tries_.end() && tried->second >= kTries) cost += 1000.0f;
        if (cost < best) best = cost, chosen = s;
    }
    if (chosen && tries_[chosen->object.get()]++ >= kTries) tries_.clear();
    return chosen;
}

bool PlowSkill::drive(Autopilot& pilot) {
    const PlayerView& v = pilot.view();
    Scene scene;
    scene.tractor = v.vehicle.get();
    if (!scene.tractor || v.vehicleName != "Tractor") {
        reset();
        return false;
    }
    // The loose stones in sight, and the marked area they go to: the pad drawn nearest them.
    std::vector<const PlayerView::Stone*> loose;
    glm::vec2 middle(0.0f);
    for (const PlayerView::Stone& s : v.stones)
        if (s.loose) loose.push_back(&s), middle += flat(s.centre);
    if (loose.empty()) return false;
    middle /= static_cast<float>(loose.size());
    if (areaTractor_.get() != scene.tractor) {
        areaTractor_ = v.vehicle;
        area_.reset();
        areaSeen_ = false;
    }
    for (const PlayerView::Marker& m : v.targets) {
        if (!m.hasPad()) continue;
        if (areaSeen_ ? m.object.get() == area_.get()
                      : !scene.area || glm::distance(m.at, middle) < glm::distance(scene.area->at, middle))
            scene.area = &m;
    }
    // The area it has been plowing into gone from the map: enough are in.
    if (!scene.area) return false;
    area_ = scene.area->object;
    areaSeen_ = true;
    scene.areaAt = (scene.area->padMin + scene.area->padMax) * 0.5f;
    for (const PlayerView::Stone* s : loose) {
        if (glm::distance(flat(s->centre), scene.areaAt) > kAreaReach) continue;
        // Once seen well inside, a stone has been put in: it counted, wherever it is knocked to later.
        if (inside(*scene.area, flat(s->centre), kInside)) done_.insert(s->object.get());
        (done_.count(s->object.get()) ? scene.in : scene.outside).push_back(s);
    }
    if (scene.outside.empty()) {
        target_.reset();
        phase_ = Phase::GetBehind;
        return false;
    }
    scene.shape = VehicleShape::of(*scene.tractor);
    scene.me = flat(v.vehiclePose.position);
    const glm::vec2 me = scene.me;
    const glm::vec2 fwd = headingVector(v.vehiclePose.heading);
    const glm::vec2 right(fwd.y, -fwd.x);
    const double t = pilot.now();
    if (phase_ == Phase::Back) {
        pilot.doing("plow: back off");
        if (glm::dot(me - backFrom_, backWay_) < kBackOff && t - phaseSince_ < kBackFor) {
            pilot.driveStraight(backFrom_ + backWay_ * (kBackOff + 1.0f), kBackSpeed, 0.5f);
            return true;
        }
        target_.reset();
    }

    const PlayerView::Stone* stone = nullptr;
    for (const PlayerView::Stone* s : scene.outside)
        if (s->object.get() == target_.get()) stone = s;
    if (!stone && phase_ == Phase::Push) {
        // In (or lost): back off the way the tractor came before taking the next.
        begin(Phase::Back, pilot);
        pilot.doing("plow: back off");
        pilot.stopVehicle();
        return true;
    }
    if (!stone) {
        stone = pick(scene);
        if (!stone) return false;
        target_ = stone->object;
        route_.clear();
        begin(Phase::GetBehind, pilot);
    }
    const std::string name = stone->object.get() ? stone->object.get()->name : "";
    const glm::vec2 at = flat(stone->centre);
    if (route_.empty() || glm::distance(at, plannedFrom_) > 3.0f || t - plannedAt_ > 5.0) {
        route_ = stoneRoute(scene, at);
        plannedFrom_ = at;
        plannedAt_ = t;
    }
    const glm::vec2 goal = glm::distance(at, scene.areaAt) < kLead || route_.empty() ? scene.areaAt
                                                                                     : leadPoint(route_, at, kLead);
    glm::vec2 way = glm::distance(goal, at) > 0.1f ? glm::normalize(goal - at) : fwd;
    glm::vec2 across(way.y, -way.x);
    const float size = std::max(stone->halfSize.x, stone->halfSize.y);
    // Where the stone's middle is when it first meets the blade, and where the run up to it starts.
    const float contact = scene.shape.front + size;
    const float runUpFrom = contact + kRunUp;
    // Back from the stone along its line, as far as there is room for the tractor (short of a wall, say).
    glm::vec2 start = at - way * (runUpFrom + 1.0f);
    for (float d = runUpFrom + kLineFrom; d > runUpFrom + 1.0f; d -= 1.0f)
        if (!tractorPlanner_.ready() || tractorPlanner_.open(at - way * d)) {
            start = at - way * d;
            break;
        }
    // A stone against a wall: the tractor has no room behind it. It pushes the stone along the wall first
    // (out of the tunnel, say), from a little to the side, on the blade's outer part: as a player sees the
    // wall beside the stone.
    float lane = 0.0f;
    if (tractorPlanner_.ready() && !tractorPlanner_.open(start)) {
        const float need = scene.shape.halfWidth + kWallRoom;
        const glm::vec3 from(at.x, v.vehiclePose.position.y + 1.0f, at.y);
        engine::RaycastHit wall;
        bool seen = false;
        for (const float side : {1.0f, -1.0f}) {
            engine::RaycastHit hit;
            if (engine::Physics::raycast(from, glm::vec3(across.x, 0.0f, across.y) * side, hit, need) &&
                !hit.rigidbody && (!seen || hit.distance < wall.distance))
                wall = hit, seen = true;
        }
        glm::vec2 n(wall.normal.x, wall.normal.z);
        if (seen && glm::length(n) > 0.1f) {
            n = glm::normalize(n);
            // The way behind the stone would run into the wall: along it instead.
            if (glm::dot(way, n) > 0.0f && glm::length(way - n * glm::dot(way, n)) > 0.1f) {
                way = glm::normalize(way - n * glm::dot(way, n));
                across = glm::vec2(way.y, -way.x);
            }
            const float shift = std::min(std::max(0.0f, need - wall.distance), kMostLane);
            lane = glm::dot(across, n) > 0.0f ? shift : -shift;
            start = at - way * (runUpFrom + 1.0f) + across * lane;
        }
    }
    if (phase_ == Phase::Push) lane = lane_;
    lane_ = lane;
    const float along = glm::dot(me - at, way);
    const float off = glm::dot(me - at, across) - lane;
    const float facing = angleBetween(fwd, way);
    if (std::abs(v.vehiclePose.forwardSpeed) > 0.3f) movingAt_ = t;
    const bool held = t - movingAt_ > kStuckFor;

    if (phase_ == Phase::GetBehind) {
        if (t - phaseSince_ > kApproachFor) {
            begin(Phase::Back, pilot);
            return true;
        }
        if (glm::distance(me, start) < 2.5f) {
            begin(facing < 40.0f ? Phase::LineUp : Phase::TurnRound, pilot);
        } else {
            // Backing there is best: the tractor arrives facing the way the stone goes. So turn to face that
            // way here first (where there is room to), then back along a way round the stones. Forward by a
            // route, and turning round there, when that will not do.
            if (approach_ == Approach::Turn && (facing < 35.0f || t - phaseSince_ > kTurnFor)) {
                approach_ = facing < 35.0f ? Approach::Back : Approach::Forward;
                backRoute_.clear();
            }
            if (approach_ == Approach::Turn) {
                turnToward(pilot, way, at, name);
                return true;
            }
            if (approach_ == Approach::Back) {
                if (backRoute_.empty() || t - backPlannedAt_ > 3.0) {
                    RoutePlanner::Profile p;
                    p.clearance = scene.shape.halfWidth + 0.8f;
                    p.self = scene.tractor;
                    tractorPlanner_.build(p);
                    backRoute_ = tractorPlanner_.plan(me, start);
                    backPlannedAt_ = t;
                }
                if (backRoute_.empty() || glm::distance(backRoute_.back(), start) > 2.5f || held)
                    approach_ = Approach::Forward;
            }
            if (approach_ == Approach::Back) {
                pilot.doing("plow: back up to it", &at, name);
                pilot.driveStraight(leadPoint(backRoute_, me, 4.0f), kBackSpeed * 1.3f, 0.0f);
            } else {
                pilot.doing("plow: come up behind", &at, name);
                pilot.driveTo(start, 2.0f);
            }
            return true;
        }
    }

    if (phase_ == Phase::TurnRound) {
        if (facing < 25.0f) {
            begin(Phase::LineUp, pilot);
        } else if (t - phaseSince_ > kApproachFor) {
            begin(Phase::GetBehind, pilot);
            return true;
        } else {
            turnToward(pilot, way, at, name);
            return true;
        }
    }

    if (phase_ == Phase::LineUp) {
        pilot.doing("plow: line up", &at, name);
        if (std::abs(off) > kLineWidth || facing > 70.0f || along < -runUpFrom - 14.0f ||
            t - phaseSince_ > kApproachFor) {
            begin(Phase::GetBehind, pilot);
            return true;
        }
        // On the line and facing along it, with the stone in front of the blade's middle.
        const bool aligned = std::abs(off) < 0.8f && facing < 18.0f && std::abs(glm::dot(at - me, right) + lane) < 0.8f;
        // metres the blade has before it meets the stone
        const float room = -contact - along;
        if (reversing_) {
            // Straight back, turning to face along the line, for room to come up onto it again.
            if (along > -runUpFrom - 4.0f && t - reversingSince_ < 6.0) {
                pilot.driveStraight(me - way * 10.0f, kBackSpeed, 0.0f);
                return true;
            }
            reversing_ = false;
            movingAt_ = t;
        }
        if (aligned && room < 1.0f) {
            begin(Phase::Push, pilot);
        } else if ((!aligned && room < 1.2f) || held) {
            // Too near to straighten up, or held up: back off along the line and come again.
            reversing_ = true;
            reversingSince_ = t;
            pilot.stopVehicle();
            return true;
        } else {
            const float ahead = std::min(along + std::clamp(0.5f * room, 3.0f, 6.0f), -contact + 0.3f);
            pilot.driveStraight(at + way * ahead + across * lane, std::clamp(0.8f * room, 1.3f, kLineSpeed), 0.0f);
            return true;
        }
    }

    // Pushing: keep the stone in the blade's middle, heading for the goal.
    const glm::vec2 rel = at - me;
    const float ahead = glm::dot(rel, fwd), sideways = glm::dot(rel, right);
    // Getting somewhere: the stone moves, and not away from the area.
    if (glm::distance(at, pushedFrom_) > 0.5f) pushedFrom_ = at, progressAt_ = t;
    const float toArea = glm::distance(at, scene.areaAt);
    best_ = std::min(best_, toArea);
    if (std::abs(sideways + lane) > kSlipped || ahead > contact + 2.5f || t - progressAt_ > kStuckFor ||
        toArea > best_ + 3.0f) {
        begin(Phase::Back, pilot);
        pilot.doing("plow: back off");
        pilot.stopVehicle();
        return true;
    }
    pilot.doing("plow: push", &at, name);
    pilot.driveStraight(at + way * 3.0f + across * lane, kPushSpeed, 0.0f);
    return true;
}
