#include "engine/render/ui_draw_list.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/render/font.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/immediate_gui.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TestEnv;

namespace {
// Two canvases, the one on top written first; on the lower one a panel with children of every kind.
const char* kScene = R"({"name": "t", "objects": [
  {"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [
    {"name": "Cover", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
      {"type": "Image", "color": "#0000ff"}, {"type": "Button"}]}]},
  {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
    {"name": "Under", "components": [{"type": "RectTransform", "sizeDelta": [400, 400]},
      {"type": "Image", "color": "#ff0000"}, {"type": "Button", "pressedScale": 0.8}]},
    {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
      "anchoredPosition": [100, 100], "sizeDelta": [400, 40]}, {"type": "Image", "color": "#333333"},
      {"type": "Slider", "value": 0.5, "fillColor": "#00ff00"}]},
    {"name": "Fuel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
      "anchoredPosition": [100, 200], "sizeDelta": [400, 40]},
      {"type": "Image", "color": "#ffff00", "filled": true, "fillAmount": 0.25}]},
    {"name": "Hidden", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image", "color": "#ff00ff"}]},
    {"name": "Off", "components": [{"type": "RectTransform"}, {"type": "Image", "enabled": false, "color": "#00ffff"}]},
    {"name": "Glass", "components": [{"type": "RectTransform"}, {"type": "Image", "color": "#ffffff00"}]},
    {"name": "Wheel", "rotation": [0, 0, 90], "components": [{"type": "RectTransform", "anchorMin": [1, 0],
      "anchorMax": [1, 0], "pivot": [0.5, 0.5], "anchoredPosition": [-300, 300], "sizeDelta": [200, 100]},
      {"type": "Image", "sprite": "wheel", "color": "#808080"}]},
    {"name": "Odd", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1]},
      {"type": "Image", "sprite": "unicorn", "color": "#102030"}]},
    {"name": "Label", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
      "pivot": [0, 1], "anchoredPosition": [20, -20], "sizeDelta": [600, 100]},
      {"type": "Text", "text": "Task 1 of 3", "fontSize": 40, "color": "#fafafa", "alignment": 3}]}
  ]}]})";

bool sameColor(const engine::Color& a, const engine::Color& b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f &&
           std::abs(a.a - b.a) < 1e-3f;
}

std::vector<const engine::UIQuad*> withColor(const std::vector<engine::UIQuad>& qs, engine::Color c) {
    std::vector<const engine::UIQuad*> out;
    for (const auto& q : qs)
        if (sameColor(q.color, c)) out.push_back(&q);
    return out;
}

engine::Rect boundsOf(const engine::UIQuad& q) {
    glm::vec2 mn(1e9f), mx(-1e9f);
    for (const auto& p : q.corners) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

void expectRect(const engine::Rect& a, const engine::Rect& b) {
    EXPECT_NEAR(a.x, b.x, 0.01f);
    EXPECT_NEAR(a.y, b.y, 0.01f);
    EXPECT_NEAR(a.width, b.width, 0.01f);
    EXPECT_NEAR(a.height, b.height, 0.01f);
}

engine::Rect screenRectOf(TestEnv& env, const char* path) {
    return env.find(path)->getComponent<engine::RectTransform>()->screenRect();
}

constexpr engine::Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1}, kYellow{1, 1, 0, 1};
}  // namespace

TEST(UIDrawList, ImagesDrawInTheOrderThePointerHitsThemScaledToTheScreen) {
    TestEnv env;
    engine::Canvas::setScreenSize({1280, 720});
    env.loadSceneJson(kScene);
    const auto quads = engine::buildUIQuads(engine::Font::defaultFont());

    // Canvases by sorting order: the top canvas's cover comes after everything on the lower one.
    const auto red = withColor(quads, kRed), blue = withColor(quads, kBlue);
    ASSERT_EQ(red.size(), 1u);
    ASSERT_EQ(blue.size(), 1u);
    EXPECT_LT(red[0], blue[0]);
    // At the centre both cover the point; the last drawn there is the one a press goes to.
    const glm::vec2 centre{640, 360};
    const engine::UIQuad* last = nullptr;
    for (const auto& q : quads)
        if (boundsOf(q).contains(centre)) last = &q;
    EXPECT_EQ(last, blue[0]);
    EXPECT_EQ(engine::UIEventSystem::hit(centre), env.find("Top/Cover"));

    // Rects come out in screen pixels: the 1920 × 1080 layout scaled by two thirds.
    expectRect(boundsOf(*red[0]), screenRectOf(env, "Hud/Under"));
    EXPECT_NEAR(boundsOf(*red[0]).width, 400.0f * 2 / 3, 0.01f);
    // Hidden objects, switched-off images and clear images draw nothing.
    EXPECT_TRUE(withColor(quads, {1, 0, 1, 1}).empty());
    EXPECT_TRUE(withColor(quads, {0, 1, 1, 1}).empty());
    EXPECT_TRUE(withColor(quads, {1, 1, 1, 0}).empty());
}

