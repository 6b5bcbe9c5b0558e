/*
 * Keeps a list of enabled map markers and draws it two ways: over a round-the-target minimap and
 * over the full-screen map's camera view. Markers enter and leave the shared list as they are
 * enabled and disabled, and both maps read it afresh for each overlay. The minimap's lateUpdate()
 * copies the target's place and heading into centre_ and heading_, from which its camera, ground
 * picture and marker positions are worked out. The ground picture is reused between redraws by
 * shifting and turning the part of it that is shown, with kept_ recording what it was last drawn
 * for.
 */
#include "engine/packages/minimap.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.hpp"
#include "engine/data/key_value_store.hpp"
#include "engine/render/procedural_textures.hpp"
#include "engine/terrain/terrain.hpp"

namespace engine {
namespace {
// A function-local static is built on first use, so a marker can list itself whatever the order in
// which statics are set up. The list holds plain pointers and owns nothing.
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

// Does nothing when the marker is not listed, so disabling, removing and destroying may each call
// it.
void MapItem::unlist() { std::erase(shownList(), this); }

void MapItem::onEnable() {
    if (!removed_) shownList().push_back(this);
}
void MapItem::onDisable() { unlist(); }
MapItem::~MapItem() { unlist(); }

void MapItem::removeItem() {
    // Set before the destruction is requested, so that enabling the object again in the meantime
    // does not put the marker back on the list.
    removed_ = true;
    unlist();
    destroy(this);
}

void MiniMapController::awake() {
    if (Prefs::HasKey(kHeightKey)) cameraHeight = Prefs::GetFloat(kHeightKey, cameraHeight);
    // The saved height may lie outside the limits now set, so it is clamped after loading.
    cameraHeight = std::clamp(cameraHeight, minHeight, std::max(minHeight, maxHeight));
}

void MiniMapController::onEnable() { UIView::attach(gameObject(), this); }
void MiniMapController::onDisable() { UIView::detach(gameObject(), this); }

namespace {
/// metres above the target the map looks down from, and how deep below it still sees
constexpr float kEyeAbove = 300.0f, kSeeBelow = 300.0f;

/// The map's right and up on the ground (world x and z) for a heading in degrees.
void mapAxes(float heading, glm::vec3& right, glm::vec3& up) {
    // Heading 0 gives right = +x and up = +z; heading 90 gives right = -z and up = +x, so the way
    // the target faces is at the top.
    const float h = glm::radians(heading);
    right = {std::cos(h), 0.0f, -std::sin(h)};
    up = {std::sin(h), 0.0f, std::cos(h)};
}
}  // namespace

bool MiniMapController::uiCamera(const Rect& picture, CameraView& out) const {
    // An empty picture has no aspect ratio, and the division by its height below needs this check.
    if (picture.width <= 0 || picture.height <= 0) return false;
    const GameObject* t = target_.get();
    const float y = t ? t->transform().position().y : 0.0f;
    const glm::vec3 eye{centre_.x, y + kEyeAbove, centre_.y};
    out.position = eye;
    // Looking straight down, the heading at the top of the picture.
    out.view = viewFromPose(eye, Transform::fromEuler({90.0f, heading_, 0.0f}));
    // cameraHeight is half the height of the view in metres, since an orthographic view does not
    // widen with distance; the floor of 1 keeps the projection from collapsing.
    const float half = std::max(cameraHeight, 1.0f), aspect = picture.width / picture.height;
    out.proj = glm::ortho(-half * aspect, half * aspect, -half, half, 1.0f, kEyeAbove + kSeeBelow);
    out.background = kBackground;
    out.fog = 0.0f;
    return true;
}

bool MiniMapController::uiPicture(const Rect& picture, UIPicture& out) const {
    if (picture.width <= 0 || picture.height <= 0) return false;
    const GameObject* t = target_.get();
    const float y = t ? t->transform().position().y : 0.0f;
    const float height = std::max(cameraHeight, 1.0f);
    // Half the picture's height covers `height` metres: 200 pixels at a height of 80 gives 100 /
    // 80 = 1.25 pixels per metre.
    const float perMetre = picture.height * 0.5f / height;  // screen pixels
    // The picture's half side: the view's corners turned any way, and the margin the target may move.
    const float halfPx = 0.5f * std::hypot(picture.width, picture.height) + kRedrawMargin;
    // For a 200 by 200 element at 1.25 pixels per metre, halfPx is 141.4 + 24 = 165.4 pixels, so
    // the picture reaches about 132 metres each way.
    const float half = halfPx / perMetre;
    const glm::vec2 rect{picture.width, picture.height};
    // Adding the two versions lets a change in either one show as a different number; without a
    // terrain it stays 0.
    unsigned long long ground = 0;
    if (const Terrain* terrain = Terrain::activeTerrain())
        if (const auto& d = terrain->terrainData()) ground = d->heightsVersion() + d->alphamapVersion();
    const long long frame = Time::frameCount();
    const long long since = frame - kept_.frame;
    // Version 0 means nothing has been drawn yet. A ground change that comes too early is not
    // lost: kept_.ground keeps the old value until a redraw, so the difference is still there once
    // kGroundFrames have passed. A negative `since` means the frame count started again.
    const bool redraw = kept_.version == 0 || glm::distance(centre_, kept_.centre) * perMetre > kRedrawMargin ||
                        std::abs(y - kept_.y) > 50.0f || kept_.height != height || kept_.rect != rect ||
                        (ground != kept_.ground && since >= kGroundFrames) || since >= kRefreshFrames ||
                        since < 0;
    if (redraw) {
        kept_ = {kept_.version + 1, centre_, y, height, rect, ground, frame};
    }
    // The camera stands where the picture was last drawn, not over the target's present place; the
    // uvs below make up the difference. Using centre_ here would no longer match the kept picture.
    const glm::vec3 eye{kept_.centre.x, kept_.y + kEyeAbove, kept_.centre.y};
    out.camera.position = eye;
    // Heading 0 on purpose: turning is done by the uvs, so a target that only turns causes no
    // redraw.
    out.camera.view = viewFromPose(eye, Transform::fromEuler({90.0f, 0.0f, 0.0f}));
    out.camera.proj = glm::ortho(-half, half, -half, half, 1.0f, kEyeAbove + kSeeBelow);
    out.camera.background = kBackground;
    out.camera.fog = 0.0f;
    const int side = std::max(1, static_cast<int>(std::lround(2.0f * halfPx * kPictureScale)));
    out.size = {side, side};
    out.pixelsHigh = 2.0f * halfPx;
    // Where the element's corners fall on the ground now (turned with the heading), on the picture's 0..1.
    glm::vec3 right, up;
    mapAxes(heading_, right, up);
    const glm::vec2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int k = 0; k < 4; ++k) {
        // With the sizes above, heading 0 and no movement, the upper right corner lies 80 metres
        // along both axes, and 80 / 264.7 + 0.5 puts it at 0.80. The margin in halfPx keeps the
        // corners within 0..1 until a redraw is due.
        const glm::vec3 off = (right * (corners[k].x * picture.width * 0.5f) + up * (corners[k].y * picture.height * 0.5f)) / perMetre;
        const glm::vec2 ground2{centre_.x + off.x - kept_.centre.x, centre_.y + off.z - kept_.centre.y};
        out.uvs[k] = ground2 / (2.0f * half) + 0.5f;
    }
    out.key = reinterpret_cast<std::uintptr_t>(this);
    out.version = kept_.version;
    return true;
}

glm::vec2 MiniMapController::toPicture(const Rect& picture, const glm::vec3& world) const {
    glm::vec3 right, up;
    mapAxes(heading_, right, up);
    const glm::vec3 d{world.x - centre_.x, 0.0f, world.z - centre_.y};
    const float perMetre = picture.height * 0.5f / std::max(cameraHeight, 1.0f);
    return picture.center() + glm::vec2(glm::dot(d, right), glm::dot(d, up)) * perMetre;
}

namespace {
/// A marker's quad: centred on a point, `half` pixels each way, turned by `angle` radians anticlockwise.
UIQuad markerQuad(const MapItem& item, glm::vec2 at, float half, float angle) {
    UIQuad q;
    const float c = std::cos(angle), s = std::sin(angle);
    const glm::vec2 corners[4] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
    for (int k = 0; k < 4; ++k)
        q.corners[k] = at + glm::vec2(corners[k].x * c - corners[k].y * s, corners[k].x * s + corners[k].y * c);
    q.color = item.color;
    q.texture = UITextureKind::Sprite;
    // An icon without a texture falls back to a circle, so the marker still shows.
    q.sprite = ProceduralTextures::get(item.icon) ? item.icon : "circle";
    return q;
}
bool turnsWithHeading(const MapItem& item) { return item.icon == "vehicle"; }
}  // namespace

void MiniMapController::uiOverlay(const Rect& picture, std::vector<UIQuad>& out) const {
    const RectTransform* rt = gameObject().getComponent<RectTransform>();
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    for (const MapItem* item : itemsInView()) {
        const glm::vec2 at = toPicture(picture, item->transform().position());
        const float half = item->size * scale * 0.5f;
        if (!picture.contains(at)) continue;
        // Turned by the item's heading on the map (the arrow of a vehicle points where it drives).
        const glm::vec3 f = item->transform().forward();
        const bool turns = std::abs(f.x) + std::abs(f.z) > 1e-4f && turnsWithHeading(*item);
        // The quad turns anticlockwise while headings grow clockwise, hence the order of the
        // subtraction. On a map with heading 0, a vehicle facing +x gets -90 degrees and its arrow
        // points right.
        const float a = turns ? glm::radians(heading_) - std::atan2(f.x, f.z) : 0.0f;
        out.push_back(markerQuad(*item, at, half, a));
    }
}

void MapMarkers::onEnable() { ViewOverlay::attach(gameObject(), this); }
void MapMarkers::onDisable() { ViewOverlay::detach(gameObject(), this); }

void MapMarkers::viewOverlay(const CameraView& view, glm::ivec2 screen, std::vector<UIQuad>& out) const {
    const glm::mat4 m = view.proj * view.view;
    const glm::vec2 size(screen);
    auto toScreen = [&](const glm::vec3& p, glm::vec2& px) {
        const glm::vec4 c = m * glm::vec4(p, 1.0f);
        // A point beside or behind a perspective camera has no place on screen, and dividing by
        // its w would mirror it into view.
        if (c.w <= 1e-6f) return false;
        px = (glm::vec2(c) / c.w * 0.5f + 0.5f) * size;
        return true;
    };
    const float scale = referenceHeight > 0 ? size.y / referenceHeight : 1.0f;
    for (const MapItem* item : MapItem::shown()) {
        if (!item->showOnFullMap) continue;
        const glm::vec3 p = item->transform().position();
        glm::vec2 at, ahead;
        if (!toScreen(p, at) || at.x < 0 || at.y < 0 || at.x > size.x || at.y > size.y) continue;
        float a = 0.0f;
        // The heading is found by projecting a point one metre ahead, which works for whatever way
        // the camera is turned. If both points fall together there is no direction, and the arrow
        // stays unturned.
        if (turnsWithHeading(*item) && toScreen(p + item->transform().forward(), ahead) && ahead != at) {
            const glm::vec2 d = ahead - at;
            a = std::atan2(d.y, d.x) - glm::half_pi<float>();  // the arrow points up the picture unturned
        }
        out.push_back(markerQuad(*item, at, item->size * scale * 0.5f, a));
    }
}

void MiniMapController::setTarget(GameObject* target) { target_ = target; }

void MiniMapController::lateUpdate() {
    GameObject* t = target_.get();
    // Without a target the map stays at its last centre and heading.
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
    // Stable, so markers equally far away keep the order in which they were listed.
    std::stable_sort(near.begin(), near.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<MapItem*> out;
    for (auto& [d, m] : near) out.push_back(m);
    return out;
}

void MiniMapController::setHeight(float h) {
    // std::clamp needs its lower bound not above its upper one; the inner max holds that even when
    // maxHeight is set below minHeight.
    cameraHeight = std::clamp(h, minHeight, std::max(minHeight, maxHeight));
    Prefs::SetFloat(kHeightKey, cameraHeight);
}
void MiniMapController::zoomIn() { setHeight(cameraHeight - zoomStep); }
void MiniMapController::zoomOut() { setHeight(cameraHeight + zoomStep); }

}  // namespace engine
