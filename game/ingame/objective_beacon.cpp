/*
 * Each late update finds the viewer, picks the nearest matching map marker and moves the beacon
 * child over it. The search runs afresh every time, so a removed marker or a change of vehicle
 * needs no notice.
 */
#include "game/ingame/objective_beacon.hpp"

#include <cmath>
#include <limits>

#include "engine/core/engine.hpp"
#include "engine/packages/minimap.hpp"
#include "game/core/vehicle_manager.hpp"

void ObjectiveBeacon::lateUpdate() {
    // Who is looking: the driven vehicle, or the player once out of it.
    const VehicleManager* vm = VehicleManager::instance;
    const engine::GameObject* who = nullptr;
    if (vm) {
        const engine::GameObject* player = vm->chracterPlayer.get();
        // An active player object wins over the current vehicle, which may still be set.
        who = player && player->activeInHierarchy() ? player : vm->currentVehicle.get();
    }
    const glm::vec3 from = who ? who->transform().position() : glm::vec3(0.0f);
    const engine::MapItem* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    for (const engine::MapItem* item : engine::MapItem::shown()) {
        if (item->removed() || item->icon != targetIcon) continue;
        const glm::vec3 p = item->transform().position();
        // Distance is measured on the ground plane, so a marker's height does not affect the
        // choice.
        const float d = glm::distance(glm::vec2(p.x, p.z), glm::vec2(from.x, from.z));
        if (d < bestD) bestD = d, best = item;
    }
    showing_ = best != nullptr;
    engine::GameObject* beacon = gameObject().child(0);
    if (!beacon) return;
    if (beacon->activeSelf() != showing_) beacon->setActive(showing_);
    if (!best) return;
    clock_ += engine::Time::deltaTime();
    const glm::vec3 p = best->transform().position();
    // With height 4, bob 0.4 and bobRate 0.6 the beacon moves between 3.6 and 4.4 above the
    // marker, one cycle taking about 1.67 seconds.
    place_ = {p.x, p.y + height + bob * std::sin(clock_ * bobRate * 6.2831853f), p.z};
    beacon->transform().setPosition(place_);
    // Turns slowly, so its sides catch the light.
    beacon->transform().setLocalEulerAngles({0.0f, clock_ * 45.0f, 0.0f});
}
