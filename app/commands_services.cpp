// Script commands for the platform and the outside services: focus, network, the wall clock and the
// local test-ad network; and the dump's "ads" section.
#include <chrono>
#include <cmath>

#include "app/commands.hpp"
#include "app/recorder.hpp"
#include "app/session.hpp"
#include "engine/core/application.hpp"
#include "engine/sdk/local_mediary.hpp"
#include "game/aids/ads_dump.hpp"

namespace app {
namespace {
// How far the script may move the wall clock in one run, in seconds: about 31 years.
constexpr double kMostClockSeconds = 1e9;
}  // namespace

// Focus acts on this session's engine, while network, clock and ads go through calls that need no
// session; that is why only the focus command captures it.
void registerServicesCommands(Session& session) {
    using Args = ScriptRunner::Args;
    ScriptRunner& script = session.script();

    script.add("focus", "focus lost|gained", [&session](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "focus lost|gained");
        if (a[0] == "lost")
            session.engine().setFocus(false);
        else if (a[0] == "gained")
            session.engine().setFocus(true);
        else
            throw ScriptError("usage: focus lost|gained");
    });

    // Either word leaves an override in force; the command has no word that lifts it.
    script.add("network", "network on|off", [](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "network on|off");
        if (a[0] == "on")
            engine::Application::setNetworkOverride(true);
        else if (a[0] == "off")
            engine::Application::setNetworkOverride(false);
        else
            throw ScriptError("usage: network on|off");
    }, ScriptRunner::Recorded::AsWritten);

    script.add("clock", "clock +SECONDS", [](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "clock +SECONDS");
        const std::string& s = a[0];
        // The plus sign is optional: "+30" and "30" both give 30. A lone "+" is passed on whole,
        // and "+-5" becomes "-5", which the next check refuses.
        const std::string number = s.size() > 1 && s[0] == '+' ? s.substr(1) : s;
        // Tested apart from the range below so that a negative number gets a message about
        // direction, not about the limit.
        if (ScriptRunner::toNumber(number) < 0) throw ScriptError("the clock only moves forward: clock +SECONDS");
        // The clock counts in nanoseconds: past a few centuries from now it would overflow.
        const double moved = std::chrono::duration<double>(engine::Application::clockOffset()).count();
        // The limit is on the total for the run, not on one command: with 999,999,000 seconds
        // already moved, 1,000 more are accepted and 1,001 are not. The whole allowance is 1e18
        // nanoseconds, while a signed 64-bit count ends near 9.2e18.
        const double secs = ScriptRunner::toNumber(number, 0, kMostClockSeconds - moved,
                                                   "clock +SECONDS (at most " + std::to_string(
                                                       static_cast<long long>(kMostClockSeconds)) + " in a run)");
        moveWallClock(secs);
    }, ScriptRunner::Recorded::AsWritten);

    script.add("ads", "ads fill|nofill|fail FORMAT [CODE] | ads close", [](const Args& a) {
        const char* usage = "usage: ads fill|nofill|fail FORMAT [CODE], or ads close";
        if (a.empty()) throw ScriptError(usage);
        // Asked for on each command, since active() can be null. Without the local test network,
        // every form of the command ends in this error, close included.
        auto* network = engine::sdk::LocalMediary::active();
        if (!network) throw ScriptError("the ad network in use is not the local test network");
        if (a[0] == "close") {
            ScriptRunner::expectArgs(a, 1, "ads close");
            network->closeFullscreenAd();
            return;
        }
        // Left unset on purpose: each branch below either assigns it or throws.
        engine::sdk::AdLoadOutcome outcome;
        if (a[0] == "fill")
            outcome = engine::sdk::AdLoadOutcome::Fill;
        else if (a[0] == "nofill")
            outcome = engine::sdk::AdLoadOutcome::NoFill;
        else if (a[0] == "fail")
            outcome = engine::sdk::AdLoadOutcome::Fail;
        else
            throw ScriptError(usage);
        // The count includes the outcome word: "fill banner" is 2 and "fail banner CODE" is 3. A
        // code after fill or nofill is therefore a usage error, not something silently ignored.
        const size_t most = outcome == engine::sdk::AdLoadOutcome::Fail ? 3 : 2;
        if (a.size() < 2 || a.size() > most) throw ScriptError(usage);
        engine::sdk::AdFormat format;
        if (!engine::sdk::adFormatFromName(a[1], format))
            throw ScriptError("unknown ad format '" + a[1] +
                              "' (banner, mrec, interstitial, rewarded, appopen)");
        // The code used when fail names none. It is also what goes along with fill and nofill,
        // which cannot carry a code of their own.
        engine::sdk::MediaryErrorCode code = engine::sdk::MediaryErrorCode::NetworkError;
        if (a.size() == 3 && !engine::sdk::errorCodeFromName(a[2], code))
            throw ScriptError("unknown error code '" + a[2] + "'");
        network->setLoadOutcome(format, outcome, code);
    }, ScriptRunner::Recorded::AsWritten);

    StateDump::addAdsSection();
}

}  // namespace app
