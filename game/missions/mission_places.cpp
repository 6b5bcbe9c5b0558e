/*
 * Takes a place's marker off the maps through its MapItem component.
 */
#include "game/missions/mission_places.hpp"

#include "engine/packages/minimap.hpp"

void removeMapMarker(engine::GameObject& place) {
    if (auto* item = place.getComponent<engine::MapItem>()) item->removeItem();
}
