/*
 * Compares the vehicle number with the last one shown on every frame and touches the children only
 * when it has changed.
 */
#include "game/ingame/vehicle_pages.hpp"

#include "engine/core/game_object.hpp"
#include "game/core/vehicle_manager.hpp"

void VehiclePages::show() {
    const VehicleManager* vm = VehicleManager::instance;
    const int vehicle = vm ? vm->activeVehicleNo : -1;
    if (vehicle == shown_) return;
    shown_ = vehicle;
    for (size_t i = 0; i < gameObject().childCount(); ++i)
        gameObject().child(i)->setActive(static_cast<int>(i) == vehicle);
}

void VehiclePages::onEnable() {
    // Differs from the -1 that stands for no manager, so even that case hides the children.
    shown_ = -2;
    show();
}

void VehiclePages::update() { show(); }
