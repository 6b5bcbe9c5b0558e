#include "game/aids/driller_skill.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "game/aids/autopilot.hpp"
#include "game/aids/vehicle_shape.hpp"

namespace {
constexpr const char* kDrillOn = "DrillerActivate(true)";
constexpr const char* kDrillOff = "DrillerActivate(false)";
/// metres: stones closer than this are the ones to drill now
constexpr float kNear = 40.0f;
/// metres between the bit and a stone when lining up for it
constexpr float kRunUp = 6.0f;
/// metres either side of the stones' middle the driller keeps to while lining up (clear of the walls)
constexpr float kSideways = 2.5f;
/// metres from the line-up place within which the driller runs up from wherever it is
constexpr float kFar = 12.0f;
/// real seconds of ramming before lining up again
constexpr double kRamFor = 15.0;
/// metres per second
constexpr float kRamSpeed = 1.3f, kBackSpeed = -2.0f;

glm::vec2 flat(const glm::vec3& p) { return {p.x, p.z}; }
glm::vec2 headingVector(float degrees) {
    const float r = glm::radians(degrees);
    return {std::sin(r), std::cos(r)};
}
}  // namespace

void DrillerSkill::reset() {
    target_.reset();
    ramming_ = false;
}

bool DrillerSkill::drive(Autopilot& pilot) {
    const PlayerView& v = pilot.view();
    const engine::GameObject* vehicle = v.vehicle.get();
    if (!vehicle || v.vehicleName != "TunnelDriller") {
        reset();
        return false;
    }
    PlayerHands& hands = pilot.hands();
    const glm::vec2 me = flat(v.vehiclePose.position);
    const glm::vec2 fwd = headingVector(v.vehiclePose.heading);
    std::vector<const PlayerView::Stone*> near;
    for (const PlayerView::Stone& s : v.stones)
        if (!s.loose && glm::distance(flat(s.centre), me) < kNear) near.push_back(&s);
    // The drill's button shows what it does: the one that stops it is up while it runs.
    const bool drillOn = hands.canReach(kDrillOff);
    if (near.empty()) {
        reset();
        if (drillOn) pilot.tapOnce(kDrillOff);
        return false;
    }
    const VehicleShape shape = VehicleShape::of(*vehicle);

    // The way on past the stones: towards the place marked beyond them.
    glm::vec2 middle(0.0f);
    for (const PlayerView::Stone* s : near) middle += flat(s->centre);
    middle /= static_cast<float>(near.size());
    const PlayerView::Marker* beyond = pilot.nearestTarget(middle);
    glm::vec2 way = beyond && glm::distance(beyond->at, middle) > 1.0f ? glm::normalize(beyond->at - middle) : fwd;
    const glm::vec2 side(way.y, -way.x);

    const PlayerView::Stone* stone = nullptr;
    for (const PlayerView::Stone* s : near)
        if (s->object.get() == target_.get()) stone = s;
    if (!stone) {
        // The next one: the nearest to the bit.
        const glm::vec2 bit = me + fwd * shape.front;
        float best = 1e30f;
        for (const PlayerView::Stone* s : near)
            if (const float d = glm::distance(flat(s->centre), bit); d < best) best = d, stone = s;
        target_ = stone->object;
        ramming_ = false;
    }
    const glm::vec2 at = flat(stone->centre);
    const float depth = std::abs(glm::dot(stone->halfSize, glm::abs(way)));
    // Where the driller stands to run up at the stone: far enough back, off the middle no more than keeps
    // it clear of the walls.
    const float runUpFrom = shape.front + depth + kRunUp;
    const float lateral = glm::dot(at - middle, side);
    const glm::vec2 lineUp = at - way * runUpFrom + side * (std::clamp(lateral, -kSideways, kSideways) - lateral);
    const float along = glm::dot(me - at, way);
    const std::string name = stone->object.get() ? stone->object.get()->name : "";

    if (!ramming_) {
        if (!drillOn) pilot.tapOnce(kDrillOn);
        if (along > -runUpFrom + 0.5f) {
            // Too close: straight back along the way, towards the line-up's side.
            pilot.doing("drill: back off", &at, name);
            pilot.driveStraight(me - way * 3.0f, kBackSpeed, 0.5f);
            return true;
        }
        if (glm::distance(lineUp, me) > kFar) {
            pilot.doing("drill: line up", &at, name);
            pilot.driveTo(lineUp, 2.0f);
            return true;
        }
        ramming_ = true;
        rammingSince_ = pilot.now();
    }
    if (!drillOn) {
        // Never into a stone with the drill off.
        pilot.doing("switch the drill on");
        pilot.stopVehicle();
        pilot.tapOnce(kDrillOn);
        return true;
    }
    pilot.doing("drill: ram", &at, name);
    // Slower as the bit comes up to it.
    const float gap = glm::distance(at, me) - shape.front - depth;
    pilot.driveStraight(at, std::clamp(0.4f * gap, kRamSpeed, 5.0f), 0.0f);
    if (pilot.now() - rammingSince_ > kRamFor) reset();
    return true;
}
