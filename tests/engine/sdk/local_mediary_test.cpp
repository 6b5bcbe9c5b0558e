/*
 * Drives LocalMediary with simulated time and simulated taps, and compares the callbacks it raises
 * with exact lists of text lines. Each test builds a Net, which starts an engine, shortens the
 * network's delays and hooks a Recorder to its events. The test then loads or shows an ad,
 * advances the clock by seconds or frames, and drains the recorder with take(), so the next
 * comparison starts empty. Callbacks are expected while frames run, not inside the call that
 * caused them, so the order of call, advance and check matters. The last two tests also install a
 * second, windowed network and put the first one back.
 */
#include "engine/sdk/local_mediary.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/application.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/test_env.hpp"

using namespace engine::sdk;
using testing_support::TestEnv;

namespace {
// Every callback the tests look at, as one line each, in the order they came.
struct Recorder {
    std::vector<std::string> calls;
    // Frame of the latest note, or -1 before the first. take() leaves it alone, so it can still be
    // read after the lines are gone.
    long long lastFrame = -1;

    void note(const std::string& s) {
        calls.push_back(s);
        lastFrame = engine::Time::frameCount();
    }
    void initialized(const MediarySdkConfiguration& c) {
        // The dialog state is written as its enum number, so a test that expects "initialized 2"
        // breaks if the enum is reordered.
        note("initialized " + std::to_string(static_cast<int>(c.consentDialogState)));
    }
    void bannerLoaded(const std::string& u, const MediaryAdInfo&) { note("banner loaded " + u); }
    void bannerFailed(const std::string& u, const MediaryErrorInfo& e) {
        // Leaves out the error message, unlike failed(), so banner tests compare the code alone.
        note("banner failed " + u + " " + errorCodeName(e.code));
    }
    void loaded(const std::string& u, const MediaryAdInfo&) { note("loaded " + u); }
    void failed(const std::string& u, const MediaryErrorInfo& e) {
        note("failed " + u + " " + errorCodeName(e.code) + ": " + e.message);
    }
    void displayed(const std::string& u, const MediaryAdInfo&) { note("displayed " + u); }
    void displayFailed(const std::string& u, const MediaryErrorInfo& e, const MediaryAdInfo&) {
        note("display failed " + u + " " + errorCodeName(e.code));
    }
    void clicked(const std::string& u, const MediaryAdInfo&) { note("clicked " + u); }
    void hidden(const std::string& u, const MediaryAdInfo&) { note("hidden " + u); }
    void rewardedLoaded(const std::string& u, const MediaryAdInfo&) { note("rewarded loaded " + u); }
    void rewardedDisplayed(const std::string& u, const MediaryAdInfo&) { note("rewarded displayed " + u); }
    void rewardedHidden(const std::string& u, const MediaryAdInfo&) { note("rewarded hidden " + u); }
    void rewardedPaid(const std::string& u, const MediaryAdInfo&) { note("rewarded paid " + u); }
    void reward(const std::string& u, const MediaryReward& r, const MediaryAdInfo& i) {
        note("reward " + u + " " + r.label + " placement=" + i.placement.value_or("<none>"));
    }
    void appOpenHidden(const std::string& u, const MediaryAdInfo&) { note("appopen hidden " + u); }

