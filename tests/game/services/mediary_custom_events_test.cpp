/*
 * Checks how the ad event handler reacts to the ad network: which line it logs, when it loads a
 * unit again and how it passes a reward on. Most tests build a scene whose network loads nothing
 * by itself, ask for loads through the ads manager or raise network events directly, then advance
 * frames and compare load counts, retry counters and log lines. Failed loads are retried after a
 * growing wait, while closed ads and failed displays reload at once. Interstitial and rewarded ads
 * each have their own retry counter.
 */
#include "game/services/mediary_custom_events.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "game/services/ads_manager.hpp"
#include "game/services/test_ads.hpp"
#include "tests/game/services/ads_fixture.hpp"

using namespace ads_fixture;
using engine::sdk::AdFormat;
using engine::sdk::AdLoadOutcome;
using engine::sdk::MediaryErrorCode;
using testing_support::TestEnv;
using Lines = std::vector<std::string>;

namespace {
// The ads manager alone, with its log on and an ad network that never finishes starting (no key), so
// that nothing loads unless a test asks; loads answer in the next frame.
json quietAds(bool debugLog = true, json network = json::object()) {
    json scene = startupScene();
    // Without this object its start-up lines stay out of the log that the tests compare.
    removeObject(scene, "BeaconManager");
    json& ads = component(scene, "Adsmanager", "AdsManager");
    ads["debugLogEnable"] = debugLog;
    ads["mediary_SDK_key"] = "";
    json& net = component(scene, "Adsmanager", "MediaryTestSettings")["network"];
    net["loadDelay"] = 0.0;
    // A rewarded video lasts one second, so a test that advances 1.1 seconds sees it through to
    // its reward.
    net["rewardedVideoLength"] = 1.0;
    // Merged last, so the caller's values win over the defaults set just above.
    net.update(network);
    return scene;
}

// Holds the environment together with pointers into its scene. The pointers are plain and owned by
// the scene, so they must not be used after this object is gone.
struct Quiet {
    TestEnv env;
    AdsManager* ads = nullptr;
    MediaryCustomEvents* events = nullptr;
    explicit Quiet(bool debugLog = true) {
        env.loadSceneJson(quietAds(debugLog).dump());
        env.frames(1);
        ads = AdsManager::existing();
        events = ads->gameObject().getComponent<MediaryCustomEvents>();
        // Drops what start-up logged, so each test begins with an empty log.
        engine::Log::take();
    }
    int loads(AdFormat f, const std::string& unit) {
        // A unit for which the network returns nothing counts as zero loads, so callers can ask
        // about units that were never requested.
        const auto* u = network().unit(f, unit);
        return u ? u->loads : 0;
    }
};

// Real seconds between the loads of a unit while the network keeps failing them, counted from a load
// asked for just now.
std::vector<double> retryGaps(Quiet& q, AdFormat f, const std::string& unit, int failures) {
    // The first entry is the start of the measurement, not a retry, so seven gaps need eight
    // entries.
    std::vector<double> at{engine::Time::realtimeSinceStartup()};
    // The load asked for before the call is already in this count, so only the retries after it
    // are timed.
    int seen = q.loads(f, unit);
    while (static_cast<int>(at.size()) < failures + 1) {
        q.env.frames(1);
        if (q.loads(f, unit) > seen) {
            seen = q.loads(f, unit);
            at.push_back(engine::Time::realtimeSinceStartup());
        }
        // Ends the loop if the retries stop coming; the caller then gets too few gaps and its size
        // check fails instead of the test hanging. Seven retries need about 2+4+8+16+32+64+64 =
        // 190 seconds, well below the limit. The limit applies to time since startup, not to time
        // since this call.
        if (engine::Time::realtimeSinceStartup() > 400) break;
    }
    std::vector<double> gaps;
    for (size_t i = 1; i < at.size(); ++i)
        gaps.push_back(at[i] - at[i - 1]);
    return gaps;
}
}  // namespace

