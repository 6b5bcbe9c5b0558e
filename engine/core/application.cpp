#include "engine/core/application.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/log.hpp"

extern char** environ;

namespace engine {
namespace {
struct AppState {
    Platform platform = Platform::Desktop;
    bool quit = false;
    bool focused = true;
    std::function<bool(const std::string&)> opener;
    std::vector<std::string> opened;
    std::chrono::seconds clockOffset{0};
    std::optional<bool> network;
};
AppState& st() {
    static AppState s;
    return s;
}

bool spawnOpener(const std::string& url) {
    // xdg-open gets the link as one argument; no shell sees it.
    const char* prog = "xdg-open";
    std::string arg = url;
    char* argv[] = {const_cast<char*>(prog), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0) return false;
    // Reap it without blocking the frame for long: the opener returns at once.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}

// A default route other than loopback: the desktop's notion of "reachable".
bool hasNonLoopbackRoute() {
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // header
    while (std::getline(routes, line)) {
        std::istringstream in(line);
        std::string iface, dest;
        in >> iface >> dest;
        if (!iface.empty() && iface != "lo") return true;
    }
    std::ifstream routes6("/proc/net/ipv6_route");
    while (std::getline(routes6, line)) {
        std::istringstream in(line);
        std::string f[10];
        for (auto& x : f) in >> x;
        if (!f[9].empty() && f[9] != "lo") return true;
    }
    return false;
}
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
            if ((scheme == "http" || scheme == "https") && url.substr(colon, 3) != "://") return false;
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

std::chrono::system_clock::time_point Application::now() { return std::chrono::system_clock::now() + st().clockOffset; }
void Application::advanceClock(std::chrono::seconds s) { st().clockOffset += s; }

Application::Reachability Application::internetReachability() {
    auto& s = st();
    bool online = s.network ? *s.network : hasNonLoopbackRoute();
    return online ? Reachability::ViaLocalArea : Reachability::NotReachable;
}
void Application::setNetworkOverride(bool online) { st().network = online; }
void Application::clearNetworkOverride() { st().network.reset(); }

void Application::resetForTests() {
    auto opener = st().opener;
    st() = AppState{};
    st().opener = std::move(opener);
}

}  // namespace engine
