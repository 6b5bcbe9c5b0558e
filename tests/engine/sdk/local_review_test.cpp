/*
 * Checks LocalReview's request-then-launch flow and the prompt it shows when there is a player to
 * ask. The tests go through requestAndLaunch(), which chains the two steps and returns a flag that
 * turns true when the launch finishes. They then run frames, tap the prompt's buttons through the
 * event system, and read the flag, the counters and the log. Tests with a windowed service install
 * it for their duration and restore the earlier one before it goes out of scope.
 */
#include "engine/sdk/local_review.hpp"

#include <gtest/gtest.h>

#include "engine/core/application.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/test_env.hpp"

using namespace engine::sdk;
using testing_support::TestEnv;

namespace {
// Requests a flow and launches it when granted, as the game does; returns whether the launch finished.
std::shared_ptr<bool> requestAndLaunch(InAppReview& service) {
    // The flag is shared because the continuations run after this function has returned, when a
    // plain local would be gone.
    auto done = std::make_shared<bool>(false);
    auto client = service.createClient();
    // Capturing client by value keeps the handle in the continuation, which still needs it to
    // launch in a later frame.
    client->requestReviewFlow().continueWith([client, done](const ReviewFlowResult& r) {
        if (!r.ok) return;
        // The launch's own result is ignored: done means the flow ended, whichever answer was
        // given.
        client->launchReviewFlow(r.info).continueWith([done](const bool&) { *done = true; });
    });
    return done;
}
}  // namespace

TEST(LocalReview, HeadlessRequestIsAnsweredInTheNextFrameWithoutAPrompt) {
    TestEnv env;
    LocalReview& r = *LocalReview::active();
    auto done = requestAndLaunch(r);
    EXPECT_FALSE(*done);
    // A single frame covers both steps: the request is answered and the launch finishes with it,
    // because nobody has to be waited for.
    env.frames(1);
    EXPECT_TRUE(*done);
    EXPECT_EQ(r.requests(), 1);
    EXPECT_EQ(r.launches(), 1);
    EXPECT_FALSE(r.promptVisible());
    EXPECT_EQ(engine::Log::take(),
              (std::vector<std::string>{"in-app review: review flow requested",
                                        "in-app review: prompt answered at once (no player to ask)"}));
}

TEST(LocalReview, AFailedRequestLaunchesNothing) {
    TestEnv env;
    LocalReview& r = *LocalReview::active();
    for (bool offline : {false, true}) {
        // Each pass has one cause of failure. The first refuses requests with the network on, the
        // second accepts them with the network off, so the two log messages cannot be mixed up.
        r.setFailRequests(!offline);
        engine::Application::setNetworkOverride(!offline);
        auto done = requestAndLaunch(r);
        // Two frames, one more than a granted headless flow needs, so a launch that did happen
        // would be seen.
        env.frames(2);
        EXPECT_FALSE(*done);
    }
    // Refused requests count too, while launches stays at zero.
    EXPECT_EQ(r.requests(), 2);
    EXPECT_EQ(r.launches(), 0);
    EXPECT_EQ(engine::Log::take(), (std::vector<std::string>{
                                       "in-app review: review flow requested",
                                       "in-app review: request failed: the store refused the request",
                                       "in-app review: review flow requested",
                                       "in-app review: request failed: no network",
                                   }));
}

TEST(LocalReview, InAWindowThePlayerDismissesThePrompt) {
    TestEnv env;
    LocalReview windowed(false);
    // Remembered so that the last line can put it back; windowed is a local and must not stay
    // installed after the test.
    InAppReview* installed = InAppReview::current();
    InAppReview::use(&windowed);
    auto done = requestAndLaunch(windowed);
    env.frames(2);
    ASSERT_TRUE(windowed.promptVisible());
    // The launch stays pending for as long as the prompt is up, which is how the caller knows that
    // the player has not answered.
    EXPECT_FALSE(*done);
    engine::GameObject* notNow = env.engine().persistentScene().find("ReviewPrompt/Dim/Box/NotNow");
    ASSERT_TRUE(notNow);
    const glm::vec2 p = notNow->getComponent<engine::RectTransform>()->screenRect().center();
    engine::UIEventSystem::pointerDown(0, p);
    engine::UIEventSystem::pointerUp(0, p);
    EXPECT_FALSE(windowed.promptVisible());
    // No frame runs between the release and these checks, so the tap itself closes the prompt and
    // completes the launch.
    EXPECT_TRUE(*done);
    InAppReview::use(installed);
}