    // Binds this object by address, so the recorder must neither move nor die while the network
    // can still raise events. Events without a line here leave no trace in calls: an app-open ad
    // is recorded when it hides, but not when it loads or displays. Adding a binding therefore
    // changes the exact lists that the tests expect.
    void listen(Mediary& m) {
        m.onSdkInitialized.add<&Recorder::initialized>(this);
        m.onBannerLoaded.add<&Recorder::bannerLoaded>(this);
        m.onBannerLoadFailed.add<&Recorder::bannerFailed>(this);
        m.onInterstitialLoaded.add<&Recorder::loaded>(this);
        m.onInterstitialLoadFailed.add<&Recorder::failed>(this);
        m.onInterstitialDisplayed.add<&Recorder::displayed>(this);
        m.onInterstitialDisplayFailed.add<&Recorder::displayFailed>(this);
        m.onInterstitialClicked.add<&Recorder::clicked>(this);
        m.onInterstitialHidden.add<&Recorder::hidden>(this);
        m.onRewardedAdLoaded.add<&Recorder::rewardedLoaded>(this);
        m.onRewardedAdDisplayed.add<&Recorder::rewardedDisplayed>(this);
        m.onRewardedAdHidden.add<&Recorder::rewardedHidden>(this);
        m.onRewardedAdRevenuePaid.add<&Recorder::rewardedPaid>(this);
        m.onRewardedAdReceivedReward.add<&Recorder::reward>(this);
        m.onAppOpenAdHidden.add<&Recorder::appOpenHidden>(this);
    }
    // Hands over the lines and leaves calls empty in one step, so each comparison covers just what
    // came since the last take().
    std::vector<std::string> take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

// The recorder outlives the engine's ad network, so it is made first.
struct Net {
    Recorder rec;
    TestEnv env;
    // Members initialise in declaration order, so active() is asked after env has been built.
    // Moving this line above env would look for the network too early.
    LocalMediary& m = *LocalMediary::active();
    Net() {
        LocalMediarySettings s;
        // The waits in the tests follow from these three values. A load takes 0.5 s, so 0.45 s is
        // too short and 0.6 s is enough; start-up takes 0.3 s and a rewarded video runs 2 s.
        s.loadDelay = 0.5f;
        s.initDelay = 0.3f;
        s.rewardedVideoLength = 2.0f;
        m.configure(s);
        // Listening starts after configure() and before a test can make its first request, so no
        // callback of that request is missed.
        rec.listen(m);
    }
    // Taps the centre of an object with pointer 0, going through the event system as a finger
    // would. The assertion returns from press() alone: the test is marked as failed but carries on
    // after the call.
    void press(engine::GameObject* o) {
        ASSERT_TRUE(o);
        const glm::vec2 p = o->getComponent<engine::RectTransform>()->screenRect().center();
        engine::UIEventSystem::pointerDown(0, p);
        engine::UIEventSystem::pointerUp(0, p);
    }
    // Looks up a path below "Screens/", and gives null while the network has no overlay root yet.
    engine::GameObject* screen(const char* path) {
        return m.overlayRoot() ? m.overlayRoot()->findPath(std::string("Screens/") + path) : nullptr;
    }
};
}  // namespace

// Brackets the 0.5 s delay from both sides: nothing at 0.45 s, the callback by 0.55 s.
TEST(LocalMediary, LoadsCompleteAfterTheirDelay) {
    Net n;
    n.m.loadInterstitial("a");
    n.env.seconds(0.45);
    EXPECT_TRUE(n.rec.calls.empty());
    EXPECT_FALSE(n.m.isInterstitialReady("a"));
    n.env.seconds(0.1);
    EXPECT_EQ(n.rec.take(), Calls{"loaded a"});
    EXPECT_TRUE(n.m.isInterstitialReady("a"));
    // A second request while one is on its way is the same request.
    n.m.loadRewardedAd("r");
    n.m.loadRewardedAd("r");
    n.env.seconds(0.6);
    EXPECT_EQ(n.rec.take(), Calls{"rewarded loaded r"});
    // Two calls, one callback and one counted load: the second call joined the pending request
    // instead of queueing behind it.
    EXPECT_EQ(n.m.unit(AdFormat::Rewarded, "r")->loads, 1);
}

// One row of the outcome table. The code matters for a Fail outcome: the NoFill row also carries
// NetworkError, yet expects NoFill to be reported. The expected text is the whole recorded line,
// message included.
struct OutcomeCase {
    const char* name;
    AdLoadOutcome outcome;
    MediaryErrorCode code;
    bool networkOn;
    const char* unit;
    const char* expected;
};
// Names the case in test listings.
inline void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class LoadOutcomes : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(LoadOutcomes, ReportWhatTheNetworkWasToldOrFound) {
    const OutcomeCase c = GetParam();
    Net n;
    n.m.setLoadOutcome(AdFormat::Interstitial, c.outcome, c.code);
    // The connection is checked ahead of the scripted outcome: the Offline row asks for Fill and
    // still expects NoNetwork.
    engine::Application::setNetworkOverride(c.networkOn);
    // With an empty id the recorded line has two spaces in a row, "failed  InvalidAdUnit", because
    // nothing stands between the separators.
    n.m.loadInterstitial(c.unit);
    n.env.seconds(0.6);
    EXPECT_EQ(n.rec.take(), Calls{c.expected});
}

// The last argument turns each row's name into the test's suffix. GoogleTest wants these unique
// and made of letters and digits, so a new row needs a name such as "NoFill", without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadOutcomes,
    ::testing::Values(OutcomeCase{"Fill", AdLoadOutcome::Fill, MediaryErrorCode::NetworkError, true, "a",
                                  "loaded a"},
                      OutcomeCase{"NoFill", AdLoadOutcome::NoFill, MediaryErrorCode::NetworkError, true, "a",
                                  "failed a NoFill: No ad is available for this ad unit right now."},
                      OutcomeCase{"FailWithCode", AdLoadOutcome::Fail, MediaryErrorCode::NetworkTimeout, true,
                                  "a", "failed a NetworkTimeout: The ad request timed out."},
                      OutcomeCase{"Offline", AdLoadOutcome::Fill, MediaryErrorCode::NetworkError, false, "a",
                                  "failed a NoNetwork: The device is not connected to the internet."},
                      OutcomeCase{"NoUnitId", AdLoadOutcome::Fill, MediaryErrorCode::NetworkError, true, "",
                                  "failed  InvalidAdUnit: The ad unit id is empty or unknown."}),
    [](const auto& info) { return info.param.name; });

