/*
 * Adds each frame's turn to an angle of its own, wrapped at 360 to keep float precision, and
 * overwrites the object's local rotation with it.
 */
#include "game/menus/turn_table.hpp"

#include <cmath>

#include "engine/core/engine.hpp"

void TurnTable::update() {
    angle_ = std::fmod(angle_ + degreesPerSecond * engine::Time::deltaTime(), 360.0f);
    transform().setLocalEulerAngles({0.0f, angle_, 0.0f});
}