TEST(MediaryCustomEvents, InterstitialRetriesBackOffAndAnySuccessResetsThem) {
    Quiet q;
    network().setLoadOutcome(AdFormat::Interstitial, AdLoadOutcome::Fail, MediaryErrorCode::NoNetwork);
    q.ads->Request_Interstitial("i0");
    const std::vector<double> gaps = retryGaps(q, AdFormat::Interstitial, "i0", 7);
    // The wait doubles with each failure and is capped at 64, so the seventh is 64 and not 128.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    ASSERT_EQ(gaps.size(), 7u);
    // Each gap is the wait plus the frame the failure takes to come back.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(gaps[i], expected[i], 0.05) << "retry " << i + 1;
    // Eight loads have been made by now, the first and seven retries, but the answer to the eighth
    // is due in the next frame. So the counter and the log both stand at seven failures.
    EXPECT_EQ(q.events->interstitialRetryAttempt, 7);
    EXPECT_EQ(countOf(engine::Log::take(), "Interstitial failed to load with error code: NoNetwork"), 7);

    // A success on another unit brings the next wait back to two seconds.
    network().setLoadOutcome(AdFormat::Interstitial, AdLoadOutcome::Fill);
    q.ads->Request_Interstitial("i1");
    q.env.frames(2);
    // The counter is shared by all interstitial units, which is why a fill of i1 clears the
    // failures of i0.
    EXPECT_EQ(q.events->interstitialRetryAttempt, 0);
    network().setLoadOutcome(AdFormat::Interstitial, AdLoadOutcome::Fail);
    // No new load is asked for here. The first gap belongs to the retry of i0 that was already
    // waiting when the counter was reset, and the reset does not shorten it. The failure of that
    // retry is the first one counted from zero, so only the second gap must be two seconds.
    const std::vector<double> after = retryGaps(q, AdFormat::Interstitial, "i0", 2);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NEAR(after[1], 2.0, 0.05);
}

TEST(MediaryCustomEvents, ALoadFailureRetriesTheUnitThatFailed) {
    Quiet q;
    network().setLoadOutcome(AdFormat::Interstitial, AdLoadOutcome::NoFill);
    q.ads->Request_Interstitial("i2");
    // Long enough for the first wait of two seconds and the frames around it, but not for the next
    // wait of four, so exactly one retry happens.
    q.env.seconds(2.1);
    EXPECT_EQ(q.loads(AdFormat::Interstitial, "i2"), 2);
    // The retry must use the unit named in the failure and not fall back to another one.
    EXPECT_EQ(q.loads(AdFormat::Interstitial, "i0"), 0);
    EXPECT_EQ(engine::Log::take(), (Lines{"Request Mediary Interstitial At Adsmanager ",
                                          "Interstitial failed to load with error code: NoFill",
                                          "Request Mediary Interstitial At Adsmanager ",
                                          "Interstitial failed to load with error code: NoFill"}));
}

TEST(MediaryCustomEvents, CloseAndDisplayFailureReloadAtOnceAndLeaveTheCountersAlone) {
    Quiet q;
    const std::string rewarded = q.ads->mediary_RewardedVideo_Id;
    q.ads->Request_Interstitial("i0");
    q.ads->RequestRewardedVideo();
    // Both loads fill in this frame, leaving one load per unit as the base for the counts below.
    q.env.frames(1);
    auto settings = network().settings();
    settings.loadDelay = 0.5f;  // so that a reload can be told from its result
    network().configure(settings);
    // Values other than zero make it visible whether an event leaves the counters alone or resets
    // them.
    q.events->interstitialRetryAttempt = 3;
    q.events->rewardedRetryAttempt = 2;

    // Makes the next display of each format fail, although both ads are loaded.
    network().failNextDisplay(AdFormat::Interstitial);
    network().failNextDisplay(AdFormat::Rewarded);
    network().showInterstitial("i0");
    q.ads->ShowRewardedVideo();
    q.env.frames(1);  // the failures arrive and reload at once
    EXPECT_EQ(q.loads(AdFormat::Interstitial, "i0"), 2);
    EXPECT_EQ(q.loads(AdFormat::Rewarded, rewarded), 2);
    EXPECT_EQ(q.events->interstitialRetryAttempt, 3);
    EXPECT_EQ(q.events->rewardedRetryAttempt, 2);
    // Longer than the load delay of 0.5 seconds, so both reloads have finished.
    q.env.seconds(0.6);
    EXPECT_EQ(q.events->interstitialRetryAttempt, 0);  // the reloads' successes reset them
    EXPECT_EQ(q.events->rewardedRetryAttempt, 0);

    network().showInterstitial("i0");
    network().closeFullscreenAd();
    q.env.frames(1);
    // Third load: the request, the reload after the failed display and the reload after closing.
    EXPECT_EQ(q.loads(AdFormat::Interstitial, "i0"), 3);
    q.env.seconds(0.6);
    q.ads->ShowRewardedVideo();
    network().closeFullscreenAd();
    q.env.frames(1);
    EXPECT_EQ(q.loads(AdFormat::Rewarded, rewarded), 3);
    const Lines lines = engine::Log::take();
    // Counts single lines instead of comparing the whole log, as load and display lines of both
    // formats are mixed in it.
    EXPECT_EQ(countOf(lines, "Mediary Interstitial failed to Display "), 1);
    EXPECT_EQ(countOf(lines, "Mediary Interstitial hidden "), 1);
    EXPECT_EQ(countOf(lines, "Mediary Rewarded Ad failed to display : " + rewarded), 1);
    EXPECT_EQ(countOf(lines, "Mediary Rewarded Ad hidden : " + rewarded), 1);
}

