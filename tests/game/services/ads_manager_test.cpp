/*
 * Runs the ads manager against the local test network and checks what it logs, shows and
 * schedules, from the start-up scene to the main menu. Most tests change the start-up scene as
 * JSON, load it, step simulated frames and then look at three things: the log, the network's
 * overlays and units, and the impressions raised. Log::take() empties the log, so a test calls it
 * just before the action whose lines it compares. Timing matters throughout: the ad steps run in
 * real time, the scene change and the internet checks in game time, and waits stop a little before
 * and a little after a deadline.
 */
#include "game/services/ads_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/application.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/services/mediary_custom_events.hpp"
#include "tests/game/services/ads_fixture.hpp"

using namespace ads_fixture;
using engine::sdk::AdFormat;
using testing_support::TestEnv;

namespace {
// Interstitial unit ids as the manager's settings list them: ShowInterstitial() uses the first and
// ShowInterstitial(1) the second.
constexpr const char* kMain = "delvecraft-interstitial-main";
constexpr const char* kAlt = "delvecraft-interstitial-alt";

// The start-up scene with the ads manager's log on and, optionally, other settings.
json startup(json adsSettings = json::object()) {
    // component() returns a reference into this document, so the edits below change the scene
    // itself.
    json scene = startupScene();
    json& ads = component(scene, "Adsmanager", "AdsManager");
    ads["debugLogEnable"] = true;
    // The test's settings are merged last and key by key: a key given here replaces the scene's
    // value, debugLogEnable included, and the others stay.
    ads.update(adsSettings);
    return scene;
}

// Needs a living manager whose dialog is set. The tests rely on the button's child order: child 0
// is hidden on success and child 1 is the text label.
engine::GameObject* retryButton() {
    return AdsManager::existing()->internetStatusDialoge->findPath("Panel/RetryButton");
}
}  // namespace

// Separates the two clocks. With the time scale at 0 the ad steps must still come at their real
// times, while the scene change must not come closer at all.
TEST(AdsManager, StartupRunsItsStepsInRealTimeAndLeavesTheSceneInGameTime) {
    TestEnv env;
    env.loadSceneJson(startup().dump());
    env.frames(1);
    engine::Time::setTimeScale(0);  // paused from the first frame: the ad steps go on regardless
    auto lines = runLogging(env, 30);
    // Thirty seconds of real time have gone by, more than twice the wait for the scene change, and
    // the start-up scene is still active.
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex(), 0);
    // The moment from which the steps are counted, about 0.317 s. The first banner step is
    // therefore due at about 2.317 s, and a load is answered half a second after its request.
    const double init = 0.3 + 1.0 / 60;
    struct Step {
        const char* line;
        double at;
    } steps[] = {
        {"Initialize Mediary Banner At Adsmanager", init + 2},
        {"Mediary Banner Loaded : delvecraft-banner-top", init + 2.5},
        {"Initialize Mediary mRecBanner At Adsmanager", init + 3},
        {"Mediary Banner Loaded : delvecraft-mrec", init + 3.5},
        {"Request Mediary Interstitial At Adsmanager", init + 4},
        {"loading Mediary Interstitial id : delvecraft-interstitial-main", init + 5},
        {"loading Mediary Interstitial id : delvecraft-interstitial-alt", init + 6},
        {"show app open ad", init + 6},
        {"InitMediary RewardedVideo At Adsmanager", init + 8},
        {"Mediary Rewarded Ad loaded succesfully : delvecraft-rewarded", init + 8.5},
    };
    // firstTime gives -1 for a line that was never written, which is far from every expected time,
    // so a missing step fails here too.
    for (const Step& s : steps)
        EXPECT_NEAR(firstTime(lines, s.line), s.at, 0.1) << s.line;  // waits end on frames
    engine::Time::setTimeScale(1);
    // One frame ran before the pause, so game time is now about 13.92 s, just short of the 14 s
    // wait; the next 0.2 s crosses it.
    env.seconds(13.9);
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex(), 0);
    env.seconds(0.2);
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex(), 1);
    // The manager and its network state carry on into the main menu.
    ASSERT_TRUE(AdsManager::existing());
    // The manager sits in the persistent scene, which is why it and its loaded interstitial
    // survive the change of scene.
    EXPECT_EQ(AdsManager::existing()->gameObject().scene(), &env.engine().persistentScene());
    EXPECT_TRUE(network().isInterstitialReady(kMain));
}

