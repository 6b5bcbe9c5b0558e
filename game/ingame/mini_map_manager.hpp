#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/packages/minimap.hpp"

/// Points the corner minimap at the current vehicle (or the player on foot) and shows its marker.
class MiniMapManager : public engine::Component {
    DELVECRAFT_COMPONENT(MiniMapManager)
public:
    engine::Handle<engine::MiniMapController> target;

    /// Shows the first child of `vehicle`'s "VMapPoint" child (its marker) and makes the minimap follow it.
    void setTarget(engine::GameObject* vehicle);

    void onEnable() override;
    void onDisable() override;

    static void reflect(engine::Reflector<MiniMapManager>& r);
};
