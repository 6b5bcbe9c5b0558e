#include "engine/packages/minimap.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/data/key_value_store.hpp"

namespace engine {
namespace {
std::vector<MapItem*>& shownList() {
    static std::vector<MapItem*> l;
    return l;
}
}  // namespace

const std::vector<MapItem*>& MapItem::shown() { return shownList(); }

glm::vec2 MapItem::mapPosition() const {
    const glm::vec3 p = transform().position();
    return {p.x, p.z};
}

void MapItem::unlist() { std::erase(shownList(), this); }

void MapItem::onEnable() {
    if (!removed_) shownList().push_back(this);
}
void MapItem::onDisable() { unlist(); }
MapItem::~MapItem() { unlist(); }

void MapItem::removeItem() {
    removed_ = true;
    unlist();
    destroy(this);
}

void MiniMapController::awake() {
    if (Prefs::HasKey(kHeightKey)) cameraHeight = Prefs::GetFloat(kHeightKey, cameraHeight);
    cameraHeight = std::clamp(cameraHeight, minHeight, std::max(minHeight, maxHeight));
}

void MiniMapController::setTarget(GameObject* target) { target_ = target; }

void MiniMapController::lateUpdate() {
    GameObject* t = target_.get();
    if (!t) return;
    const glm::vec3 p = t->transform().position();
    centre_ = {p.x, p.z};
    const glm::vec3 f = t->transform().forward();
    heading_ = rotateWithTarget ? glm::degrees(std::atan2(f.x, f.z)) : 0.0f;
}

std::vector<MapItem*> MiniMapController::itemsInView() const {
    std::vector<std::pair<float, MapItem*>> near;
    for (MapItem* m : MapItem::shown()) {
        const float d = glm::distance(m->mapPosition(), centre_);
        if (d <= cameraHeight) near.emplace_back(d, m);
    }
    std::stable_sort(near.begin(), near.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<MapItem*> out;
    for (auto& [d, m] : near) out.push_back(m);
    return out;
}

void MiniMapController::setHeight(float h) {
    cameraHeight = std::clamp(h, minHeight, std::max(minHeight, maxHeight));
    Prefs::SetFloat(kHeightKey, cameraHeight);
}
void MiniMapController::zoomIn() { setHeight(cameraHeight - zoomStep); }
void MiniMapController::zoomOut() { setHeight(cameraHeight + zoomStep); }

}  // namespace engine