TEST(AdsManager, FirstFrameLogsTheOnlineStart) {
    TestEnv env;
    env.loadSceneJson(startup({{"checkInternetConnection", true}}).dump());
    env.frames(1);
    // The whole list is compared, so the order counts and an extra line in the first frame fails
    // the test.
    EXPECT_EQ(engine::Log::take(),
              (std::vector<std::string>{"Reachable via wifi", "internet available load ads now",
                                        "InitMediary At Adsmanager"}));
}

// The designer's testing switches: the network's debugger on start, and the consent step asked where the
// network says it need not be. Headless, the consent dialog is answered by the settings ("no" here), so a
// withheld consent shows that it was asked.
TEST(AdsManager, TestingSwitchesShowTheDebuggerAndForceTheConsentStep) {
    // A case expects consent to be true where the dialog was not asked, and false where it was,
    // since the headless answer is no.
    struct Case {
        const char* what;
        bool isTestingAds, force;
        int consentState;  // 1 applies, 2 does not apply
        bool debugger, consent;
    };
    // With state 2 the network says consent does not apply, so only the force switch leads to the
    // question; with state 1 the question comes without the switch.
    for (const Case& c : {Case{"neither", false, false, 2, false, true},
                          Case{"testing ads", true, false, 2, true, true},
                          Case{"consent forced", false, true, 2, false, false},
                          Case{"consent where it applies", false, false, 1, false, false}}) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        json scene = startup({{"isTestingAds", c.isTestingAds}, {"ForceUseGDPRDialoge", c.force}});
        // This local hides the fixture's network() function, hence the qualified calls further
        // down. It is a reference, so the assignments reach the scene before it is dumped.
        json& network = component(scene, "Adsmanager", "MediaryTestSettings")["network"];
        network["consentDialogState"] = c.consentState;
        network["headlessConsentAnswer"] = false;
        env.loadSceneJson(scene.dump());
        env.seconds(1);  // the network has answered its start
        const auto overlays = ads_fixture::network().overlays();
        EXPECT_EQ(std::find(overlays.begin(), overlays.end(), "debugger") != overlays.end(), c.debugger);
        EXPECT_EQ(ads_fixture::network().hasUserConsent(), c.consent);
    }
}

// Loads the scene by build index and unchanged, so the shipped settings themselves are tested and
// not the fixture's edited copy.
TEST(AdsManager, RealStartupSceneReachesTheMainMenuAfterFourteenSeconds) {
    TestEnv env;
    env.loadScene(0);
    env.seconds(13.9);
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex(), 0);
    env.seconds(0.2);
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex(), 1);
}

// Two managers in one scene: the first keeps the role, and the copy must go without having
// registered anything with the network.
TEST(AdsManager, ASecondManagerRemovesItselfAndNeverListens) {
    TestEnv env;
    json scene = startup();
    // The copy is made by value and renamed, so the two objects carry the same components and
    // differ in name alone.
    json copy = scene["objects"][0];
    copy["name"] = "Adsmanager2";
    scene["objects"].push_back(copy);
    env.loadSceneJson(scene.dump());
    AdsManager* first = AdsManager::existing();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameObject().name, "Adsmanager");
    env.frames(1);
    EXPECT_EQ(AdsManager::existing(), first);
    EXPECT_FALSE(env.find("Adsmanager2"));
    // One listener and one start line show that the copy neither subscribed nor started the
    // network before it went.
    EXPECT_EQ(network().onInterstitialLoaded.listenerCount(), 1u);
    EXPECT_EQ(countOf(engine::Log::take(), "InitMediary At Adsmanager"), 1);
}