// The prompt is the store's sheet over the whole game: while it asks, the game's controls take nothing. Its
// two answers are two buttons a finger tells apart: apart, each big enough to hit, each taking its own tap.
TEST(LocalReview, ThePromptCoversTheGameAndItsAnswersAreTwoSeparateButtons) {
    TestEnv env;
    engine::Canvas::setScreenSize({1280, 720});
    LocalReview windowed(false);
    InAppReview* installed = InAppReview::current();
    InAppReview::use(&windowed);
    // Both answers go through the same service object, so the second pass also proves that the
    // prompt can come back after it was answered.
    for (const bool rate : {true, false}) {
        SCOPED_TRACE(rate ? "rate" : "not now");
        engine::Input::setKey(engine::KeyCode::W, true);
        auto done = requestAndLaunch(windowed);
        env.frames(2);
        ASSERT_TRUE(windowed.promptVisible());
        // W has been down since before the request, so a reading of zero comes from the prompt
        // covering the game.
        EXPECT_EQ(engine::Input::getAxis("Vertical"), 0.0f);

        auto rectOf = [&](const char* path) {
            engine::GameObject* o = env.engine().persistentScene().find(path);
            return o ? o->getComponent<engine::RectTransform>()->screenRect() : engine::Rect{};
        };
        const engine::Rect a = rectOf("ReviewPrompt/Dim/Box/Rate"), b = rectOf("ReviewPrompt/Dim/Box/NotNow"),
                           box = rectOf("ReviewPrompt/Dim/Box");
        for (const engine::Rect& r : {a, b}) {
            EXPECT_GE(r.height, 44.0f) << "a finger's height";
            EXPECT_GE(r.width, 110.0f);
            EXPECT_TRUE(r.x >= box.x && r.x + r.width <= box.x + box.width && r.y >= box.y) << "inside the box";
        }
        // Measured from Rate's right edge to the left edge of Not now, so it fixes their order as
        // well. A Rate button from 400 to 510 would need Not now to start at 526 or later.
        EXPECT_GE(b.x - (a.x + a.width), 16.0f) << "a clear gap between Rate and Not now";
        const engine::GameObject* rateBtn = env.engine().persistentScene().find("ReviewPrompt/Dim/Box/Rate");
        const engine::GameObject* notNowBtn = env.engine().persistentScene().find("ReviewPrompt/Dim/Box/NotNow");
        EXPECT_NE(rateBtn->getComponent<engine::Image>()->color, notNowBtn->getComponent<engine::Image>()->color)
            << "each its own colour";
        // The hit must be the button object itself, so a label or panel that caught the touch at
        // its centre would fail here.
        EXPECT_EQ(engine::UIEventSystem::hit(a.center()), rateBtn);
        EXPECT_EQ(engine::UIEventSystem::hit(b.center()), notNowBtn);

        const glm::vec2 p = (rate ? a : b).center();
        engine::UIEventSystem::pointerDown(0, p);
        engine::UIEventSystem::pointerUp(0, p);
        EXPECT_FALSE(windowed.promptVisible());
        EXPECT_TRUE(*done);
        // Compares the last line alone, as the request has logged before it in the same pass.
        EXPECT_EQ(engine::Log::take().back(),
                  rate ? "in-app review: prompt answered (rated)" : "in-app review: prompt answered (not now)");
        // W is still held and no frame has run since the release, so the controls must return
        // together with the answer.
        EXPECT_EQ(engine::Input::getAxis("Vertical"), 1.0f) << "the game's controls are back";
        // Released so that the next pass presses W afresh before its own prompt opens.
        engine::Input::setKey(engine::KeyCode::W, false);
    }
    InAppReview::use(installed);
}
