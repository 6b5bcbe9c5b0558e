/*
 * Links a camera's object to the overlay drawn over its picture. A later attach replaces the
 * earlier one, and the table owns nothing, so an overlay must detach before it is destroyed.
 */
#include "engine/render/view_overlay.hpp"

#include <map>

namespace engine {
namespace {
std::map<const GameObject*, ViewOverlay*>& overlays() {
    static std::map<const GameObject*, ViewOverlay*> m;
    return m;
}
}  // namespace

void ViewOverlay::attach(const GameObject& camera, ViewOverlay* overlay) { overlays()[&camera] = overlay; }

void ViewOverlay::detach(const GameObject& camera, const ViewOverlay* overlay) {
    auto it = overlays().find(&camera);
    // A late detach by a replaced overlay leaves its successor in place.
    if (it != overlays().end() && it->second == overlay) overlays().erase(it);
}

ViewOverlay* ViewOverlay::of(const GameObject& camera) {
    auto it = overlays().find(&camera);
    return it == overlays().end() ? nullptr : it->second;
}

}  // namespace engine