TEST(AdsManager, FirstUseOutsideTheStartupSceneMakesOneFromThePrefab) {
    TestEnv env;
    env.loadScene(1);
    // existing() just looks and may give null; instance() makes a manager when there is none, and
    // a second call returns the same one.
    EXPECT_FALSE(AdsManager::existing());
    AdsManager* made = AdsManager::instance();
    ASSERT_TRUE(made);
    EXPECT_EQ(AdsManager::instance(), made);
    EXPECT_EQ(made->gameObject().scene(), &env.engine().persistentScene());
    EXPECT_TRUE(made->internetStatusDialoge);
    EXPECT_TRUE(made->gameObject().getComponent<MediaryCustomEvents>());
    // Longer than the 14 s after which the start-up scene would be left, so a scene change wrongly
    // scheduled here would have happened by now.
    env.seconds(16);
    EXPECT_TRUE(network().isInitialized());                          // its start-up ran...
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex(), 1);  // ...but there is no scene to leave
}

TEST(AdsManager, WithoutTheCheckTheDialogNeverShowsOffline) {
    TestEnv env;
    // Set before the scene is loaded, so that the manager's first look at the network already
    // finds it offline.
    engine::Application::setNetworkOverride(false);
    env.loadSceneJson(startup().dump());
    env.seconds(1);
    // Losing and regaining focus is another occasion for an internet check, so it is provoked here
    // as well; the following 15 s leave time for a delayed check and for the scene change.
    env.engine().setFocus(false);
    env.engine().setFocus(true);
    env.seconds(15);
    EXPECT_FALSE(AdsManager::existing()->internetStatusDialoge->activeSelf());
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex(), 1);
}

TEST(AdsManager, OfflineStartWaitsBehindTheDialogUntilARetryFindsTheNetwork) {
    TestEnv env;
    engine::Application::setNetworkOverride(false);
    // With the check on, an offline start stops at the dialog: no network start and no scene
    // change until a retry succeeds.
    env.loadSceneJson(startup({{"checkInternetConnection", true}}).dump());
    env.frames(1);
    EXPECT_EQ(engine::Log::take(),
              (std::vector<std::string>{"Not reachable", "internet not available show dialoge to user"}));
    AdsManager* ads = AdsManager::existing();
    // Well past 14 s, which shows that the scene change was not scheduled behind the dialog.
    env.seconds(20);
    EXPECT_TRUE(ads->internetStatusDialoge->activeInHierarchy());
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex(), 0);
    EXPECT_FALSE(network().isInitialized());

    engine::GameObject* button = retryButton();
    auto* label = button->child(1)->getComponent<engine::Text>();
    tap(button);  // still offline: nothing changes
    env.seconds(2);
    EXPECT_TRUE(ads->internetStatusDialoge->activeSelf());
    EXPECT_EQ(label->text, "NOT CONNECTED!");

    engine::Application::setNetworkOverride(true);
    // The button and label turn green within the tap itself, before any frame runs. The dialog
    // stays for another second so that the player can read the result.
    tap(button);
    EXPECT_EQ(button->getComponent<engine::Image>()->color, engine::Color::green());
    EXPECT_FALSE(button->child(0)->activeSelf());
    EXPECT_EQ(label->text, "CONNECTED");
    EXPECT_EQ(label->color, engine::Color::green());
    env.seconds(0.9);
    EXPECT_TRUE(ads->internetStatusDialoge->activeSelf());
    env.seconds(0.2);
    EXPECT_FALSE(ads->internetStatusDialoge->activeSelf());
    // Closing the dialog also puts the button back to its offline look, ready for the next time it
    // is shown.
    EXPECT_EQ(button->getComponent<engine::Image>()->color, engine::Color::red());
    EXPECT_TRUE(button->child(0)->activeSelf());
    EXPECT_EQ(label->text, "NOT CONNECTED!");
    EXPECT_EQ(label->color, engine::Color::red());
    EXPECT_TRUE(network().isInitialized());
    // The scene change is counted from the retry.
    env.seconds(12.7);
    // 0.9 + 0.2 + 12.7 = 13.8 s since the retry, so the change is still to come; another 0.3 s
    // makes 14.1 s.
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex(), 0);
    env.seconds(0.3);
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex(), 1);
}

