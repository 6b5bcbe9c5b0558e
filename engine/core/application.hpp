#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Platform { Desktop, Android, IPhone };

/// Where the program runs and what it may ask of the platform: quitting, focus, outside links, the clock.
class Application {
public:
    static Platform platform();
    static void setPlatform(Platform p);
    static bool isMobilePlatform() { return platform() != Platform::Desktop; }

    static void quit();
    static bool quitRequested();
    static void clearQuitRequest();

    static bool isFocused();

    /// Opens an outside link in the system's browser or store. Only http, https and store-page links are
    /// passed on, as one argument and never through a shell; anything else is logged and dropped.
    /// Returns whether the link was handed to the opener.
    static bool openURL(std::string_view url);
    static bool isOpenableURL(std::string_view url);
    /// Replaces the platform's opener (tests and headless runs record instead of opening).
    static void setURLOpener(std::function<bool(const std::string&)> opener);
    /// Links handed to the opener in this run.
    static const std::vector<std::string>& openedURLs();

    /// The local wall clock, which tests can move forward.
    static std::chrono::system_clock::time_point now();
    static void advanceClock(std::chrono::system_clock::duration d);
    /// The wall clock follows the frames' real time (the engine's realtimeSinceStartup) from the time it
    /// was switched on, plus what advanceClock() added, instead of the machine's clock: runs with a fixed
    /// frame step (headless runs, recordings and their replays) then read the same time at the same
    /// frame, however fast the machine is.
    static void setClockFollowsFrames(bool follow);
    static bool clockFollowsFrames();
    /// How far the clock has been moved.
    static std::chrono::system_clock::duration clockOffset();

    /// Network reachability as the platform reports it.
    enum class Reachability { NotReachable, ViaCarrierData, ViaLocalArea };
    static Reachability internetReachability();
    /// Desktop reachability from the kernel's route tables (the text of /proc/net/route and
    /// /proc/net/ipv6_route): true when a default route is up and does not go through loopback.
    static bool routeTablesHaveDefaultRoute(std::string_view ipv4, std::string_view ipv6);
    /// Forces reachability (tests, the script's "network" command) until clearNetworkOverride().
    static void setNetworkOverride(bool online);
    static void clearNetworkOverride();
    static bool networkOverridden();
    /// What the machine itself says (its route tables, or the browser), whatever the override.
    static bool machineOnline();

    /// Called by the engine when the platform reports a focus change.
    static void setFocusedState(bool f);
    /// Resets every setting to its default (tests).
    static void resetForTests();
};

}  // namespace engine