TEST(MediaryCustomEvents, RewardedRetryWaitsInGameTime) {
    Quiet q;
    const std::string unit = q.ads->mediary_RewardedVideo_Id;
    network().setLoadOutcome(AdFormat::Rewarded, AdLoadOutcome::Fail);
    // Stops game time. The failure still arrives and raises the counter to 1, but the wait before
    // the retry does not advance, so 30 seconds pass without a second load.
    engine::Time::setTimeScale(0);
    q.ads->RequestRewardedVideo();
    q.env.seconds(30);
    EXPECT_EQ(q.loads(AdFormat::Rewarded, unit), 1);
    EXPECT_EQ(q.events->rewardedRetryAttempt, 1);
    engine::Time::setTimeScale(1);
    // Together with the 0.2 seconds below this brackets the two-second wait: no retry at 1.9
    // seconds, one by 2.1.
    q.env.seconds(1.9);
    EXPECT_EQ(q.loads(AdFormat::Rewarded, unit), 1);
    q.env.seconds(0.2);
    EXPECT_EQ(q.loads(AdFormat::Rewarded, unit), 2);
    // Back-off as for interstitials, and a success resets it.
    q.env.seconds(4.1);
    EXPECT_EQ(q.loads(AdFormat::Rewarded, unit), 3);
    EXPECT_EQ(q.events->rewardedRetryAttempt, 3);
    // Changed while the eight-second wait is running, so the load at its end is the first to fill.
    network().setLoadOutcome(AdFormat::Rewarded, AdLoadOutcome::Fill);
    q.env.seconds(8.1);
    EXPECT_EQ(q.events->rewardedRetryAttempt, 0);
    EXPECT_TRUE(q.ads->CheckRewardedVideoIsAvailable());
}

// One way for a reward to arrive: with or without a listening panel, with or without a placement,
// and with the manager's log on or off.
struct RewardCase {
    const char* name;
    // Also decides whether anyone listens, since the panel is subscribed only when its object is
    // active.
    bool panelActive;
    bool withPlacement;
    bool debugLog;
    // The lines left after the test has removed those about showing and payment.
    Lines expected;
};
// Names the case in test listings.
inline void PrintTo(const RewardCase& c, std::ostream* os) {
    *os << c.name;
}

class RewardHandOver : public ::testing::TestWithParam<RewardCase> {};

TEST_P(RewardHandOver, ReachesTheListenerOrIsLoggedAndDropped) {
    const RewardCase& c = GetParam();
    TestEnv env;
    json scene = quietAds(c.debugLog);
    // The panel is added to the scene data before loading, so an inactive one has never been
    // active. In the braces the innermost pair becomes an object and the pair around it the array
    // of components.
    scene["objects"].push_back(
        {{"name", "TestPanel"}, {"active", c.panelActive}, {"components", {{{"type", "TestAds"}}}}});
    env.loadSceneJson(scene.dump());
    env.frames(1);
    // The panel is found even when inactive, and its methods are called directly, so the case
    // without a listener can still show an ad.
    auto* panel = env.find("TestPanel")->getComponent<TestAds>();
    AdsManager::existing()->RequestRewardedVideo();
    env.frames(1);
    engine::Log::take();
    if (c.withPlacement)
        panel->showrewardedVideoWithparameter();
    else
        panel->showrewardedVideo();
    ASSERT_TRUE(network().fullscreen());
    // Without a parameter the placement is absent altogether and not an empty string; in the log
    // both would look the same.
    EXPECT_EQ(network().fullscreen()->placement.has_value(), c.withPlacement);
    env.seconds(1.1);  // watched to the end
    Lines lines = engine::Log::take();
    // Takes out the display, payment and show lines by prefix or exact text, so what remains is
    // the hand-over of the reward in order.
    std::erase_if(lines, [](const std::string& l) {
        return l.rfind("Mediary Rewarded Ad is displayed", 0) == 0 ||
               l.rfind("Mediary Rewarded Ad paid", 0) == 0 || l == "ShowMediary Rewarded Video At Adsmanager";
    });
    EXPECT_EQ(lines, c.expected);
    EXPECT_EQ(AdsManager::RewardedVideoComplete.hasListeners(), c.panelActive);
}

