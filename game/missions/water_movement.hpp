#pragma once
#include <memory>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/render/material.hpp"

/// Makes water flow: shifts its material's texture sideways every 0.03 s of game time. Every surface
/// that shares the material flows with it.
class WaterMovement : public engine::Component {
    DELVECRAFT_COMPONENT(WaterMovement)
public:
    std::shared_ptr<engine::Material> water;

    void start() override { invokeRepeating(&WaterMovement::Move, 0.0f, 0.03f); }
    /// texture widths per call
    void Move() {
        if (water) water->mainTextureOffset.x += 0.01f;
    }

    static void reflect(engine::Reflector<WaterMovement>& r) {
        r.field("water", &WaterMovement::water);
        r.op("Move", &WaterMovement::Move);
    }
};