// A retry while the first start is still being answered: asking the network twice is accepted, but
// two scene changes must not be queued.
TEST(AdsManager, ARepeatedStartAsksTheNetworkAgainButSchedulesTheSceneChangeOnce) {
    TestEnv env;
    env.loadSceneJson(startup({{"checkInternetConnection", true}}).dump());
    env.frames(1);
    // The retry has to fall inside the network's start, so this must hold before going on.
    ASSERT_TRUE(network().initializing());
    const size_t pending = env.engine().scheduler().pendingCalls();
    AdsManager::existing()->RecheckInternetConnection(retryButton());
    // An unchanged number of pending calls means that the second start added no scene change.
    EXPECT_EQ(env.engine().scheduler().pendingCalls(), pending);
    // The log has not been emptied since loading, so the count of 2 is the first start plus the
    // repeated one.
    auto lines = engine::Log::take();
    EXPECT_EQ(countOf(lines, "InitMediary At Adsmanager"), 2);
    // Both registrations of the completion handler answer the one completion.
    std::vector<std::string> later;
    // Three seconds are enough to reach the banner step at about 2.3 s.
    for (auto& l : runLogging(env, 3))
        later.push_back(l.line);
    EXPECT_EQ(countOf(later, "Initialize Mediary Banner At Adsmanager"), 2);
}

// How long the application was without focus, and whether an app-open ad is due on the return.
struct AwayCase {
    int seconds;
    bool showsAppOpen;
};
// Names the case in test listings.
inline void PrintTo(const AwayCase& c, std::ostream* os) {
    *os << c.seconds << " s away";
}

class FocusReturn : public ::testing::TestWithParam<AwayCase> {};

// The clock is advanced without running frames, so being away costs no game time and starts no
// scheduled step. The wait must be longer than 30 s: 31 shows the ad, exactly 30 does not.
TEST_P(FocusReturn, ShowsTheAppOpenAdOnlyAfterMoreThanThirtySeconds) {
    const AwayCase c = GetParam();
    TestEnv env;
    env.loadSceneJson(startup().dump());
    env.seconds(7);  // the start-up shows the first app-open ad
    ASSERT_EQ(network().overlays(), std::vector<std::string>{"appopen"});
    // The ad on screen is closed first, and the next needs about half a second to load. Without
    // the wait a missing ad could mean not loaded instead of not due.
    network().closeFullscreenAd();
    env.seconds(1);
    ASSERT_TRUE(network().isAppOpenAdReady("delvecraft-appopen"));
    Impressions impressions;
    // Closing the first ad left lines of its own, so the log is emptied to make the indices below
    // start at the focus loss.
    engine::Log::take();
    env.engine().setFocus(false);
    engine::Application::advanceClock(std::chrono::seconds(c.seconds));
    env.engine().setFocus(true);
    const auto lines = engine::Log::take();
    EXPECT_EQ(lines[0], "application focus status : False");
    EXPECT_EQ(lines[1], "application focus status : True");
    EXPECT_EQ(lines[2], "span : " + std::to_string(c.seconds));
    EXPECT_EQ(network().overlays(),
              c.showsAppOpen ? std::vector<std::string>{"appopen"} : std::vector<std::string>{});
    EXPECT_EQ(impressions.take(),
              c.showsAppOpen ? std::vector<std::string>{"AppOpen"} : std::vector<std::string>{});

    // Focus reported again with no loss between (as some platforms do): it still counts from that loss.
    if (c.showsAppOpen) network().closeFullscreenAd();
    env.seconds(1);
    ASSERT_TRUE(network().isAppOpenAdReady("delvecraft-appopen"));
    engine::Log::take();
    // Even in the case of 0 s the time since the loss is now at least 31 s, so the ad is expected
    // in all four cases.
    engine::Application::advanceClock(std::chrono::seconds(31));
    env.engine().setFocus(true);
    const auto again = engine::Log::take();
    ASSERT_GE(again.size(), 2u);
    ASSERT_EQ(again[1].rfind("span : ", 0), 0u) << again[1];
    // The prefix "span : " has 7 characters and the seconds follow it. A lower bound is used
    // because the second of frames above also counts.
    EXPECT_GE(std::stoi(again[1].substr(7)), c.seconds + 31);  // and the real time the frames took
    EXPECT_EQ(network().overlays(), std::vector<std::string>{"appopen"});
}