// With a listener and the log on, three lines appear in order: the handler receives the reward,
// the manager calls its event, the panel grants it. With no listener the sequence stops after the
// first line, because the second is written only when there is someone to call.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewardHandOver,
    ::testing::Values(
        RewardCase{
            "ToThePanel",
            true,
            true,
            true,
            {"Mediary Rewarded Ad reward recieved : delvecraft-rewarded with placement : giftbox",
             "Mediary Rewarded Video Ad complete event called", "Reward granted with parameter : giftbox"}},
        RewardCase{"NoPlacement",
                   true,
                   false,
                   true,
                   {"Mediary Rewarded Ad reward recieved : delvecraft-rewarded with placement : ",
                    "Mediary Rewarded Video Ad complete event called", "Reward granted with parameter : "}},
        RewardCase{"NobodyListens",
                   false,
                   true,
                   true,
                   {"Mediary Rewarded Ad reward recieved : delvecraft-rewarded with placement : giftbox"}},
        // The panel writes its line whatever the ads manager's switch says.
        RewardCase{"QuietManager", true, true, false, {"Reward granted with parameter : giftbox"}}),
    [](const auto& info) { return info.param.name; });

namespace {
// The format stays Interstitial even when this goes out with banner or rewarded events, as the
// expected lines use the unit and the placement but not the format.
engine::sdk::MediaryAdInfo adInfo() {
    return {"u1", AdFormat::Interstitial, std::string("menu"), "test", 0.0};
}
// The code and the message differ so that the expected lines show which one a handler prints:
// interstitial failures print NetworkTimeout, banner failures print "took too long".
engine::sdk::MediaryErrorInfo adError() {
    return {MediaryErrorCode::NetworkTimeout, "took too long"};
}

struct HandlerCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; the
    // network is passed in because each environment is set up after the table.
    void (*raise)(engine::sdk::Mediary&);
    Lines expected;  // with the ads manager's log on
};
// Names the case in test listings.
inline void PrintTo(const HandlerCase& c, std::ostream* os) {
    *os << c.name;
}

class Handlers : public ::testing::TestWithParam<HandlerCase> {};
}  // namespace

// Raises one network event with no ad behind it, so the handler is tested alone. No frame runs
// before the log is taken, so an immediate reload shows its request line but not its result, and a
// delayed retry shows nothing.
TEST_P(Handlers, WriteTheirLineAndReloadWhereTheyShould) {
    const HandlerCase& c = GetParam();
    for (bool debugLog : {true, false}) {
        // A new scene for each setting, so a reload started in the first pass cannot leak into the
        // second.
        Quiet q(debugLog);
        c.raise(network());
        EXPECT_EQ(engine::Log::take(), debugLog ? c.expected : Lines{}) << (debugLog ? "log on" : "log off");
    }
}

