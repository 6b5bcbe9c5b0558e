/*
 * Checks that a TestAds component passes its calls on to the ads manager, judged by the log lines
 * and impressions that follow, and that it listens for completed rewarded videos only while its
 * object is active. The parameterised suite runs one PanelCall per test: it loads the scene, lets
 * the start-up run, closes the ad then open, makes the call and compares both lists. The second
 * test needs no loaded ads, just one frame and the listener count.
 */
#include "game/services/test_ads.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "tests/game/services/ads_fixture.hpp"

using namespace ads_fixture;
using testing_support::TestEnv;
using Lines = std::vector<std::string>;

namespace {
// The name also becomes the last part of the test's name, so it must be unique in the list and
// hold only letters, digits and underscores.
struct PanelCall {
    const char* name;
    // A plain function pointer: the lambdas given for it can't capture anything and must work
    // through the panel or free functions such as network().
    void (*call)(TestAds&);
    Lines log;
    Lines impressions;
};
// Names the case in test listings.
inline void PrintTo(const PanelCall& c, std::ostream* os) {
    *os << c.name;
}

class Panel : public ::testing::TestWithParam<PanelCall> {};
}  // namespace

// Each button of the panel, once the start-up has loaded everything (and its app-open ad is closed).
TEST_P(Panel, ButtonsReachTheAdsManager) {
    const PanelCall& c = GetParam();
    TestEnv env;
    json scene = startupScene();
    // Set in the JSON before it is dumped to text, since a later change to `scene` would not reach
    // the loaded component.
    component(scene, "Adsmanager", "AdsManager")["debugLogEnable"] = true;
    scene["objects"].push_back({{"name", "TestPanel"}, {"components", {{{"type", "TestAds"}}}}});
    env.loadSceneJson(scene.dump());
    env.seconds(9);
    network().closeFullscreenAd();
    env.seconds(1);
    auto* panel = env.find("TestPanel")->getComponent<TestAds>();
    // Created after the start-up, so that the expected lists name only what the call itself brings
    // about.
    Impressions impressions;
    // The result is thrown away on purpose: lines logged during the start-up must not end up in
    // the comparison below.
    engine::Log::take();
    c.call(*panel);
    // Whole lists are compared, so an extra, missing or reordered line fails the case.
    EXPECT_EQ(engine::Log::take(), c.log);
    EXPECT_EQ(impressions.take(), c.impressions);
}

// Indexes 0 (the default) and 1 are accepted, while 2 and -1 are refused with a log line and no
// impression. A refused banner logs only the error, but a refused interstitial logs the request
// first. The wording differs between interstitials 0 and 1, so the strings must be kept exactly.
INSTANTIATE_TEST_SUITE_P(
    Buttons, Panel,
    ::testing::Values(
        PanelCall{"ShowBanner",
                  [](TestAds& t) { t.showbanner(); },
                  {"Show Mediary Banner At Adsmanager"},
                  {"Banner"}},
        PanelCall{"ShowBannerOne",
                  [](TestAds& t) { t.showbanner(1); },
                  {"Show Mediary Banner At Adsmanager"},
                  {"Banner"}},
        PanelCall{"ShowBannerPastTheEnd", [](TestAds& t) { t.showbanner(2); }, {"Index Out of bounds"}, {}},
        PanelCall{"ShowBannerNegative", [](TestAds& t) { t.showbanner(-1); }, {"Index Out of bounds"}, {}},
        PanelCall{
            "HideBanners", [](TestAds& t) { t.hidebanner(); }, {"Hide Mediary Banner At Adsmanager"}, {}},
        PanelCall{"ShowMRec",
                  [](TestAds& t) { t.showmRecbanner(); },
                  {"Show Mediary mRecBanner At Adsmanager"},
                  {"MRect"}},
        PanelCall{"HideMRec",
                  [](TestAds& t) { t.hidemRecbanner(); },
                  {"Hide Mediary mRecBanner At Adsmanager"},
                  {}},
        PanelCall{"ShowInterstitial",
                  [](TestAds& t) { t.showInterstitial(); },
                  {"ShowMediary Interstitial At Adsmanager", "ShowMediary Interstitial is ready"},
                  {"Interstitial"}},
        PanelCall{"ShowInterstitialOne",
                  [](TestAds& t) { t.showInterstitial(1); },
                  {"ShowMediary Interstitial At Adsmanager", "Mediary Interstitial is ready"},
                  {"Interstitial"}},
        PanelCall{"ShowInterstitialPastTheEnd",
                  [](TestAds& t) { t.showInterstitial(2); },
                  {"ShowMediary Interstitial At Adsmanager", "Index Out Of Bounds"},
                  {}},
        PanelCall{"ShowRewarded",
                  [](TestAds& t) { t.showrewardedVideo(); },
                  {"ShowMediary Rewarded Video At Adsmanager"},
                  {"RewardedVideo"}},
        // The one video was just shown: none is ready for a second press, which shows and counts nothing.
        PanelCall{"ShowRewardedTwice",
                  [](TestAds& t) {
                      t.showrewardedVideo();
                      // Closes the first video, so the second press is made with no fullscreen ad
                      // open.
                      network().closeFullscreenAd();
                      t.showrewardedVideo();
                  },
                  {"ShowMediary Rewarded Video At Adsmanager", "ShowMediary Rewarded Video At Adsmanager"},
                  {"RewardedVideo"}}),
    [](const auto& info) { return info.param.name; });

TEST(TestAds, ListensToRewardsOnlyWhileActive) {
    TestEnv env;
    json scene = startupScene();
    scene["objects"].push_back({{"name", "TestPanel"}, {"components", {{{"type", "TestAds"}}}}});
    env.loadSceneJson(scene.dump());
    env.frames(1);
    // The event is shared by the whole program, so exactly 1 also shows that nothing else in this
    // scene listens.
    EXPECT_EQ(AdsManager::RewardedVideoComplete.listenerCount(), 1u);
    env.find("TestPanel")->setActive(false);
    EXPECT_EQ(AdsManager::RewardedVideoComplete.listenerCount(), 0u);
    env.find("TestPanel")->setActive(true);
    // A count of 2 here would mean that reactivating subscribed twice.
    EXPECT_EQ(AdsManager::RewardedVideoComplete.listenerCount(), 1u);
}