TEST(LocalMediary, SettingsBlockSetsTheDefaultAndTheScriptOverridesIt) {
    Net n;
    // Starts from a copy of the current settings, so the short delays set by Net survive when
    // configure() takes the whole block again.
    LocalMediarySettings s = n.m.settings();
    s.interstitial.outcome = AdLoadOutcome::Fail;
    s.interstitial.errorCode = MediaryErrorCode::NoNetwork;
    // A message given in the settings replaces the standard text for the code, which is what the
    // expected line below shows.
    s.interstitial.errorMessage = "dashboard says no";
    n.m.configure(s);
    n.m.loadInterstitial("a");
    n.env.seconds(0.6);
    EXPECT_EQ(n.rec.take(), Calls{"failed a NoNetwork: dashboard says no"});
    // From here the scripted outcome wins over the settings block, which still says Fail.
    n.m.setLoadOutcome(AdFormat::Interstitial, AdLoadOutcome::Fill);
    n.m.loadInterstitial("a");
    n.env.seconds(0.6);
    EXPECT_EQ(n.rec.take(), Calls{"loaded a"});
    // Configuring again keeps what the script said.
    n.m.configure(s);
    // Showing spends the loaded ad, so the load that follows has to be a fresh request. It is
    // answered while the shown ad is still open, and it fills although the block just configured
    // says Fail.
    n.m.showInterstitial("a");
    n.m.loadInterstitial("a");
    n.env.seconds(0.6);
    EXPECT_EQ(n.rec.take(), (Calls{"displayed a", "loaded a"}));
}

