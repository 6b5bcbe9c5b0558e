/*
 * Swaps the driving view and the full-screen map by switching five scene objects and the time
 * scale. zoom() and Cross() mirror each other line by line, so an object added to one needs the
 * opposite switch in the other.
 */
#include "game/ingame/map_controller.hpp"

#include "engine/core/engine.hpp"

namespace {
// An empty handle is skipped, so the remaining objects still switch.
void show(engine::Handle<engine::GameObject>& h, bool on) {
    if (auto* o = h.get()) o->setActive(on);
}
}  // namespace

void MapController::zoom() {
    show(mapCamera, true);
    show(minimapCanvas, false);
    show(MainCamera, false);
    show(crossBtn, true);
    show(mainCanvas, false);
    engine::Time::setTimeScale(0.0f);
}

void MapController::Cross() {
    show(mapCamera, false);
    show(minimapCanvas, true);
    show(MainCamera, true);
    show(crossBtn, false);
    show(mainCanvas, true);
    // Sets the scale to 1 outright; a different scale in force before zoom() is not restored.
    engine::Time::setTimeScale(1.0f);
}

void MapController::reflect(engine::Reflector<MapController>& r) {
    r.field("mainCanvas", &MapController::mainCanvas).required();
    r.field("minimapCanvas", &MapController::minimapCanvas).required();
    r.field("mapCamera", &MapController::mapCamera).required();
    r.field("MainCamera", &MapController::MainCamera).required();
    r.field("crossBtn", &MapController::crossBtn).required();
    r.op("zoom", &MapController::zoom).op("Cross", &MapController::Cross);
}
