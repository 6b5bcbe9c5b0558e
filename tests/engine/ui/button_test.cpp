#include <gtest/gtest.h>

#include "engine/ui/animator.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TestEnv;

namespace {
// Records each drag step it is told of. The event holds a pointer to it, so it must be removed
// before it goes out of scope.
struct DragLog {
    std::vector<glm::vec2> deltas;
    void on(glm::vec2, glm::vec2 d) { deltas.push_back(d); }
};
}  // namespace

TEST(Button, PressedLookShrinksWhileHeldAndAReleaseNearTheEdgeStillClicks) {
    TestEnv env;
    // The click starts a clip on the button's own object, which the test can see.
    env.loadSceneJson(R"({"name": "t", "objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Btn", "components": [
          {"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image"},
          {"type": "AnimationPlayer", "length": 100},
          {"type": "Button", "pressedScale": 0.8,
           "onClick": [{"target": "Canvas/Btn", "component": "AnimationPlayer", "op": "Play"}]}]}]}]})");
    engine::GameObject* btn = env.find("Canvas/Btn");
    auto* b = btn->getComponent<engine::Button>();
    auto* clicked = btn->getComponent<engine::AnimationPlayer>();
    engine::UIEventSystem::reset();

    // Near the corner: inside the full-size button, outside the shrunk one.
    const glm::vec2 corner{960 + 95, 540 + 95};
    engine::UIEventSystem::pointerDown(0, corner);
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(btn->transform().localScale(), glm::vec3(0.8f));
    EXPECT_FALSE(clicked->isPlaying());
    engine::UIEventSystem::pointerUp(0, corner);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(btn->transform().localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(clicked->isPlaying());

    // Deactivated while held: the look comes back and the release calls nothing.
    clicked->stop();
    engine::UIEventSystem::pointerDown(1, {960, 540});
    btn->setActive(false);
    EXPECT_EQ(btn->transform().localScale(), glm::vec3(1.0f));
    EXPECT_FALSE(b->isPressed());
    // Active again before the release, so a missing click shows that the press was forgotten, not
    // that the button was hidden.
    btn->setActive(true);
    engine::UIEventSystem::pointerUp(1, {960, 540});
    EXPECT_FALSE(clicked->isPlaying());

    // Released off the button: no click.
    engine::UIEventSystem::pointerDown(2, {960, 540});
    // 240 pixels right of the centre, well past the button's half width of 100.
    engine::UIEventSystem::pointerUp(2, {1200, 540});
    EXPECT_FALSE(clicked->isPlaying());
}

// Lit (a key does what the button does), it takes the pressed look, its scale and its pressed colour, and
// calls nothing; a finger's press and release on a lit button leave it lit; hidden, it forgets both.
TEST(Button, LitItLooksPressedAndCallsNothing) {
    TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Btn", "components": [
          {"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image", "color": "#808080ff"},
          {"type": "AnimationPlayer", "length": 100},
          {"type": "Button", "pressedScale": 0.8, "pressedColor": "#ffcc00ff",
           "onPress": [{"target": "Canvas/Btn", "component": "AnimationPlayer", "op": "Play"}]}]}]}]})");
    engine::GameObject* btn = env.find("Canvas/Btn");
    auto* b = btn->getComponent<engine::Button>();
    auto* image = btn->getComponent<engine::Image>();
    auto* called = btn->getComponent<engine::AnimationPlayer>();
    const engine::Color grey = image->color, lit{1.0f, 0.8f, 0.0f, 1.0f};
    engine::UIEventSystem::reset();

    b->setLit(true);
    EXPECT_TRUE(b->looksPressed());
    EXPECT_EQ(btn->transform().localScale(), glm::vec3(0.8f));
    EXPECT_EQ(image->color, lit);
    EXPECT_FALSE(called->isPlaying());
    engine::UIEventSystem::pointerDown(0, {960, 540});
    EXPECT_TRUE(called->isPlaying()) << "a finger still presses it";
    engine::UIEventSystem::pointerUp(0, {960, 540});
    EXPECT_EQ(btn->transform().localScale(), glm::vec3(0.8f)) << "still lit";
    EXPECT_EQ(image->color, lit);
    b->setLit(false);
    EXPECT_FALSE(b->looksPressed());
    EXPECT_EQ(btn->transform().localScale(), glm::vec3(1.0f));
    EXPECT_EQ(image->color, grey);

    // A finger alone gives the same look.
    engine::UIEventSystem::pointerDown(1, {960, 540});
    EXPECT_EQ(image->color, lit);
    engine::UIEventSystem::pointerUp(1, {960, 540});
    EXPECT_EQ(image->color, grey);

    b->setLit(true);
    btn->setActive(false);
    EXPECT_FALSE(b->isLit());
    EXPECT_EQ(image->color, grey);
    EXPECT_EQ(btn->transform().localScale(), glm::vec3(1.0f));
}

TEST(UIEventSystem, DragsThatStartOffTheUiGoToTheWorld) {
    TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Backdrop", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
           "sizeDelta": [400, 0]},
          {"type": "Image"}]}]}]})");
    engine::UIEventSystem::reset();
    DragLog log;
    engine::UIEventSystem::screenDrag().add<&DragLog::on>(&log);
    engine::UIEventSystem::pointerDown(0, {1000, 500});
    // Each delta is measured from the previous position, not from the press: (30, -20) here, then
    // (10, 0).
    engine::UIEventSystem::pointerDrag(0, {1030, 480});
    engine::UIEventSystem::pointerDrag(0, {1040, 480});
    engine::UIEventSystem::pointerUp(0, {1040, 480});
    // A drag that starts on the backdrop stays with the UI.
    engine::UIEventSystem::pointerDown(0, {100, 500});
    // The backdrop covers x from 0 to 400, so this press and drag lie on it.
    engine::UIEventSystem::pointerDrag(0, {150, 500});
    engine::UIEventSystem::pointerUp(0, {150, 500});
    // Removed ahead of the checks: a failed ASSERT returns at once and would leave the event
    // pointing at a destroyed log.
    engine::UIEventSystem::screenDrag().remove<&DragLog::on>(&log);
    ASSERT_EQ(log.deltas.size(), 2u);
    EXPECT_EQ(log.deltas[0], glm::vec2(30, -20));
    EXPECT_EQ(log.deltas[1], glm::vec2(10, 0));
}