TEST(UIDrawList, FillsSlidersAndThePressedLookShowInTheQuads) {
    TestEnv env;
    env.loadSceneJson(kScene);
    auto quads = engine::buildUIQuads(nullptr);

    // A quarter of the fuel gauge, and a quarter of its picture.
    const auto fuel = withColor(quads, kYellow);
    ASSERT_EQ(fuel.size(), 1u);
    const engine::Rect full = screenRectOf(env, "Hud/Fuel");
    expectRect(boundsOf(*fuel[0]), {full.x, full.y, full.width / 4, full.height});
    EXPECT_FLOAT_EQ(fuel[0]->uvMax.x, 0.25f);
    env.find("Hud/Fuel")->getComponent<engine::Image>()->setFillAmount(0);
    EXPECT_TRUE(withColor(engine::buildUIQuads(nullptr), kYellow).empty());

    // The bar's fill in its own colour, inside the bar, half as long as the inside.
    const auto fill = withColor(quads, kGreen);
    ASSERT_EQ(fill.size(), 1u);
    const engine::Rect bar = screenRectOf(env, "Hud/Bar"), f = boundsOf(*fill[0]);
    EXPECT_GT(f.x, bar.x);
    EXPECT_GT(f.y, bar.y);
    EXPECT_LT(f.y + f.height, bar.y + bar.height);
    EXPECT_NEAR(f.width, (bar.width - 2 * (f.x - bar.x)) * 0.5f, 0.01f);

    // Held down, the button is drawn at 0.8 of its size about its pivot; released, at full size again.
    const engine::Rect before = boundsOf(*withColor(quads, kRed)[0]);
    engine::UIEventSystem::pointerDown(0, {800, 540});  // on Under, beside the cover on top of it
    const engine::Rect held = boundsOf(*withColor(engine::buildUIQuads(nullptr), kRed)[0]);
    EXPECT_NEAR(held.width, before.width * 0.8f, 0.01f);
    EXPECT_NEAR(held.x + held.width / 2, before.x + before.width / 2, 0.01f);
    engine::UIEventSystem::pointerUp(0, {800, 540});
    expectRect(boundsOf(*withColor(engine::buildUIQuads(nullptr), kRed)[0]), before);
}

TEST(UIDrawList, SpritesTurnedElementsAndTexts) {
    TestEnv env;
    env.loadSceneJson(kScene);
    // A name of its own, so earlier tests' warnings do not count.
    env.find("Hud/Odd")->getComponent<engine::Image>()->sprite = "unicorn-in-this-test";
    engine::Log::clear();
    const auto quads = engine::buildUIQuads(engine::Font::defaultFont());

    // The wheel's sprite, turned a quarter about its pivot: 200 wide, 100 tall becomes 100 wide, 200 tall.
    const auto wheel = withColor(quads, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1});
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(wheel[0]->texture, engine::UITextureKind::Sprite);
    EXPECT_EQ(wheel[0]->sprite, "wheel");
    const engine::Rect r = screenRectOf(env, "Hud/Wheel"), turned = boundsOf(*wheel[0]);
    EXPECT_NEAR(turned.width, r.height, 0.01f);
    EXPECT_NEAR(turned.height, r.width, 0.01f);
    EXPECT_NEAR(turned.x + turned.width / 2, r.x + r.width / 2, 0.01f);
    // Counter-clockwise: the picture's bottom-left corner ends up at the bottom-right.
    EXPECT_GT(wheel[0]->corners[0].x, r.x + r.width / 2);
    EXPECT_LT(wheel[0]->corners[0].y, r.y + r.height / 2);

    // A sprite nobody makes is drawn as its plain colour, with one line in the log.
    const auto odd = withColor(quads, {0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1});
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0]->texture, engine::UITextureKind::White);
    engine::buildUIQuads(nullptr);
    const auto log = engine::Log::take();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("unicorn-in-this-test") != l.npos; }),
              1);

    // The label's glyphs, in its colour, inside its rectangle, against its left side.
    const auto glyphs = withColor(quads, {0xfa / 255.0f, 0xfa / 255.0f, 0xfa / 255.0f, 1});
    ASSERT_EQ(glyphs.size(), std::string("Task1of3").size());
    const engine::Rect label = screenRectOf(env, "Hud/Label");
    for (const auto* g : glyphs) {
        EXPECT_EQ(g->texture, engine::UITextureKind::Font);
        const engine::Rect b = boundsOf(*g);
        // (a glyph's side bearing may reach a pixel past the edge)
        EXPECT_GE(b.x, label.x - 1);
        EXPECT_LE(b.x + b.width, label.x + label.width);
        EXPECT_GE(b.y, label.y);
        EXPECT_LE(b.y + b.height, label.y + label.height);
    }
    EXPECT_LT(boundsOf(*glyphs[0]).x, label.x + 10);
    // Without a font the texts are left out and the rest is drawn as before.
    EXPECT_EQ(engine::buildUIQuads(nullptr).size(), quads.size() - glyphs.size());
}

TEST(UIDrawList, ImmediateLabelsDrawOverEverythingFromTheTopLeft) {
    TestEnv env;
    env.loadSceneJson(kScene);
    engine::GuiStyle style;
    style.fontSize = 20;
    style.textColor = {0, 0, 0, 1};
    engine::ImmediateGui::label({10, 10, 300, 40}, "16.7 ms", style);
    const auto quads = engine::buildUIQuads(engine::Font::defaultFont());
    ASSERT_FALSE(quads.empty());
    const engine::UIQuad& lastQuad = quads.back();
    EXPECT_EQ(lastQuad.texture, engine::UITextureKind::Font);
    EXPECT_TRUE(sameColor(lastQuad.color, style.textColor));
    // 10 pixels below the top of the 1080-pixel screen, within 40 pixels.
    const engine::Rect b = boundsOf(lastQuad);
    EXPECT_LE(b.y + b.height, 1080 - 10 + 0.5f);
    EXPECT_GE(b.y, 1080 - 50 - 0.5f);
}