TEST(LocalMediary, InitialisationCompletesOnceAndRefusesABrokenKey) {
    Net n;
    n.m.initializeSdk();
    // Waits past the 0.3 s start-up delay, so the missing callback means a refusal and not an
    // answer still on its way.
    n.env.seconds(0.5);
    EXPECT_TRUE(n.rec.calls.empty());
    EXPECT_FALSE(n.m.isInitialized());
    EXPECT_EQ(engine::Log::take(),
              std::vector<std::string>{"ad network: the SDK key is missing or malformed; ads stay off"});

    n.m.setSdkKey("a-good_key1");
    n.m.initializeSdk();
    n.m.initializeSdk();  // asked again while it runs: still one answer
    // 0.25 s falls short of the 0.3 s delay, and the next 0.1 s makes 0.35 s. The repeated call
    // neither restarts the wait nor adds a second line.
    n.env.seconds(0.25);
    EXPECT_FALSE(n.m.isInitialized());
    n.env.seconds(0.1);
    EXPECT_TRUE(n.m.isInitialized());
    EXPECT_EQ(n.rec.take(), Calls{"initialized 2"});
    n.m.initializeSdk();  // after it is done: answered again, in the next frame
    // Even when the answer is already known it is not given inside the call, so callers can rely
    // on it coming later.
    EXPECT_TRUE(n.rec.calls.empty());
    n.env.frames(1);
    EXPECT_EQ(n.rec.take(), Calls{"initialized 2"});
}

TEST(LocalMediary, FullscreenAdsShowOnceAndReportOnTheNextFrame) {
    Net n;
    n.m.showInterstitial("a");  // not loaded
    EXPECT_TRUE(n.rec.calls.empty());
    n.env.frames(1);
    EXPECT_EQ(n.rec.take(), Calls{"display failed a FullscreenAdNotReady"});

    n.m.loadInterstitial("a");
    n.m.loadInterstitial("b");
    n.env.seconds(0.6);
    // Drops the two "loaded" lines, so the list compared below holds display results alone.
    n.rec.take();
    n.m.showInterstitial("a");
    ASSERT_TRUE(n.m.fullscreen());
    EXPECT_EQ(n.m.overlays(), std::vector<std::string>{"interstitial"});
    EXPECT_TRUE(n.screen("Fullscreen")->activeSelf());
    EXPECT_FALSE(n.m.isInterstitialReady("a"));  // spent
    n.m.showInterstitial("b");                   // one full-screen ad at a time
    // Read after both show calls and before any frame runs, so it is the frame the calls were made
    // in. The last callback must carry the number right after it.
    const long long shown = engine::Time::frameCount();
    n.env.frames(1);
    EXPECT_EQ(n.rec.lastFrame, shown + 1);  // through the main-thread queue
    EXPECT_EQ(n.rec.take(), (Calls{"displayed a", "display failed b FullscreenAdAlreadyShowing"}));

    // The player taps the ad, then closes it.
    n.press(n.screen("Fullscreen/Creative"));
    n.press(n.screen("Fullscreen/Close"));
    // The ad is gone as soon as the tap is released, while the "hidden" callback waits for the
    // next frame. Code that reacts to the callback thus finds no full-screen ad in the way.
    EXPECT_FALSE(n.m.fullscreen());
    EXPECT_FALSE(n.screen("Fullscreen")->activeSelf());
    n.env.frames(1);
    EXPECT_EQ(n.rec.take(), (Calls{"clicked a", "hidden a"}));

    // No new load of b lies between its refused show above and this one. A display that fails
    // spends the ad as well, as the readiness check at the end shows.
    n.m.failNextDisplay(AdFormat::Interstitial, MediaryErrorCode::DisplayFailed);
    n.m.showInterstitial("b");
    n.env.frames(1);
    EXPECT_EQ(n.rec.take(), Calls{"display failed b DisplayFailed"});
    EXPECT_FALSE(n.m.isInterstitialReady("b"));
}

