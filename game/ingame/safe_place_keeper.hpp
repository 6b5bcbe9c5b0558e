#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// Keeps a vehicle or the player in the world: one that ends below the ground, on its roof or outside the
/// playable area is put back upright (on its wheels, on its feet) at the last safe place it stood, at rest,
/// with one log line. A safe place is one inside the area, upright and on the ground; until it has stood
/// on one, the place where it was enabled counts. A kinematic body (the player carried in a seat) is left alone.
class SafePlaceKeeper : public engine::Component {
    DELVECRAFT_COMPONENT(SafePlaceKeeper)
public:
    /// metres, world x and z: the playable area's corners; left equal, the terrain's own rectangle
    /// (less `edgeMargin`) is the area
    glm::vec2 areaMin{0.0f};
    glm::vec2 areaMax{0.0f};
    /// metres kept clear of the terrain's edge when the area is the terrain's
    float edgeMargin = 1.0f;
    /// metres: how far its origin may sink under the ground before it counts as fallen through
    float belowGround = 1.5f;
    /// metres, world height: lower than this counts as fallen off the world, whatever the ground
    float lowestHeight = -50.0f;
    /// degrees between its up and the world's up past which it lies on its side or roof...
    float upsideDownAngle = 100.0f;
    /// ...for this many seconds of game time (a roll that rights itself is left alone)
    float upsideDownSeconds = 3.0f;
    /// degrees: a place is safe while it leans less than this...
    float safeTilt = 25.0f;
    /// ...and its origin is no higher than this above the ground, in metres (not in the middle of a jump)
    float safeHeight = 1.0f;
    /// seconds of game time between taking safe places
    float safeEvery = 0.5f;
    /// metres above the ground it is put back at
    float lift = 0.3f;

    void onEnable() override;
    void fixedUpdate() override;

    /// Where it would be put back now.
    glm::vec3 safePosition() const { return safePosition_; }
    /// How many times it has been put back.
    int recoveries() const { return recoveries_; }

    static void reflect(engine::Reflector<SafePlaceKeeper>& r) {
        r.field("areaMin", &SafePlaceKeeper::areaMin)
            .field("areaMax", &SafePlaceKeeper::areaMax)
            .field("edgeMargin", &SafePlaceKeeper::edgeMargin)
            .field("belowGround", &SafePlaceKeeper::belowGround)
            .field("lowestHeight", &SafePlaceKeeper::lowestHeight)
            .field("upsideDownAngle", &SafePlaceKeeper::upsideDownAngle)
            .field("upsideDownSeconds", &SafePlaceKeeper::upsideDownSeconds)
            .field("safeTilt", &SafePlaceKeeper::safeTilt)
            .field("safeHeight", &SafePlaceKeeper::safeHeight)
            .field("safeEvery", &SafePlaceKeeper::safeEvery)
            .field("lift", &SafePlaceKeeper::lift);
    }

private:
    bool insideArea(const glm::vec3& p) const;
    void putBack(const std::string& why);

    glm::vec3 safePosition_{0.0f};
    /// radians about the world's up, from +z towards +x
    float safeHeading_ = 0.0f;
    float sinceSafe_ = 0.0f;
    float upsideDownFor_ = 0.0f;
    int recoveries_ = 0;
    bool placedSinceEnabled_ = false;
};
