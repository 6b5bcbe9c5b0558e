/*
 * Passes each vehicle announced through MiniMapTargetEvent to the minimap, listening only between
 * onEnable() and onDisable().
 */
#include "game/ingame/mini_map_manager.hpp"

#include "engine/core/log.hpp"
#include "game/core/event_manager.hpp"

void MiniMapManager::onEnable() { EventManager::MiniMapTargetEvent.add<&MiniMapManager::setTarget>(this); }
void MiniMapManager::onDisable() { EventManager::MiniMapTargetEvent.remove<&MiniMapManager::setTarget>(this); }

void MiniMapManager::setTarget(engine::GameObject* vehicle) {
    // A null vehicle changes nothing: the minimap keeps its previous target.
    if (!vehicle) return;
    engine::GameObject* point = vehicle->findChild("VMapPoint");
    if (engine::GameObject* marker = point ? point->child(0) : nullptr) {
        marker->setActive(true);
    } else {
        // A missing marker is only logged; the minimap still follows the vehicle.
        engine::Log::write("'" + vehicle->name + "' has no VMapPoint marker");
    }
    if (auto* map = target.get()) map->setTarget(vehicle);
}

void MiniMapManager::reflect(engine::Reflector<MiniMapManager>& r) {
    r.field("target", &MiniMapManager::target).required();
    r.op("setTarget", &MiniMapManager::setTarget);
}