TEST(LocalMediary, RewardedVideoRewardsOnlyWhenWatchedToTheEnd) {
    Net n;
    n.m.loadRewardedAd("r");
    n.env.seconds(0.6);
    n.rec.take();
    n.m.showRewardedAd("r", std::string("giftbox"));
    n.env.seconds(1.0);
    // Revenue is reported with the display, not with the reward, so it is there after 1 s of a 2 s
    // video.
    EXPECT_EQ(n.rec.take(), (Calls{"rewarded displayed r", "rewarded paid r"}));
    ASSERT_TRUE(n.m.closeFullscreenAd());  // closed early: no reward
    // Runs well past the moment the video would have ended, to prove that closing cancels the
    // pending reward and does not merely delay it.
    n.env.seconds(3.0);
    EXPECT_EQ(n.rec.take(), Calls{"rewarded hidden r"});

    n.m.loadRewardedAd("r");
    n.env.seconds(0.6);
    n.rec.take();
    n.m.showRewardedAd("r", std::nullopt);
    // 2.1 s passes the 2 s length, so the reward arrives while the ad is still on screen and the
    // player has yet to close it.
    n.env.seconds(2.1);
    EXPECT_EQ(n.rec.take(),
              (Calls{"rewarded displayed r", "rewarded paid r", "reward r reward placement=<none>"}));
    EXPECT_TRUE(n.m.fullscreen()->rewardGranted);
    n.m.closeFullscreenAd();
    n.env.frames(1);
    // Closing after the reward adds just the hidden line; the reward is not given a second time.
    EXPECT_EQ(n.rec.take(), Calls{"rewarded hidden r"});
}

TEST(LocalMediary, AppOpenAdClosesThroughItsHiddenCallback) {
    Net n;
    n.m.loadAppOpenAd("o");
    n.env.seconds(0.6);
    ASSERT_TRUE(n.m.isAppOpenAdReady("o"));
    n.m.showAppOpenAd("o");
    EXPECT_EQ(n.m.overlays(), std::vector<std::string>{"appopen"});
    n.press(n.screen("Fullscreen/Close"));
    n.env.frames(1);
    // One line is the full list, because the recorder does not listen to the load and display
    // events of this format.
    EXPECT_EQ(n.rec.take(), Calls{"appopen hidden o"});
}

TEST(LocalMediary, FrequencyCapTurnsLoadsIntoNoFillUntilTheWindowPasses) {
    Net n;
    LocalMediarySettings s = n.m.settings();
    // One show per 10 s window.
    s.frequencyCap = {1, 10.0f, {}};
    n.m.configure(s);
    n.m.loadInterstitial("a");
    n.env.seconds(0.6);
    n.m.showInterstitial("a");  // shown at 0.6 s
    n.m.closeFullscreenAd();
    n.env.frames(1);
    n.rec.take();
    n.m.loadInterstitial("a");
    n.env.seconds(0.6);
    EXPECT_EQ(n.rec.take(), Calls{"failed a NoFill: The ad unit reached its frequency cap."});
    // The clock stands near 1.2 s here, so this brings it to about 10.7 s. A show at 0.6 s leaves
    // a 10 s window at 10.6 s, which makes the margin about 0.1 s: shortening this wait could turn
    // the last load into NoFill again.
    n.env.seconds(9.5);  // past 10.6 s: the show has left the window
    n.m.loadInterstitial("a");
    n.env.seconds(0.6);
    EXPECT_EQ(n.rec.take(), Calls{"loaded a"});
}