// 30 and 31 lie on either side of the limit, 0 is an immediate return and 300 a long absence. The
// name generator gives names such as 31s.
INSTANTIATE_TEST_SUITE_P(Away, FocusReturn,
                         ::testing::Values(AwayCase{31, true}, AwayCase{30, false}, AwayCase{300, true},
                                           AwayCase{0, false}),
                         [](const auto& info) { return std::to_string(info.param.seconds) + "s"; });

TEST(AdsManager, AReturnNeverPrecededByALossRunsOnlyTheTwoInternetChecks) {
    TestEnv env;
    env.loadSceneJson(startup({{"checkInternetConnection", true}}).dump());
    // The start-up's app-open ad comes at about 6.3 s. It is closed and cleared from the log so
    // that an overlay found later could come only from the focus return.
    env.seconds(8);
    network().closeFullscreenAd();
    env.seconds(1);
    engine::Log::take();
    AdsManager* ads = AdsManager::existing();
    engine::Application::setNetworkOverride(false);
    env.engine().setFocus(true);
    // No span line: without an earlier loss there is no moment to count from, so no app-open ad is
    // considered.
    EXPECT_EQ(engine::Log::take(), std::vector<std::string>{"application focus status : True"});
    EXPECT_TRUE(network().overlays().empty());
    // The checks wait in game time: a paused game checks once it runs again.
    engine::Time::setTimeScale(0.0f);
    // Five seconds pass with the game paused, longer than both checks together need, and the
    // dialog must stay away.
    env.seconds(5);
    EXPECT_FALSE(ads->internetStatusDialoge->activeSelf());
    engine::Time::setTimeScale(1.0f);
    env.seconds(0.9);
    EXPECT_FALSE(ads->internetStatusDialoge->activeSelf());
    env.seconds(0.2);  // first check, a second of game time later
    EXPECT_TRUE(ads->internetStatusDialoge->activeSelf());
    engine::Application::setNetworkOverride(true);
    // The second check falls 4 s of game time after the return, and 0.9 + 0.2 + 3 = 4.1 s have
    // run. Now online, it closes the dialog that the first one opened.
    env.seconds(3);  // second check, three seconds after the first
    EXPECT_FALSE(ads->internetStatusDialoge->activeSelf());
}

// The start-up scene with the test network's frequency cap off.
json uncapped() {
    json scene = startup();
    component(scene, "Adsmanager", "MediaryTestSettings")["network"].erase("frequencyCap");
    return scene;
}

TEST(AdsManager, TheShippedTestNetworkShowsAnInterstitialAtMostOnceAMinute) {
    TestEnv env;
    env.loadSceneJson(startup().dump());
    env.seconds(1);
    AdsManager* ads = AdsManager::existing();
    // Without the splash ShowInterstitial puts the ad up at once, so the moment of the show is
    // known exactly.
    ads->isShowLoadingAdSplash = false;
    ads->Request_Interstitial(kMain);
    env.seconds(0.6);
    ads->ShowInterstitial();
    ASSERT_TRUE(network().fullscreen());
    network().closeFullscreenAd();  // shown at 1.6 s
    // Each pass waits, asks and allows 0.6 s for an answer. The waits add up to 58 s and the
    // answers to 1.8 s, so the last check comes 59.8 s after the show, just inside the minute.
    for (double wait : {1.0, 25.0, 32.0}) {  // up to 60.2 s
        env.seconds(wait);
        ads->Request_Interstitial(kMain);
        env.seconds(0.6);
        EXPECT_FALSE(network().isInterstitialReady(kMain)) << "within the minute";
    }
    // The next request goes out 61.3 s after the show, past the cap, and is filled.
    env.seconds(1.5);
    ads->Request_Interstitial(kMain);
    env.seconds(0.6);
    EXPECT_TRUE(network().isInterstitialReady(kMain)) << "a minute after the show";
    // A rewarded video is the player's own choice: no cap.
    for (int i = 0; i < 2; ++i) {
        network().loadRewardedAd("delvecraft-rewarded");
        env.seconds(0.6);
        ASSERT_TRUE(network().isRewardedAdReady("delvecraft-rewarded")) << i;
        network().showRewardedAd("delvecraft-rewarded", std::nullopt);
        network().closeFullscreenAd();
        env.seconds(0.1);
    }
}

