#include "game/ingame/safe_place_keeper.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/terrain/terrain.hpp"

namespace {
float headingOf(const glm::vec3& forward) { return std::atan2(forward.x, forward.z); }

// The ground under a point, or far below everything when there is no terrain.
float groundUnder(const glm::vec3& p) {
    const engine::Terrain* t = engine::Terrain::activeTerrain();
    return t ? t->sampleHeight(p) : -1e9f;
}

float tiltDegrees(const glm::vec3& up) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(up), glm::vec3(0, 1, 0)), -1.0f, 1.0f)));
}
}  // namespace

void SafePlaceKeeper::onEnable() {
    // Where the level put it is where it goes back to until it has stood somewhere safe.
    safePosition_ = transform().position();
    safeHeading_ = headingOf(transform().forward());
    sinceSafe_ = 0.0f;
    upsideDownFor_ = 0.0f;
    placedSinceEnabled_ = false;
}

bool SafePlaceKeeper::insideArea(const glm::vec3& p) const {
    glm::vec2 lo = areaMin, hi = areaMax;
    if (!(hi.x > lo.x && hi.y > lo.y)) {
        const engine::Terrain* t = engine::Terrain::activeTerrain();
        if (!t) return true;
        const glm::vec3 corner = t->transform().position();
        lo = glm::vec2(corner.x, corner.z) + edgeMargin;
        hi = glm::vec2(corner.x + t->size.x, corner.z + t->size.z) - edgeMargin;
    }
    return p.x >= lo.x && p.x <= hi.x && p.z >= lo.y && p.z <= hi.y;
}

void SafePlaceKeeper::fixedUpdate() {
    // Carried by something else (the player in a car's seat): where it is, is that thing's business.
    if (const auto* body = gameObject().getComponent<engine::RigidBody>(); body && body->isKinematic) {
        upsideDownFor_ = 0.0f;
        return;
    }
    const float dt = engine::Time::deltaTime();
    const glm::vec3 p = transform().position();
    const float ground = groundUnder(p);
    const float tilt = tiltDegrees(transform().up());

    // The level may move it to its start marker right after enabling it: its first step's place counts.
    if (!placedSinceEnabled_ && insideArea(p) && p.y >= ground - belowGround) {
        safePosition_ = p;
        safeHeading_ = headingOf(transform().forward());
    }
    placedSinceEnabled_ = true;
    if (!insideArea(p)) return putBack("outside the playable area");
    if (p.y < ground - belowGround) return putBack("below the ground");
    if (p.y < lowestHeight) return putBack("fallen off the world");
    upsideDownFor_ = tilt > upsideDownAngle ? upsideDownFor_ + dt : 0.0f;
    if (upsideDownFor_ >= upsideDownSeconds) return putBack("on its side or roof");

    sinceSafe_ += dt;
    const bool onGround = p.y >= ground - 0.5f && p.y <= ground + safeHeight;
    if (sinceSafe_ >= safeEvery && tilt < safeTilt && onGround) {
        safePosition_ = p;
        safeHeading_ = headingOf(transform().forward());
        sinceSafe_ = 0.0f;
    }
}

void SafePlaceKeeper::putBack(const std::string& why) {
    glm::vec3 to = safePosition_;
    to.y = std::max(to.y, groundUnder(to)) + lift;
    transform().setPosition(to);
    transform().setRotation(glm::angleAxis(safeHeading_, glm::vec3(0, 1, 0)));
    if (auto* body = gameObject().getComponent<engine::RigidBody>()) {
        body->setVelocity(glm::vec3(0.0f));
        body->setAngularVelocity(glm::vec3(0.0f));
    }
    upsideDownFor_ = 0.0f;
    sinceSafe_ = 0.0f;
    ++recoveries_;
    char where[96];
    std::snprintf(where, sizeof where, "(%.1f, %.1f, %.1f)", to.x, to.y, to.z);
    engine::Log::write("put " + gameObject().path() + " back upright at its last safe place " + where + ": " +
                       why);
}