TEST(LocalMediary, BannersShowAtTheirPositionOnceLoadedAndRetryAfterFailing) {
    Net n;
    engine::Canvas::setDpi(240);  // 1.5 pixels per dp
    n.m.createBanner("top", AdPosition::TopCenter);
    n.m.showBanner("top");
    // Showing before the load is remembered: no second showBanner() follows, yet the banner is
    // visible once loaded.
    EXPECT_FALSE(n.m.unit(AdFormat::Banner, "top")->visible);  // not loaded yet
    n.env.seconds(0.6);
    EXPECT_EQ(n.rec.take(), Calls{"banner loaded top"});
    ASSERT_TRUE(n.m.unit(AdFormat::Banner, "top")->visible);
    engine::GameObject* view = n.m.overlayRoot()->findPath("Views/Banner 0");
    ASSERT_TRUE(view && view->activeInHierarchy());
    engine::Rect r = view->getComponent<engine::RectTransform>()->screenRect();
    // At 1.5 pixels per dp, 480 by 75 pixels is 320 by 50 dp. Half the width is 240, so the left
    // edge is 960 - 240 = 720. The top banner sits at y = 1080 - 75 = 1005, since y grows upwards.
    EXPECT_EQ(r, (engine::Rect{1920 / 2 - 240, 1080 - 75, 480, 75}));
    // Adaptive: as wide as the screen.
    n.m.setBannerExtraParameter("top", "adaptive_banner", "true");
    // The rectangle is read again without running a frame, so the parameter must resize a banner
    // already on screen at once.
    r = view->getComponent<engine::RectTransform>()->screenRect();
    EXPECT_EQ(r, (engine::Rect{0, 1080 - 75, 1920, 75}));
    n.m.hideBanner("top");
    EXPECT_FALSE(view->activeSelf());

    LocalMediarySettings s = n.m.settings();
    s.viewRetryDelay = 5.0f;
    n.m.configure(s);
    n.m.setLoadOutcome(AdFormat::Banner, AdLoadOutcome::NoFill);
    n.m.createBanner("bottom", AdPosition::BottomCenter);
    n.env.seconds(0.6);
    EXPECT_EQ(n.rec.take(), Calls{"banner failed bottom NoFill"});
    // Changed before the retry starts, so the retry fills. The failure came at 0.5 s, the retry is
    // due 5 s later and its load takes 0.5 s, which makes about 6 s. The checks fall at 4.6 s,
    // still quiet, and at 6.2 s, loaded, with no further call from the test.
    n.m.setLoadOutcome(AdFormat::Banner, AdLoadOutcome::Fill);
    n.env.seconds(4.0);
    EXPECT_TRUE(n.rec.calls.empty());
    n.env.seconds(1.6);
    EXPECT_EQ(n.rec.take(), Calls{"banner loaded bottom"});
    // The DPI is set through a static call, not through n, so it is put to 160 by hand before the
    // test ends.
    engine::Canvas::setDpi(160);
}

TEST(LocalMediary, ConsentIsAnsweredAtOnceHeadlessAndByThePlayerInAWindow) {
    Net n;
    n.m.showConsentDialog();
    // The network in n has no player to ask, so consent is granted inside the call and no overlay
    // appears.
    EXPECT_TRUE(n.m.hasUserConsent());
    EXPECT_TRUE(n.m.overlays().empty());

    // A windowed network asks the player.
    LocalMediary windowed(false);
    engine::sdk::Mediary::use(&windowed);
    windowed.showConsentDialog();
    EXPECT_EQ(windowed.overlays(), std::vector<std::string>{"consent"});
    engine::GameObject* allow = windowed.overlayRoot()->findPath("Screens/Consent/Box/Allow");
    n.press(allow);
    EXPECT_TRUE(windowed.hasUserConsent());
    EXPECT_TRUE(windowed.overlays().empty());
    // windowed is destroyed before n, so the installed network has to point back at n.m before
    // this scope ends.
    engine::sdk::Mediary::use(&n.m);
}

namespace {
// What the game reads of a player who holds the accelerator (W) and the brake (Space), pushes a tool stick,
// tilts the phone and keeps two fingers down.
struct Reads {
    float vertical, stick, tiltX;
    bool brake;
    int touches;
    static Reads now() {
        using engine::Input;
        return {Input::getAxis("Vertical"), Input::getAxis("Vertical1"), Input::acceleration().x,
                Input::getKey(engine::KeyCode::Space), Input::touchCount()};
    }
    bool none() const { return vertical == 0 && stick == 0 && tiltX == 0 && !brake && touches == 0; }
    // Exact float comparison works here because the axis and tilt values are expected back just as
    // they were set, and a held key gives a full 1.
    bool all() const { return vertical == 1 && stick == 0.7f && tiltX == 0.5f && brake && touches == 2; }
};
}  // namespace

