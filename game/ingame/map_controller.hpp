#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// Opens and closes the full-screen map; the game clock stands still while it is open.
class MapController : public engine::Component {
    DELVECRAFT_COMPONENT(MapController)
public:
    engine::Handle<engine::GameObject> mainCanvas;
    engine::Handle<engine::GameObject> minimapCanvas;
    engine::Handle<engine::GameObject> mapCamera;
    engine::Handle<engine::GameObject> MainCamera;
    engine::Handle<engine::GameObject> crossBtn;

    /// The map button: opens the full-screen map.
    void zoom();
    /// The map's close button.
    void Cross();

    static void reflect(engine::Reflector<MapController>& r);
};