// Follows one unit from request to show: a unit that is not loaded is refused without falling back
// on another, and a loaded one waits behind the splash for a second.
TEST(AdsManager, InterstitialsComeFromTheirOwnUnitBehindTheSplash) {
    TestEnv env;
    env.loadSceneJson(uncapped().dump());
    env.seconds(1);  // initialised; the start-up has not asked for interstitials yet
    AdsManager* ads = AdsManager::existing();
    ads->Request_Interstitial(kAlt);
    env.seconds(0.6);
    ASSERT_TRUE(network().isInterstitialReady(kAlt));
    ASSERT_FALSE(network().isInterstitialReady(kMain));
    Impressions impressions;
    engine::Log::take();
    ads->ShowInterstitial();  // unit 0 only, and it is not loaded
    EXPECT_EQ(engine::Log::take(), (std::vector<std::string>{"ShowMediary Interstitial At Adsmanager",
                                                             "ShowMediary Interstitial is Not ready"}));
    EXPECT_FALSE(ads->LoadingAd_Splash->activeSelf());

    // Unit 1 is ready, so the splash comes up and the impression is raised at once, while the ad
    // itself follows a second later: not yet after 0.95 s, on screen after 1.05 s.
    ads->ShowInterstitial(1);
    EXPECT_EQ(engine::Log::take(), (std::vector<std::string>{"ShowMediary Interstitial At Adsmanager",
                                                             "Mediary Interstitial is ready"}));
    // The impression is raised at the request, a second before the ad is asked for.
    EXPECT_EQ(impressions.take(), std::vector<std::string>{"Interstitial"});
    EXPECT_TRUE(ads->LoadingAd_Splash->activeSelf());
    env.seconds(0.95);
    EXPECT_FALSE(network().fullscreen());
    env.seconds(0.1);
    EXPECT_FALSE(ads->LoadingAd_Splash->activeSelf());
    ASSERT_TRUE(network().fullscreen());
    EXPECT_EQ(network().fullscreen()->unit, kAlt);

    network().closeFullscreenAd();
    // The test asks for nothing after the close, and the start-up's own requests are still ahead
    // at this point, a little over 3 s in. The ad that shows next was therefore loaded by the
    // manager when the previous one closed.
    env.seconds(0.6);
    ads->isShowLoadingAdSplash = false;
    ads->ShowInterstitial(1);
    EXPECT_TRUE(network().fullscreen());
}

TEST(AdsManager, ClosingTheAppOpenAdShowsBannerZeroAndLoadsTheNext) {
    TestEnv env;
    env.loadSceneJson(startup().dump());
    env.seconds(7);
    ASSERT_EQ(network().overlays(), std::vector<std::string>{"appopen"});
    AdsManager* ads = AdsManager::existing();
    EXPECT_FALSE(ads->bannerBack->gameObject().activeSelf());
    Impressions impressions;
    engine::Log::take();
    // Goes through the overlay's own close button, so the path from a tap to the closed event is
    // covered too.
    tap(network().overlayRoot()->findPath("Screens/Fullscreen/Close"));
    env.frames(1);
    EXPECT_EQ(engine::Log::take(), std::vector<std::string>{"Show Mediary Banner At Adsmanager"});
    EXPECT_EQ(impressions.take(), std::vector<std::string>{"Banner"});
    // One banner unit becomes visible and the other stays hidden; the backing panel appears along
    // with it.
    EXPECT_TRUE(network().unit(AdFormat::Banner, "delvecraft-banner-top")->visible);
    EXPECT_FALSE(network().unit(AdFormat::Banner, "delvecraft-banner-bottom")->visible);
    EXPECT_TRUE(ads->bannerBack->gameObject().activeSelf());
    // Half a second is the test network's loading time, so 0.6 s is enough for the ad requested at
    // the close.
    env.seconds(0.6);
    EXPECT_TRUE(network().isAppOpenAdReady("delvecraft-appopen"));
}

