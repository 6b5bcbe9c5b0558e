/*
 * Checks Application's static interface: finding a default route in the text of two route tables,
 * forcing the network state, filtering links before they reach the opener, and moving the clock.
 * The two parameterised suites send their rows through one test body each, so a new case is a new
 * row. The override, the opener and the clock's offset outlive a test, so the tests that touch
 * them reset Application before and after.
 */
#include "engine/core/application.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"

using engine::Application;

namespace {
// Column titles put before the IPv4 rows of each case. Addresses and masks in the rows are hex
// with the bytes reversed, so the mask 00FFFFFF covers the first 24 bits.
constexpr const char* kV4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

struct RouteCase {
    // Becomes part of the test's name through the generator at the end of the suite, so it must be
    // unique there and hold only letters, digits and underscores.
    const char* name;
    std::string ipv4;  // lines after the header
    // The whole IPv6 table: it goes to the parser without a header in front.
    std::string ipv6;
    bool online;
};
// Names the case in test listings.
inline void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.name;
}

class Routes : public ::testing::TestWithParam<RouteCase> {};
}  // namespace

TEST_P(Routes, OnlineOnlyWithAUsableDefaultRoute) {
    const RouteCase& c = GetParam();
    // One usable default in either table is enough: Ipv6Default expects true although its IPv4
    // text is the header alone.
    EXPECT_EQ(Application::routeTablesHaveDefaultRoute(kV4Header + c.ipv4, c.ipv6), c.online);
}

// A zero destination is not sufficient by itself. The flags must say up and must not say reject:
// 0003 passes, 0002 is not up, and 0201 is up but rejects. A default on the loopback is refused
// even when it is up.
INSTANTIATE_TEST_SUITE_P(
    Cases, Routes,
    ::testing::Values(
        RouteCase{"DefaultViaEthernet", "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "",
                  true},
        RouteCase{"LocalSubnetOnly", "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", "",
                  false},
        RouteCase{"DefaultThatIsDown", "wlan0\t00000000\t0101A8C0\t0002\t0\t0\t600\t00000000\t0\t0\t0\n", "",
                  false},
        RouteCase{"DefaultReject", "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n", "", false},
        RouteCase{"DefaultThroughLoopback", "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", "",
                  false},
        RouteCase{"Ipv6Default", "",
                  "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                  "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n",
                  true},
        RouteCase{"Ipv6LoopbackRejectOnly", "",
                  "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                  "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n"
                  "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
                  "00000000000000000000000000000000 00000100 00000002 00000000 00000001     eth0\n",
                  false},
        RouteCase{"NothingReadable", "garbage\n", "short line\n", false}),
    [](const auto& info) { return info.param.name; });

TEST(Application, NetworkOverrideWinsUntilCleared) {
    Application::resetForTests();
    Application::setNetworkOverride(false);
    EXPECT_EQ(Application::internetReachability(), Application::Reachability::NotReachable);
    // A second override replaces the first without a clear in between.
    Application::setNetworkOverride(true);
    EXPECT_EQ(Application::internetReachability(), Application::Reachability::ViaLocalArea);
    Application::clearNetworkOverride();
    Application::resetForTests();
}

struct LinkCase {
    const char* url;
    bool opens;
};
// Names the case in test listings.
inline void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.url;
}

class Links : public ::testing::TestWithParam<LinkCase> {};

TEST_P(Links, OnlyWebAndStoreLinksReachTheOpenerAsGiven) {
    const LinkCase c = GetParam();
    Application::resetForTests();
    std::vector<std::string> handed;
    // The opener holds a reference to a local vector, so it has to be unset before this body ends.
    // The checks below are EXPECTs, which let a failing case still reach that clean-up.
    Application::setURLOpener([&handed](const std::string& u) {
        handed.push_back(u);
        return true;
    });
    engine::Log::clear();
    EXPECT_EQ(Application::openURL(c.url), c.opens);
    if (c.opens) {
        EXPECT_EQ(handed, std::vector<std::string>{c.url});
        EXPECT_TRUE(engine::Log::take().empty());
    } else {
        EXPECT_TRUE(handed.empty());
        // One line, whatever the link holds: a line break in it is written escaped.
        std::string shown;
        for (char ch : std::string(c.url)) shown += ch == '\n' ? std::string("\\x0a") : std::string(1, ch);
        // The row with a line break before --x must be logged with the four characters \x0a in its
        // place, which keeps the log entry on one line.
        EXPECT_EQ(engine::Log::take(), std::vector<std::string>{"refused to open link: " + shown});
    }
    Application::setURLOpener(nullptr);
    Application::resetForTests();
}

// The scheme is matched without regard to case, yet the link is handed over in its own spelling.
// Refused rows have a scheme off the list, no slashes after it, no host, or a space or line break
// inside.
INSTANTIATE_TEST_SUITE_P(Cases, Links,
                         ::testing::Values(LinkCase{"https://delvecraft.example/store?id=1&x=2", true},
                                           LinkCase{"HTTP://example.org/", true},
                                           LinkCase{"market://details?id=com.example.game", true},
                                           LinkCase{"itms-apps://apps.example/app/id1", true},
                                           LinkCase{"itms-appss://apps.example/app/id1", true},
                                           LinkCase{"", false}, LinkCase{"https://", false},
                                           LinkCase{"https:///etc/passwd", false},
                                           LinkCase{"http:example.org", false},
                                           LinkCase{"file:///etc/passwd", false},
                                           LinkCase{"javascript:alert(1)", false}, LinkCase{"--help", false},
                                           LinkCase{"https://example.org/a b", false},
                                           LinkCase{"https://example.org/\n--x", false},
                                           LinkCase{"https://example.org/;rm -rf ~", false}));

TEST(Application, ClockMovesByFractionsOfASecond) {
    Application::resetForTests();
    const auto before = Application::now();
    Application::advanceClock(std::chrono::milliseconds(1500));
    const auto moved = Application::now() - before;
    // An offset cut to whole seconds would move the clock by 1000 ms and fail here. The upper
    // bound leaves one second for time that really passes between the two reads.
    EXPECT_GE(moved, std::chrono::milliseconds(1500));
    EXPECT_LT(moved, std::chrono::milliseconds(2500));
    Application::resetForTests();
}
