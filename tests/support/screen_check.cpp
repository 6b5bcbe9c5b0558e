/*
 * Compares a screenshot with the colours that the scene's UI images should produce. The
 * constructor takes a snapshot of the drawn elements through layers(), samples the picture on a
 * grid, blends the layers over each point and groups the samples by the stack of covering paths.
 * mismatches() and region() read those groups, while the edge probes blend afresh through
 * expectedAt() and read the picture again. The picture is held by reference and must therefore
 * outlive the check; scene changes made after construction are not noticed.
 */
#include "tests/support/screen_check.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/game_object.hpp"
#include "engine/render/ui_view.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"

namespace testing_support {
namespace {

using Layer = UiScreenCheck::Layer;

// Walks up from the object to its canvas, testing each local rotation by itself, so two turns that
// cancel out still count. The canvas's own rotation is ignored.
bool turned(const engine::GameObject& o) {
    for (const engine::GameObject* g = &o; g; g = g->parent()) {
        if (!g->getComponent<engine::RectTransform>() || g->getComponent<engine::Canvas>()) break;
        const glm::vec3 x = g->transform().localRotation() * glm::vec3(1, 0, 0);
        // A quarter turn in the plane sends the x axis to (0, 1, 0), caught by y; a half turn
        // sends it to (-1, 0, 0), caught only by the sign of x.
        if (std::abs(x.y) > 1e-4f || x.x < 0) return true;
    }
    return false;
}

// Keeps the draw order, bottom first, which the blending relies on. One object can add two layers,
// its image and then its slider fill.
std::vector<Layer> layers() {
    std::vector<Layer> out;
    for (engine::RectTransform* rt : engine::UIEventSystem::drawOrder()) {
        engine::GameObject& o = rt->gameObject();
        const engine::Rect r = rt->screenRect();
        if (auto* img = o.getComponent<engine::Image>();
            img && img->isActiveAndEnabled() && img->color.a > 0) {
            Layer l;
            l.rect = r;
            // The fill is taken to grow from the left: 200 pixels wide at 0.25 leaves 50, with x
            // unchanged.
            if (img->filled) l.rect.width *= img->fillAmount();
            l.color = img->color;
            // Sprites, turned elements and views of the scene (the minimap) have pixels of their own.
            l.unknown = !img->sprite.empty() || turned(o) || engine::UIView::of(o);
            l.path = o.path();
            // An empty fill is dropped, since its edges would otherwise still make nearby points
            // be skipped.
            if (l.rect.width > 0) out.push_back(l);
        }
        // The fill's layer covers the slider's whole rect, so no point inside it is judged. At
        // value zero there is no such layer and the images beneath are checked as usual.
        if (auto* s = o.getComponent<engine::Slider>();
            s && s->isActiveAndEnabled() && s->normalizedValue() > 0) {
            Layer l;
            l.rect = r;
            l.unknown = true;
            l.path = o.path() + "(fill)";
            out.push_back(l);
        }
    }
    return out;
}

// True within `margin` of the outline, inside or outside. The grown rectangle is tested first, so
// a point level with an edge but far along its line does not count. The distance is strict: for an
// edge at x = 10 and margin 2, x = 9 is near and x = 8 is not.
bool nearEdge(const engine::Rect& r, const glm::vec2& p, float margin) {
    const bool inX = p.x >= r.x - margin && p.x <= r.x + r.width + margin;
    const bool inY = p.y >= r.y - margin && p.y <= r.y + r.height + margin;
    if (!inX || !inY) return false;
    return std::abs(p.x - r.x) < margin || std::abs(p.x - (r.x + r.width)) < margin ||
           std::abs(p.y - r.y) < margin || std::abs(p.y - (r.y + r.height)) < margin;
}

}  // namespace

UiScreenCheck::UiScreenCheck(const Picture& pic, engine::Color background, bool backgroundKnown)
    : picture_(pic), background_(background), backgroundKnown_(backgroundKnown), layers_(layers()) {
    const auto& ls = layers_;
    const int step = 3;
    std::map<std::string, UiRegion> byStack;
    std::map<std::string, std::map<int, int>> colourCounts;
    for (int y = step / 2; y < pic.height; y += step)
        for (int x = step / 2; x < pic.width; x += step) {
            // The centre of the pixel, with y turned over because picture rows run from the top
            // and rects from the bottom: in a picture 100 high, row 1 becomes 98.5.
            const glm::vec2 p{x + 0.5f, pic.height - y - 0.5f};
            float r = background.r, g = background.g, b = background.b;
            float through = 1.0f;  // how much of the background still shows
            std::string stack;
            bool skip = false;
            for (const Layer& l : ls) {
                // Must come before the contains test, as points just outside an element are
                // skipped too.
                if (nearEdge(l.rect, p, 2.0f)) {
                    skip = true;
                    break;
                }
                if (!l.rect.contains(p)) continue;
                // The point is given up even if an opaque layer further up would hide the unknown
                // pixels.
                if (l.unknown) {
                    skip = true;
                    break;
                }
                const float a = l.color.a;
                r = r * (1 - a) + l.color.r * a;
                g = g * (1 - a) + l.color.g * a;
                b = b * (1 - a) + l.color.b * a;
                through *= 1 - a;
                stack += (stack.empty() ? "" : " > ") + l.path;
            }
            if (skip) continue;
            UiRegion& reg = byStack[stack];
            reg.stack = stack;
            reg.expected = {r, g, b, 1};
            ++reg.samples;
            // With an unknown background, a half-transparent layer gives 10 + 128 = 138. Bare
            // background gives 265, more than channels can differ, so it always matches.
            const int tol = 10 + (backgroundKnown ? 0 : static_cast<int>(std::lround(through * 255.0f)));
            const std::uint8_t* px = pic.at(x, y);
            const float want[3] = {r, g, b};
            bool ok = true;
            for (int k = 0; k < 3; ++k)
                if (std::abs(px[k] - static_cast<int>(std::lround(want[k] * 255.0f))) > tol) ok = false;
            if (ok) ++reg.matching;
            // Packs the colour into one integer, red highest, to serve as a map key; it is
            // unpacked again below.
            ++colourCounts[stack][(px[0] << 16) | (px[1] << 8) | px[2]];
        }
    for (auto& [stack, reg] : byStack) {
        const auto& counts = colourCounts[stack];
        // On a tie the first entry wins, which is the lowest packed colour.
        const auto top = std::max_element(counts.begin(), counts.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
        if (top != counts.end()) {
            reg.found[0] = (top->first >> 16) & 255;
            reg.found[1] = (top->first >> 8) & 255;
            reg.found[2] = top->first & 255;
        }
        regions_.push_back(reg);
    }
}

std::vector<std::string> UiScreenCheck::mismatches(double share, int minSamples) const {
    std::vector<std::string> out;
    for (const UiRegion& r : regions_) {
        // With 100 samples and a share of 0.6, 60 matches pass and 59 are reported. Regions with
        // too few samples are left out silently.
        if (r.samples < minSamples || r.matching >= share * r.samples) continue;
        auto c = [](float v) { return std::to_string(static_cast<int>(std::lround(v * 255.0f))); };
        out.push_back("[" + (r.stack.empty() ? std::string("background") : r.stack) +
                      "]: " + std::to_string(r.matching) + " of " + std::to_string(r.samples) +
                      " samples match; expected (" + c(r.expected.r) + ", " + c(r.expected.g) + ", " +
                      c(r.expected.b) + "), mostly found (" + std::to_string(r.found[0]) + ", " +
                      std::to_string(r.found[1]) + ", " + std::to_string(r.found[2]) + ")");
    }
    return out;
}

// Needs the exact text, paths joined by " > " from the bottom up. The pointer leads into regions_,
// so it is valid only while this object lives.
const UiRegion* UiScreenCheck::region(const std::string& stack) const {
    for (const UiRegion& r : regions_)
        if (r.stack == stack) return &r;
    return nullptr;
}

// Writes to rgb even when it returns false, so callers must check the result before using the
// colour.
bool UiScreenCheck::expectedAt(const glm::vec2& p, float margin, float rgb[3]) const {
    rgb[0] = background_.r, rgb[1] = background_.g, rgb[2] = background_.b;
    float through = 1.0f;
    for (const Layer& l : layers_) {
        if (nearEdge(l.rect, p, margin)) return false;
        if (!l.rect.contains(p)) continue;
        if (l.unknown) return false;
        const float a = l.color.a;
        // Two half-transparent layers leave 0.25, which is still too much for an unknown
        // background; a third leaves 0.125 and the point is accepted.
        through *= 1 - a;
        rgb[0] = rgb[0] * (1 - a) + l.color.r * a;
        rgb[1] = rgb[1] * (1 - a) + l.color.g * a;
        rgb[2] = rgb[2] * (1 - a) + l.color.b * a;
    }
    // Where a scene of unknown colours shows through, the colour expected is not known either.
    return backgroundKnown_ || through < 0.25f;
}

std::vector<std::string> UiScreenCheck::probeEdges(int* probes) const {
    std::vector<std::string> out;
    int n = 0;
    const float w = static_cast<float>(picture_.width), h = static_cast<float>(picture_.height);
    for (const Layer& l : layers_) {
        if (l.unknown) continue;
        const engine::Rect& r = l.rect;
        // Each edge: a point on it and the outward direction.
        struct Edge {
            const char* name;
            glm::vec2 from, to, out;
        };
        const Edge edges[] = {{"left", {r.x, r.y}, {r.x, r.y + r.height}, {-1, 0}},
                              {"right", {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {1, 0}},
                              {"bottom", {r.x, r.y}, {r.x + r.width, r.y}, {0, -1}},
                              {"top", {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {0, 1}}};
        for (const Edge& e : edges)
            for (float t : {0.2f, 0.35f, 0.5f, 0.65f, 0.8f}) {
                const glm::vec2 on = e.from + (e.to - e.from) * t;
                // Two pixels away lies beyond the margin of 1 passed to expectedAt(), so the
                // probed edge doesn't rule out its own probes.
                const glm::vec2 in = on - e.out * 2.0f, outside = on + e.out * 2.0f;
                // An image flush with the screen's border gets no probes on that side.
                if (in.x < 0 || in.y < 0 || in.x >= w || in.y >= h || outside.x < 0 || outside.y < 0 ||
                    outside.x >= w || outside.y >= h)
                    continue;
                float a[3], b[3];
                if (!expectedAt(in, 1.0f, a) || !expectedAt(outside, 1.0f, b)) continue;
                float contrast = 0;
                for (int k = 0; k < 3; ++k)
                    contrast = std::max(contrast, std::abs(a[k] - b[k]));
                // Without a clear difference in at least one channel, the nearest-colour test
                // below would decide on noise.
                if (contrast < 40.0f / 255.0f) continue;
                // Counts only the probes really compared. An empty list of failures means little
                // if this stays 0.
                ++n;
                auto px = [&](const glm::vec2& p) {
                    return picture_.at(static_cast<int>(p.x), picture_.height - 1 - static_cast<int>(p.y));
                };
                auto dist = [](const std::uint8_t* q, const float c[3]) {
                    float d = 0;
                    for (int k = 0; k < 3; ++k)
                        d += std::abs(q[k] - c[k] * 255.0f);
                    return d;
                };
                const std::uint8_t* qi = px(in);
                const std::uint8_t* qo = px(outside);
                // Either side being nearer the other side's colour fails the probe; equal
                // distances pass.
                if (dist(qi, a) > dist(qi, b) || dist(qo, b) > dist(qo, a))
                    out.push_back(l.path + ": " + e.name + " edge at (" +
                                  std::to_string(static_cast<int>(on.x)) + ", " +
                                  std::to_string(static_cast<int>(on.y)) +
                                  ") is not where its rect transform says");
            }
    }
    if (probes) *probes = n;
    return out;
}

std::vector<std::string> UiScreenCheck::edgeMismatches() const {
    return probeEdges(nullptr);
}

// Runs all the probes again and discards the descriptions, so it costs as much as
// edgeMismatches().
int UiScreenCheck::edgeProbes() const {
    int n = 0;
    probeEdges(&n);
    return n;
}

int pixelsNear(const Picture& pic, const engine::Rect& rect, const engine::Color& color, int tol) {
    int n = 0;
    const int want[3] = {static_cast<int>(std::lround(color.r * 255)),
                         static_cast<int>(std::lround(color.g * 255)),
                         static_cast<int>(std::lround(color.b * 255))};
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            // A pixel belongs to the rectangle if its centre does, with y flipped as in the
            // constructor.
            if (!rect.contains({x + 0.5f, pic.height - y - 0.5f})) continue;
            const std::uint8_t* p = pic.at(x, y);
            if (std::abs(p[0] - want[0]) <= tol && std::abs(p[1] - want[1]) <= tol &&
                std::abs(p[2] - want[2]) <= tol)
                ++n;
        }
    return n;
}

int distinctColours(const Picture& pic) {
    std::set<int> seen;
    // Values 16 and 31 fall together while 31 and 32 differ, and the result can't exceed 4096. The
    // bound i + 2 also covers an empty picture.
    for (size_t i = 0; i + 2 < pic.rgb.size(); i += 3)
        seen.insert(((pic.rgb[i] >> 4) << 8) | ((pic.rgb[i + 1] >> 4) << 4) | (pic.rgb[i + 2] >> 4));
    return static_cast<int>(seen.size());
}

}  // namespace testing_support