// A full-screen ad, the consent dialog and the debugger cover the game: while one is up the game reads no
// key, axis, tilt or finger (the car does not drive on under an app-open ad); once it goes, what is still
// held reads again. Banners and MRECs cover only their corner and leave the controls alone.
TEST(LocalMediary, FullScreenOverlaysTakeTheGamesControlsWhileTheyShow) {
    Net n;
    LocalMediary& m = n.m;
    LocalMediary windowed(false);  // the consent dialog waits for a player only in a window
    // The comma joins both loads into the single loop body, so each id is loaded in both formats.
    for (const char* id : {"o", "i"}) m.loadAppOpenAd(id), m.loadInterstitial(id);
    m.createBanner("b", AdPosition::BottomCenter);
    m.showBanner("b");
    m.createMRec("r", AdPosition::CenterLeft);
    m.showMRec("r");
    n.env.seconds(0.6);
    ASSERT_TRUE(m.unit(AdFormat::Banner, "b")->visible && m.unit(AdFormat::MRec, "r")->visible);

    engine::Input::setKey(engine::KeyCode::W, true);
    engine::Input::setKey(engine::KeyCode::Space, true);
    engine::Input::setAxis("Vertical1", 0.7f);
    engine::Input::setAcceleration({0.5f, 0.0f, -0.8f});
    engine::Input::setTouchCount(2);
    EXPECT_TRUE(Reads::now().all()) << "banners and MRECs leave the controls alone";

    struct Case {
        const char* name;
        // The network whose overlays() is checked. It differs from m in the consent case.
        LocalMediary& net;
        std::function<void()> show, close;
    };
    // The cases run in this order and share m, so each close must really clear its cover: a second
    // full-screen ad would be refused while the first is up. The lambdas capture by reference and
    // are used within this test.
    const Case cases[] = {
        {"app-open ad", m, [&] { m.showAppOpenAd("o"); },
         [&] { n.press(m.overlayRoot()->findPath("Screens/Fullscreen/Close")); }},
        {"interstitial", m, [&] { m.showInterstitial("i"); }, [&] { m.closeFullscreenAd(); }},
        {"debugger", m, [&] { m.showMediationDebugger(); }, [&] { m.closeDebugger(); }},
        {"consent", windowed,
         [&] {
             engine::sdk::Mediary::use(&windowed);  // its buttons answer the network in use
             windowed.showConsentDialog();
         },
         [&] {
             n.press(windowed.overlayRoot()->findPath("Screens/Consent/Box/Deny"));
             engine::sdk::Mediary::use(&m);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        // Gives the cover one frame to take effect before the controls are read.
        n.env.frames(1);
        ASSERT_FALSE(c.net.overlays().empty());
        EXPECT_TRUE(Reads::now().none());
        // A key pressed under the cover is not seen going down either.
        engine::Input::setKey(engine::KeyCode::Escape, true);
        n.env.frames(1);
        EXPECT_FALSE(engine::Input::getKeyDown(engine::KeyCode::Escape));
        EXPECT_FALSE(engine::Input::getKey(engine::KeyCode::Escape));
        // Escape is let go while the cover is still up, so the keys held when it leaves are W and
        // Space again, as before the case.
        engine::Input::setKey(engine::KeyCode::Escape, false);
        c.close();
        n.env.frames(1);
        // The banner and the MRec were never hidden, so an empty list also shows that overlays()
        // does not count them.
        EXPECT_TRUE(c.net.overlays().empty());
        // Nothing was pressed again: the input kept the held state under the cover and merely hid
        // it from the game.
        EXPECT_TRUE(Reads::now().all());
    }
}