TEST(AdsManager, BannerAndMRecCallsShowHideAndRaiseImpressions) {
    TestEnv env;
    env.loadSceneJson(startup().dump());
    env.seconds(7);
    // Closing the app-open ad shows a banner by itself, so the impressions and the log are watched
    // from after this point.
    network().closeFullscreenAd();
    env.seconds(1);
    AdsManager* ads = AdsManager::existing();
    Impressions impressions;
    engine::Log::take();
    ads->ShowBanner();
    EXPECT_TRUE(network().unit(AdFormat::Banner, "delvecraft-banner-top")->visible);
    EXPECT_TRUE(ads->bannerBack->gameObject().activeSelf());
    ads->HideBanner();
    EXPECT_FALSE(network().unit(AdFormat::Banner, "delvecraft-banner-top")->visible);
    EXPECT_FALSE(ads->bannerBack->gameObject().activeSelf());
    ads->ShowBanner(1);
    ads->Show_mRecBanner();
    EXPECT_TRUE(network().unit(AdFormat::Banner, "delvecraft-banner-bottom")->visible);
    EXPECT_TRUE(network().unit(AdFormat::MRec, "delvecraft-mrec")->visible);
    EXPECT_TRUE(ads->mRecBack->gameObject().activeSelf());
    // One call hides both banner units and logs a single line, while the medium rectangle has a
    // hide of its own.
    ads->HideAllBanner();
    ads->Hide_mRecBanner();
    for (const auto& u : network().units())
        EXPECT_FALSE(u.visible) << u.id;
    EXPECT_FALSE(ads->bannerBack->gameObject().activeSelf());
    EXPECT_FALSE(ads->mRecBack->gameObject().activeSelf());
    // Two banner shows and one rectangle show were made; hiding raises no impression. No frame
    // runs during these calls, so no start-up step can add lines to the log compared next.
    EXPECT_EQ(impressions.take(), (std::vector<std::string>{"Banner", "Banner", "MRect"}));
    EXPECT_EQ(engine::Log::take(),
              (std::vector<std::string>{
                  "Show Mediary Banner At Adsmanager", "Hide Mediary Banner At Adsmanager",
                  "Show Mediary Banner At Adsmanager", "Show Mediary mRecBanner At Adsmanager",
                  "Hide Mediary Banner At Adsmanager", "Hide Mediary mRecBanner At Adsmanager"}));
    // The banners were created with their extra parameter and a see-through background.
    EXPECT_EQ(network().bannerExtraParameters("delvecraft-banner-top").at("adaptive_banner"), "true");
}

// Sizes are expected in screen pixels, so the same dpi must give the same numbers on screens of
// different size.
struct PanelCase {
    int dpi;
    glm::vec2 screen;
    glm::vec2 banner;  // screen pixels
    glm::vec2 mrec;
};
// Names the case in test listings.
inline void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.dpi << " dpi, " << c.screen.x << "x" << c.screen.y;
}

class BackingPanels : public ::testing::TestWithParam<PanelCase> {};

TEST_P(BackingPanels, AreSizedInPixelsByTheScreensDpi) {
    const PanelCase c = GetParam();
    TestEnv env;
    // Dpi and screen size are set before loading because the panels are sized during start-up.
    engine::Canvas::setDpi(static_cast<float>(c.dpi));
    engine::Canvas::setScreenSize(c.screen);
    env.loadSceneJson(startup().dump());
    env.frames(1);
    AdsManager* ads = AdsManager::existing();
    const engine::Rect b = ads->bannerBack->screenRect(), m = ads->mRecBack->screenRect();
    EXPECT_NEAR(b.width, c.banner.x, 1e-3);
    EXPECT_NEAR(b.height, c.banner.y, 1e-3);
    EXPECT_NEAR(m.width, c.mrec.x, 1e-3);
    EXPECT_NEAR(m.height, c.mrec.y, 1e-3);
    EXPECT_FALSE(ads->bannerBack->gameObject().activeSelf());  // sized, not shown
    // Both values are static and would carry over into later tests. The checks above do not stop
    // the test when they fail, so this reset is still reached.
    engine::Canvas::setDpi(160);
    engine::Canvas::setScreenSize({1920, 1080});
}