// A second line in a row marks an immediate reload: display failures and closing have one, load
// failures do not because their retry waits. The MRec handlers write the same text as the banner
// ones, so those rows expect equal lines.
INSTANTIATE_TEST_SUITE_P(
    All, Handlers,
    ::testing::Values(
        HandlerCase{"BannerLoaded",
                    [](engine::sdk::Mediary& m) { m.onBannerLoaded.raise("u1", adInfo()); },
                    {"Mediary Banner Loaded : u1"}},
        HandlerCase{"BannerFailed",
                    [](engine::sdk::Mediary& m) { m.onBannerLoadFailed.raise("u1", adError()); },
                    {"Mediary Banner Loaded Failed : took too long"}},
        HandlerCase{"MRecLoaded",
                    [](engine::sdk::Mediary& m) { m.onMRecLoaded.raise("u1", adInfo()); },
                    {"Mediary Banner Loaded : u1"}},
        HandlerCase{"MRecFailed",
                    [](engine::sdk::Mediary& m) { m.onMRecLoadFailed.raise("u1", adError()); },
                    {"Mediary Banner Loaded Failed : took too long"}},
        HandlerCase{"InterstitialLoaded",
                    [](engine::sdk::Mediary& m) { m.onInterstitialLoaded.raise("u1", adInfo()); },
                    {"Mediary Interstitial Loaded "}},
        HandlerCase{"InterstitialFailed",
                    [](engine::sdk::Mediary& m) { m.onInterstitialLoadFailed.raise("u1", adError()); },
                    {"Interstitial failed to load with error code: NetworkTimeout"}},
        HandlerCase{"InterstitialDisplayed",
                    [](engine::sdk::Mediary& m) { m.onInterstitialDisplayed.raise("u1", adInfo()); },
                    {"Mediary Interstitial Display "}},
        HandlerCase{
            "InterstitialDisplayFailed",
            [](engine::sdk::Mediary& m) { m.onInterstitialDisplayFailed.raise("u1", adError(), adInfo()); },
            {"Mediary Interstitial failed to Display ", "Request Mediary Interstitial At Adsmanager "}},
        HandlerCase{"InterstitialClicked",
                    [](engine::sdk::Mediary& m) { m.onInterstitialClicked.raise("u1", adInfo()); },
                    {"Mediary Interstitial clicked "}},
        HandlerCase{"InterstitialHidden",
                    [](engine::sdk::Mediary& m) { m.onInterstitialHidden.raise("u1", adInfo()); },
                    {"Mediary Interstitial hidden ", "Request Mediary Interstitial At Adsmanager "}},
        HandlerCase{"RewardedLoaded",
                    [](engine::sdk::Mediary& m) { m.onRewardedAdLoaded.raise("u1", adInfo()); },
                    {"Mediary Rewarded Ad loaded succesfully : u1"}},
        HandlerCase{"RewardedFailed",
                    [](engine::sdk::Mediary& m) { m.onRewardedAdLoadFailed.raise("u1", adError()); },
                    {"Mediary Rewarded Ad loade failed : u1"}},
        HandlerCase{"RewardedDisplayed",
                    [](engine::sdk::Mediary& m) { m.onRewardedAdDisplayed.raise("u1", adInfo()); },
                    {"Mediary Rewarded Ad is displayed : u1"}},
        HandlerCase{
            "RewardedDisplayFailed",
            [](engine::sdk::Mediary& m) { m.onRewardedAdDisplayFailed.raise("u1", adError(), adInfo()); },
            {"Mediary Rewarded Ad failed to display : u1", "InitMediary RewardedVideo At Adsmanager"}},
        HandlerCase{"RewardedClicked",
                    [](engine::sdk::Mediary& m) { m.onRewardedAdClicked.raise("u1", adInfo()); },
                    {"Mediary Rewarded Ad clicked : u1"}},
        HandlerCase{"RewardedHidden",
                    [](engine::sdk::Mediary& m) { m.onRewardedAdHidden.raise("u1", adInfo()); },
                    {"Mediary Rewarded Ad hidden : u1", "InitMediary RewardedVideo At Adsmanager"}},
        HandlerCase{
            "RewardReceived",
            [](engine::sdk::Mediary& m) { m.onRewardedAdReceivedReward.raise("u1", {"coins", 5}, adInfo()); },
            {"Mediary Rewarded Ad reward recieved : u1 with placement : menu"}},
        HandlerCase{"RewardedRevenuePaid",
                    [](engine::sdk::Mediary& m) { m.onRewardedAdRevenuePaid.raise("u1", adInfo()); },
                    {"Mediary Rewarded Ad paid : u1"}}),
    [](const auto& info) { return info.param.name; });

TEST(MediaryCustomEvents, WithTheLogOffRetriesStillHappen) {
    Quiet q(false);
    network().setLoadOutcome(AdFormat::Interstitial, AdLoadOutcome::Fail);
    q.ads->Request_Interstitial("i0");
    // Loads happen at about 0, 2 and 6 seconds. The third failure also arrives within the 6.2
    // seconds, so the counter reaches 3 while the next wait of eight seconds has just begun.
    q.env.seconds(6.2);
    EXPECT_EQ(q.loads(AdFormat::Interstitial, "i0"), 3);
    EXPECT_EQ(q.events->interstitialRetryAttempt, 3);
    EXPECT_TRUE(engine::Log::take().empty());
}

TEST(MediaryCustomEvents, AnInactiveHandlerHearsNothing) {
    Quiet q;
    // Disabling the component removes its subscriptions, so the events raised below find no
    // listener.
    q.events->setEnabled(false);
    EXPECT_EQ(network().onInterstitialLoadFailed.listenerCount(), 0u);
    EXPECT_EQ(network().onRewardedAdReceivedReward.listenerCount(), 0u);
    network().onInterstitialLoadFailed.raise("u1", adError());
    network().onInterstitialHidden.raise("u1", adInfo());
    // Longer than the first retry wait of two seconds, so a failure that was heard after all would
    // show up as a load of u1.
    q.env.seconds(3);
    EXPECT_TRUE(engine::Log::take().empty());
    EXPECT_EQ(q.loads(AdFormat::Interstitial, "u1"), 0);
    q.events->setEnabled(true);
    // Enabling subscribes again exactly once; a second subscription would handle each failure
    // twice.
    EXPECT_EQ(network().onInterstitialLoadFailed.listenerCount(), 1u);
}
