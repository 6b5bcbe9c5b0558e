/*
 * Follows an in-app review from the request to the end of the launch, both headless and with a
 * prompt for the player. A shared flag reports whether the launch finished, and the log and the
 * service's counters show how far each attempt got. The answer to a request arrives while a frame
 * runs, so each test advances the engine before it looks at the result.
 */
#include "engine/sdk/local_review.hpp"

#include <gtest/gtest.h>

#include "engine/core/application.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/test_env.hpp"

using namespace engine::sdk;
using testing_support::TestEnv;

namespace {
// Requests a flow and launches it when granted, as the game does; returns whether the launch finished.
std::shared_ptr<bool> requestAndLaunch(InAppReview& service) {
    // The flag is shared because the continuations can run after this function has returned.
    auto done = std::make_shared<bool>(false);
    auto client = service.createClient();
    // The lambda keeps the client alive until the request is answered, since the launch needs it.
    client->requestReviewFlow().continueWith([client, done](const ReviewFlowResult& r) {
        // A refused request leaves the flag false and never reaches the launch.
        if (!r.ok) return;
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
    // One frame has to be enough for both steps: the request is answered, and the headless launch
    // then finishes at once.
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
    // Each round has one cause of failure: first the store refuses while the network is up, then
    // the network is down while the store would agree.
    for (bool offline : {false, true}) {
        r.setFailRequests(!offline);
        engine::Application::setNetworkOverride(!offline);
        auto done = requestAndLaunch(r);
        env.frames(2);
        EXPECT_FALSE(*done);
    }
    // Failed requests count as requests too, while the launch counter stays at zero.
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
    // Remembered so that the service installed before can be put back at the end.
    InAppReview* installed = InAppReview::current();
    InAppReview::use(&windowed);
    auto done = requestAndLaunch(windowed);
    env.frames(2);
    ASSERT_TRUE(windowed.promptVisible());
    // The prompt is open, and the launch stays unfinished for as long as the player has not
    // answered.
    EXPECT_FALSE(*done);
    // The prompt is looked up in the persistent scene, not in the active one.
    engine::GameObject* notNow = env.engine().persistentScene().find("ReviewPrompt/Dim/Box/NotNow");
    ASSERT_TRUE(notNow);
    const glm::vec2 p = notNow->getComponent<engine::RectTransform>()->screenRect().center();
    engine::UIEventSystem::pointerDown(0, p);
    engine::UIEventSystem::pointerUp(0, p);
    EXPECT_FALSE(windowed.promptVisible());
    // Dismissing also counts as finished, and the flag is set during the release itself, without
    // another frame.
    EXPECT_TRUE(*done);
    // Has to happen before the windowed service, a local object, is destroyed.
    InAppReview::use(installed);
}