// A panel is its size in dp x dpi / 160, with a banner of 320 x 40 and a rectangle of 250 x 250.
// At 420 dpi the factor is 2.625: 840 x 105, and 656.25 becomes 656.
INSTANTIATE_TEST_SUITE_P(Screens, BackingPanels,
                         ::testing::Values(PanelCase{160, {1920, 1080}, {320, 40}, {250, 250}},
                                           PanelCase{240, {1920, 1080}, {480, 60}, {375, 375}},
                                           PanelCase{420, {1920, 1080}, {840, 105}, {656, 656}},
                                           // a canvas drawn at twice its units still gets exact pixels
                                           PanelCase{160, {3840, 2160}, {320, 40}, {250, 250}}));

// The tiny dpi values produce exact halves: 100 dp at 4 dpi is 2.5 and gives 2, 140 dp is 3.5 and
// gives 4, and 200 dp at 6 dpi is 7.5 and gives 8. Ordinary rounding would turn 2.5 into 3.
TEST(AdsManager, BannerSizeRoundsHalvesToTheEvenNeighbour) {
    struct {
        float dpi, dp;
        int px;
    } cases[] = {{160, 320, 320}, {4, 100, 2},    {4, 140, 4},    {2, 200, 2},
                 {6, 200, 8},     {480, 50, 150}, {420, 250, 656}};
    for (auto& c : cases) {
        engine::Canvas::setDpi(c.dpi);
        EXPECT_EQ(AdsManager::GetBannerSize(c.dp), c.px) << c.dpi << " dpi, " << c.dp << " dp";
    }
    engine::Canvas::setDpi(160);
}

// Switching the backing panels off must not touch the ads themselves: the banner still becomes
// visible while both panels stay inactive and the banner's panel keeps its size.
TEST(AdsManager, WithoutBackingPanelsNothingIsSizedOrShown) {
    TestEnv env;
    env.loadSceneJson(startup({{"isShowBanner_mRec_BG", false}}).dump());
    env.seconds(7);
    network().closeFullscreenAd();
    env.seconds(1);
    AdsManager* ads = AdsManager::existing();
    const glm::vec2 before = ads->bannerBack->sizeDelta;
    ads->ShowBanner();
    ads->Show_mRecBanner();
    EXPECT_EQ(ads->bannerBack->sizeDelta, before);
    EXPECT_FALSE(ads->bannerBack->gameObject().activeSelf());
    EXPECT_FALSE(ads->mRecBack->gameObject().activeSelf());
    EXPECT_TRUE(network().unit(AdFormat::Banner, "delvecraft-banner-top")->visible);
}

TEST(AdsManager, LinksGoToTheOpenerAndUnsafeOnesAreRefused) {
    TestEnv env;
    // The privacy link is replaced by one with a file scheme. The opener's list then holds the two
    // web links in the order of the calls, and the refused one leaves a log line instead.
    env.loadSceneJson(startup({{"PrivacyPolicyURL", "file:///etc/passwd"}}).dump());
    AdsManager* ads = AdsManager::existing();
    ads->RateUs();
    ads->MoreApps();
    ads->PrivacyPolicy();
    EXPECT_EQ(engine::Application::openedURLs(),
              (std::vector<std::string>{"https://delvecraft.example/store/delvecraft",
                                        "https://delvecraft.example/store/more-games"}));
    EXPECT_EQ(engine::Log::take(), std::vector<std::string>{"refused to open link: file:///etc/passwd"});
}

TEST(AdsManager, TheSdkKeyIsNeverWritten) {
    TestEnv env;
    env.loadSceneJson(startup().dump());
    // Ten seconds with the manager's log on cover all the start-up steps, the last of which is due
    // at about 8.8 s, and every line written is searched for the key.
    auto lines = runLogging(env, 10);
    for (const auto& l : lines)
        EXPECT_EQ(l.line.find(AdsManager::kDefaultSdkKey), std::string::npos) << l.line;
}
