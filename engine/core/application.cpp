#include "engine/core/application.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace engine {
namespace {
struct AppState {
    Platform platform = Platform::Desktop;
    bool quit = false;
    bool focused = true;
    std::function<bool(const std::string&)> opener;
    std::vector<std::string> opened;
    std::chrono::system_clock::duration clockOffset{0};
    /// when the clock follows the frames: the machine's time at real time 0 of the frames
    std::optional<std::chrono::system_clock::time_point> frameClockBase;
    std::optional<bool> network;
};
AppState& st() {
    static AppState s;
    return s;
}

#ifdef __EMSCRIPTEN__
// In a browser the link opens in a new tab, cut off from the game's page (no opener, no referrer). The
// browser allows it while the player's last touch is recent, as it is when a button's click opens it. A
// tab opened without an opener is not handed back, so whether a blocker stopped it cannot be told.
EM_JS(void, openInNewTab, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener,noreferrer"); });
bool spawnOpener(const std::string& url) {
    openInNewTab(url.c_str());
    return true;
}
#else
bool spawnOpener(const std::string& url) {
    // xdg-open gets the link as one argument; no shell sees it.
    const char* prog = "xdg-open";
    std::string arg = url;
    char* argv[] = {const_cast<char*>(prog), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0) return false;
    // The opener may take a while (it starts a browser); wait for it aside so that the frame goes on and
    // no finished child is left behind as a zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
#endif

constexpr unsigned kRouteUp = 0x0001;
constexpr unsigned kRouteReject = 0x0200;

bool hexField(const std::string& s, unsigned long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtoull(s.c_str(), &end, 16);
    return end && *end == '\0';
}
}  // namespace

bool Application::routeTablesHaveDefaultRoute(std::string_view ipv4, std::string_view ipv6) {
    // IPv4 (/proc/net/route): Iface Destination Gateway Flags RefCnt Use Metric Mask ..., in hex.
    std::istringstream v4{std::string(ipv4)};
    std::string line;
    std::getline(v4, line);  // header
    while (std::getline(v4, line)) {
        std::istringstream in(line);
        std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
        if (!(in >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
        unsigned long long d = 0, f = 0, m = 0;
        if (!hexField(dest, d) || !hexField(flags, f) || !hexField(mask, m)) continue;
        if (iface != "lo" && d == 0 && m == 0 && (f & kRouteUp) && !(f & kRouteReject)) return true;
    }
    // IPv6 (/proc/net/ipv6_route): dest prefixlen src srcprefixlen nexthop metric refcnt use flags iface.
    std::istringstream v6{std::string(ipv6)};
    while (std::getline(v6, line)) {
        std::istringstream in(line);
        std::string f[10];
        bool complete = true;
        for (auto& x : f) complete = complete && static_cast<bool>(in >> x);
        if (!complete) continue;
        unsigned long long prefix = 1, flags = 0;
        if (!hexField(f[1], prefix) || !hexField(f[8], flags)) continue;
        const bool anyDest = f[0].find_first_not_of('0') == std::string::npos;
        if (f[9] != "lo" && anyDest && prefix == 0 && (flags & kRouteUp) && !(flags & kRouteReject)) return true;
    }
    return false;
}

namespace {
#ifdef __EMSCRIPTEN__
// In a browser: its own online state (the page's network link, as the browser sees it).
EM_JS(int, browserOnline, (), { return navigator.onLine ? 1 : 0; });
bool hasDefaultRoute() { return browserOnline() != 0; }
#else
// The desktop's notion of "reachable": a default route that is up, not a reject route and not through
// the loopback interface. A machine on a local network without a way out counts as offline.
bool hasDefaultRoute() {
    auto slurp = [](const char* path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    return Application::routeTablesHaveDefaultRoute(slurp("/proc/net/route"), slurp("/proc/net/ipv6_route"));
}
#endif
}  // namespace

Platform Application::platform() { return st().platform; }
void Application::setPlatform(Platform p) { st().platform = p; }
void Application::quit() { st().quit = true; }
bool Application::quitRequested() { return st().quit; }
void Application::clearQuitRequest() { st().quit = false; }
bool Application::isFocused() { return st().focused; }
void Application::setFocusedState(bool f) { st().focused = f; }

bool Application::isOpenableURL(std::string_view url) {
    if (url.empty() || url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* allowed[] = {"http", "https", "market", "itms-apps", "itms-appss"};
    for (const char* a : allowed)
        if (scheme == a) {
            // http(s) links need a host part.
            if ((scheme == "http" || scheme == "https") &&
                (url.substr(colon, 3) != "://" || url.size() == colon + 3 || url[colon + 3] == '/'))
                return false;
            return true;
        }
    return false;
}

bool Application::openURL(std::string_view url) {
    std::string u(url);
    if (!isOpenableURL(u)) {
        Log::write("refused to open link: " + u);
        return false;
    }
    auto& s = st();
    bool ok = s.opener ? s.opener(u) : spawnOpener(u);
    if (ok) s.opened.push_back(u);
    else Log::write("could not open link: " + u);
    return ok;
}

void Application::setURLOpener(std::function<bool(const std::string&)> opener) { st().opener = std::move(opener); }
const std::vector<std::string>& Application::openedURLs() { return st().opened; }

namespace {
double framesRealTime() {
    const Engine* e = Engine::current();
    return e ? e->realTime() : 0.0;
}
}  // namespace

std::chrono::system_clock::time_point Application::now() {
    const auto& s = st();
    if (!s.frameClockBase) return std::chrono::system_clock::now() + s.clockOffset;
    const auto frames = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(framesRealTime()));
    return *s.frameClockBase + frames + s.clockOffset;
}
void Application::setClockFollowsFrames(bool follow) {
    if (follow == clockFollowsFrames()) return;
    auto& s = st();
    if (follow) {
        s.frameClockBase = std::chrono::system_clock::now() -
                           std::chrono::duration_cast<std::chrono::system_clock::duration>(
                               std::chrono::duration<double>(framesRealTime()));
    } else {
        s.frameClockBase.reset();
    }
}
bool Application::clockFollowsFrames() { return st().frameClockBase.has_value(); }
void Application::advanceClock(std::chrono::system_clock::duration d) { st().clockOffset += d; }
std::chrono::system_clock::duration Application::clockOffset() { return st().clockOffset; }

Application::Reachability Application::internetReachability() {
    auto& s = st();
    bool online = s.network ? *s.network : hasDefaultRoute();
    return online ? Reachability::ViaLocalArea : Reachability::NotReachable;
}
void Application::setNetworkOverride(bool online) { st().network = online; }
void Application::clearNetworkOverride() { st().network.reset(); }
bool Application::networkOverridden() { return st().network.has_value(); }
bool Application::machineOnline() { return hasDefaultRoute(); }

void Application::resetForTests() {
    auto opener = st().opener;
    st() = AppState{};
    st().opener = std::move(opener);
}

}  // namespace engine
