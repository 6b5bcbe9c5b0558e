/*
 * Checks how the review manager comes into being and how its calls show up in the request and
 * launch counts of the local review service. The first call to instance() creates the object and
 * later calls return the same one, across scene loads too.
 */
#include "game/services/in_app_review_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/sdk/local_review.hpp"
#include "tests/support/test_env.hpp"

using engine::sdk::LocalReview;
using testing_support::TestEnv;
using Lines = std::vector<std::string>;

TEST(InAppReviewManager, IsMadeFromItsPrefabOnFirstUseAndKeptForTheRun) {
    TestEnv env;
    env.loadScene(1);
    InAppReviewManager* r = InAppReviewManager::instance();
    ASSERT_TRUE(r);
    EXPECT_EQ(engine::Log::take(), Lines{"instance created********"});
    EXPECT_EQ(InAppReviewManager::instance(), r);
    EXPECT_TRUE(engine::Log::take().empty());
    // Living in the persistent scene is what lets the object outlast the loadScene call below.
    EXPECT_EQ(r->gameObject().scene(), &env.engine().persistentScene());
    env.loadScene(2);
    EXPECT_EQ(InAppReviewManager::instance(), r);
    // A copy brought in later removes itself.
    const size_t roots = env.engine().activeScene().rootCount();
    // The copy goes into the active scene, so an unchanged root count one frame later shows that
    // it is gone.
    env.files().instantiate("InAppReviewManager", env.engine().activeScene());
    env.frames(1);
    EXPECT_EQ(InAppReviewManager::instance(), r);
    EXPECT_EQ(env.engine().activeScene().rootCount(), roots);
}

TEST(InAppReviewManager, ReviewRequestsAreMadeOnlyWhenEnabled) {
    for (bool enabled : {true, false}) {
        TestEnv env;
        InAppReviewManager* r = InAppReviewManager::instance();
        ASSERT_TRUE(r);  // made even when it will make no request
        // The flag is set after creation and still takes effect, so it must be read when a review
        // is asked for.
        r->isEnable = enabled;
        engine::Log::take();
        r->InAppReview();
        env.frames(1);
        EXPECT_EQ(LocalReview::active()->requests(), enabled ? 1 : 0);
        EXPECT_EQ(LocalReview::active()->launches(), enabled ? 1 : 0);
        EXPECT_EQ(engine::Log::take(),
                  enabled ? (Lines{"in-app review: review flow requested",
                                   "in-app review: prompt answered at once (no player to ask)"})
                          : Lines{});
    }
}

TEST(InAppReviewManager, AFailedRequestIsIgnored) {
    TestEnv env;
    // The failed request still counts as made, but no launch follows it: 1 and 0.
    LocalReview::active()->setFailRequests(true);
    InAppReviewManager::instance()->InAppReview();
    env.frames(3);
    EXPECT_EQ(LocalReview::active()->requests(), 1);
    EXPECT_EQ(LocalReview::active()->launches(), 0);
}
