/*
 * Turns the current UI into one flat list of quads, where later quads lie over earlier ones.
 * buildUIQuads walks the elements in draw order and, for each, adds the image, the attached view,
 * the slider fill and the text, in that order; immediate-mode labels come last. The element's
 * turns are collected once by turnsOf and applied to the corners by quadCorners, so image, fill
 * and text rotate together.
 */
#include "engine/render/ui_draw_list.hpp"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <set>
#include <string>

#include "engine/core/log.hpp"
#include "engine/render/font.hpp"
#include "engine/render/procedural_textures.hpp"
#include "engine/render/ui_view.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/immediate_gui.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"

namespace engine {
namespace {

/// Turns of the element and its UI parents, each about its own pivot, innermost first.
struct Turn {
    glm::vec2 pivot;
    // Cosine and sine of the turn's angle.
    float c, s;
};

// Climbs from the element through its parents and stops at the canvas or at the first object
// without a RectTransform, so rotations from there upwards have no effect. Turns about different
// pivots do not commute: innermost first, each parent turns corners that its child has already
// turned.
std::vector<Turn> turnsOf(const RectTransform& rt) {
    std::vector<Turn> turns;
    for (const GameObject* o = &rt.gameObject(); o; o = o->parent()) {
        const RectTransform* r = o->getComponent<RectTransform>();
        if (!r || o->getComponent<Canvas>()) break;
        const glm::quat q = o->transform().localRotation();
        // The turn about z: where the rotation takes the x axis, within the screen's plane.
        const glm::vec3 x = q * glm::vec3(1, 0, 0);
        const float len = std::hypot(x.x, x.y);
        // Skips elements with no visible turn, and those whose x axis points straight out of the
        // screen, where no angle can be found. The test for a positive x keeps a half turn, whose
        // axis (-1, 0) also has y = 0.
        if (len < 1e-6f || (x.x > 0.0f && std::abs(x.y) < 1e-6f * len)) continue;
        const Rect sr = r->screenRect();
        turns.push_back(
            {{sr.x + r->pivot.x * sr.width, sr.y + r->pivot.y * sr.height}, x.x / len, x.y / len});
    }
    return turns;
}

// Fills the corners as bottom-left, top-left, top-right, bottom-right, the order that the texture
// coordinates in UIPicture::uvs also follow.
void quadCorners(UIQuad& q, const glm::vec2& mn, const glm::vec2& mx, const std::vector<Turn>& turns) {
    q.corners[0] = {mn.x, mn.y};
    q.corners[1] = {mn.x, mx.y};
    q.corners[2] = {mx.x, mx.y};
    q.corners[3] = {mx.x, mn.y};
    for (const Turn& t : turns)
        for (glm::vec2& p : q.corners) {
            // The offset is taken before p is overwritten, since both new coordinates need both
            // old ones. A quarter turn has c = 0 and s = 1 and takes the offset (10, 0) to (0,
            // 10).
            const glm::vec2 d = p - t.pivot;
            p = t.pivot + glm::vec2(d.x * t.c - d.y * t.s, d.x * t.s + d.y * t.c);
        }
}

void warnSpriteOnce(const std::string& name) {
    // Kept between calls, because the quads are rebuilt again and again and a missing name would
    // otherwise be logged each time.
    static std::set<std::string> warned;
    if (warned.insert(name).second) Log::write("no sprite named '" + name + "': drawn as a plain colour");
}

void addText(std::vector<UIQuad>& out, const Font& font, const std::string& text, float px, const Rect& rect,
             TextAnchor anchor, const Color& color, const std::vector<Turn>& turns) {
    for (const GlyphQuad& g : font.layout(text, px, rect, anchor)) {
        UIQuad q;
        quadCorners(q, g.min, g.max, turns);
        q.uvMin = g.uvMin;
        q.uvMax = g.uvMax;
        q.color = color;
        q.texture = UITextureKind::Font;
        out.push_back(std::move(q));
    }
}

// Adds the view's picture, then its overlay. The overlay is still added when there is no target
// maker, the view declines a picture or the maker returns a negative index; only a picture
// rectangle under one pixel on a side drops both.
void addView(std::vector<UIQuad>& out, const UIView& view, const Rect& r, const UITargetMaker& addTarget) {
    const Rect pic = UIView::pictureRect(r);
    if (pic.width < 1.0f || pic.height < 1.0f) return;
    UIPicture picture;
    if (addTarget && view.uiPicture(pic, picture)) {
        const int target = addTarget(picture);
        if (target >= 0) {
            UIQuad q;
            quadCorners(q, pic.min(), pic.max(), {});
            q.texture = UITextureKind::Target;
            q.target = target;
            // Each corner gets its own texture coordinate, so a view can show a turned part of a
            // larger picture, which uvMin and uvMax could not describe.
            q.cornerUVs = true;
            for (int k = 0; k < 4; ++k) q.uvs[k] = picture.uvs[k];
            out.push_back(std::move(q));
        }
    }
    view.uiOverlay(pic, out);
}

}  // namespace

std::vector<UIQuad> buildUIQuads(const Font* font, const UITargetMaker& addTarget) {
    std::vector<UIQuad> out;
    for (RectTransform* rt : UIEventSystem::drawOrder()) {
        GameObject& o = rt->gameObject();
        const Image* img = o.getComponent<Image>();
        const Slider* slider = o.getComponent<Slider>();
        const Text* text = o.getComponent<Text>();
        // An image with zero alpha also hides the view attached to the element, as addView is
        // called only for a shown image.
        const bool showImage = img && img->isActiveAndEnabled() && img->color.a > 0.0f;
        const bool showSlider = slider && slider->isActiveAndEnabled();
        const bool showText =
            font && text && text->isActiveAndEnabled() && !text->text.empty() && text->color.a > 0;
        if (!showImage && !showSlider && !showText) continue;
        const Rect r = rt->screenRect();
        if (r.width <= 0.0f || r.height <= 0.0f) continue;
        const auto turns = turnsOf(*rt);
        if (showImage) {
            UIQuad q;
            float fill = 1.0f;
            if (img->filled) fill = img->fillAmount();
            if (fill > 0.0f) {
                // The quad and its texture range shrink together, so a partly filled sprite is cut
                // off, not squeezed. With x = 100, width = 200 and fill = 0.25 the right edge is
                // at 150 and the last u is 0.25.
                quadCorners(q, r.min(), {r.x + r.width * fill, r.y + r.height}, turns);
                q.uvMax = {fill, 1.0f};
                q.color = img->color;
                if (!img->sprite.empty()) {
                    if (ProceduralTextures::get(img->sprite)) {
                        q.texture = UITextureKind::Sprite;
                        q.sprite = img->sprite;
                    } else {
                        warnSpriteOnce(img->sprite);
                    }
                }
                out.push_back(std::move(q));
            }
            // Outside the fill test, so the view is shown even when the fill is 0.
            if (const UIView* view = UIView::of(o)) addView(out, *view, r, addTarget);
        }
        if (showSlider && slider->normalizedValue() > 0.0f) {
            // The bar's fill, inset a little so the background frames it.
            const float inset = std::min(r.width, r.height) * 0.12f;
            // The inset comes off both ends before the value scales the rest. A 200 by 20 slider
            // has an inset of 2.4, leaving 195.2 for a full bar and 97.6 at half.
            const float w = (r.width - 2 * inset) * slider->normalizedValue();
            UIQuad q;
            quadCorners(q, {r.x + inset, r.y + inset}, {r.x + inset + w, r.y + r.height - inset}, turns);
            q.color = slider->fillColor;
            out.push_back(std::move(q));
        }
        if (showText) {
            const Canvas* c = rt->canvas();
            // Font sizes are in canvas units, so they grow with the canvas scale; without a canvas
            // they count as pixels.
            const float px = text->fontSize * (c ? c->scaleFactor() : 1.0f);
            addText(out, *font, text->text, px, r, text->alignment, text->color, turns);
        }
    }
    if (font) {
        // Immediate-mode labels lay out from the top-left corner of the screen.
        const float screenH = Canvas::screenSize().y;
        for (const GuiLabel& l : ImmediateGui::labels()) {
            // Label rectangles count y downwards from the top, quads upwards from the bottom. On a
            // screen 600 high, a label at y = 10 with height 20 gets its lower edge at 570.
            const Rect r{l.rect.x, screenH - l.rect.y - l.rect.height, l.rect.width, l.rect.height};
            addText(out, *font, l.text, static_cast<float>(l.style.fontSize), r, l.style.alignment,
                    l.style.textColor, {});
        }
    }
    return out;
}

}  // namespace engine
