#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/render/ui_view.hpp"
#include "engine/render/view_overlay.hpp"

namespace engine {

/// A marker on the minimap and the full-screen map, at its object's place. Level designers put these
/// on the places the player must reach; an item shows while its object is active.
class MapItem : public Component {
    DELVECRAFT_COMPONENT(MapItem)
public:
    /// name of the marker picture
    std::string icon = "point";
    Color color = Color::white();
    /// marker size on the map, in map pixels
    float size = 24.0f;
    /// whether it also shows on the full-screen map
    bool showOnFullMap = true;

    /// Takes the marker off both maps at once; the component itself goes at the end of the frame.
    void removeItem();
    bool removed() const { return removed_; }
    /// Position on the map plane (world x and z).
    glm::vec2 mapPosition() const;

    void onEnable() override;
    void onDisable() override;
    ~MapItem() override;

    /// Every marker that shows, in the order they appeared.
    static const std::vector<MapItem*>& shown();

    static void reflect(Reflector<MapItem>& r) {
        r.field("icon", &MapItem::icon)
            .field("color", &MapItem::color)
            .field("size", &MapItem::size)
            .field("showOnFullMap", &MapItem::showOnFullMap);
        r.op("RemoveItem", &MapItem::removeItem);
    }

private:
    void unlist();
    bool removed_ = false;
};

/// The corner minimap: a top-down view centred on a followed target, showing the map items around it.
/// Its camera height (the zoom) is kept in the save store under a key of its own. On screen its UI
/// element shows the view (an orthographic camera looking straight down, the target's heading up when
/// the map turns with it) with the items' markers over it.
///
/// The ground under the view is drawn north up into a picture a little larger than the view turned any
/// way, at kPictureScale of the screen's pixels, and the element shows the turned part of it around the
/// target; the picture is drawn again only when the target has moved kRedrawMargin of the element's
/// pixels from where it was drawn, the zoom or the element's size changed, the ground was dug or painted
/// (at most every kGroundFrames frames), or kRefreshFrames frames went by (things that move on it). The
/// markers follow every frame.
class MiniMapController : public Component, public UIView {
    DELVECRAFT_COMPONENT(MiniMapController)
public:
    /// metres above the target the map camera looks down from; the view shows about this far around it
    float cameraHeight = 80.0f;
    float minHeight = 30.0f;
    float maxHeight = 200.0f;
    /// metres per zoom step
    float zoomStep = 10.0f;
    /// the map turns with the target's heading
    bool rotateWithTarget = true;
    /// The save-store key of the camera height.
    static constexpr const char* kHeightKey = "MiniMapCameraHeight";

    /// Follows another object; the view centres on it from the next frame.
    void setTarget(GameObject* target);
    GameObject* target() const { return target_.get(); }
    /// The point the map is centred on (world x and z) and its heading in degrees, as of the last frame.
    glm::vec2 centre() const { return centre_; }
    float heading() const { return heading_; }
    /// The items within view of the centre, nearest first.
    std::vector<MapItem*> itemsInView() const;

    void zoomIn();
    void zoomOut();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

    /// The top-down camera for a picture of this size.
    bool uiCamera(const Rect& picture, CameraView& out) const override;
    /// The markers of the items in view, where they lie on the picture (an item that has a heading, such as
    /// a vehicle's arrow, turned with it).
    void uiOverlay(const Rect& picture, std::vector<UIQuad>& out) const override;
    /// Where a world point lies on the picture, in screen pixels.
    glm::vec2 toPicture(const Rect& picture, const glm::vec3& world) const;
    /// The picture the element shows, as uiCamera()'s view would look, kept as described above.
    bool uiPicture(const Rect& picture, UIPicture& out) const override;
    /// Ground colour of the map where nothing is drawn.
    static constexpr Color kBackground{0.18f, 0.22f, 0.2f, 1.0f};
    /// The kept picture's pixels per pixel of the screen. At three quarters the thin lines on the ground (a
    /// row of stakes) break up, so it stays at the screen's: the saving is in drawing it seldom.
    static constexpr float kPictureScale = 1.0f;
    /// Screen pixels the target may move from where the picture was drawn before it is drawn again.
    static constexpr float kRedrawMargin = 24.0f;
    static constexpr long long kGroundFrames = 10, kRefreshFrames = 30;

    static void reflect(Reflector<MiniMapController>& r) {
        r.field("cameraHeight", &MiniMapController::cameraHeight)
            .field("minHeight", &MiniMapController::minHeight)
            .field("maxHeight", &MiniMapController::maxHeight)
            .field("zoomStep", &MiniMapController::zoomStep)
            .field("rotateWithTarget", &MiniMapController::rotateWithTarget);
        r.op("ZoomIn", &MiniMapController::zoomIn).op("ZoomOut", &MiniMapController::zoomOut);
    }

private:
    void setHeight(float h);
    Handle<GameObject> target_;
    glm::vec2 centre_{0.0f};
    float heading_ = 0.0f;
    /// What the kept picture was drawn for.
    struct Kept {
        std::uint64_t version = 0;
        glm::vec2 centre{0.0f};
        float y = 0.0f, height = 0.0f;
        glm::vec2 rect{0.0f};
        unsigned long long ground = 0;
        long long frame = 0;
    };
    mutable Kept kept_;
};

/// The markers of the full-screen map: on the map camera's object, it draws every item shown on the full
/// map where its camera sees it, while that camera is the one on screen (a vehicle's arrow turned with it).
class MapMarkers : public Component, public ViewOverlay {
    DELVECRAFT_COMPONENT(MapMarkers)
public:
    /// Marker sizes are given in pixels of a screen this many pixels high, and scaled to the screen.
    float referenceHeight = 1080.0f;

    void onEnable() override;
    void onDisable() override;
    void viewOverlay(const CameraView& view, glm::ivec2 screen, std::vector<UIQuad>& out) const override;

    static void reflect(Reflector<MapMarkers>& r) { r.field("referenceHeight", &MapMarkers::referenceHeight); }
};

}  // namespace engine
