/*
 * Decides which input calls reach the listener, using nesting counts in one shared state that
 * scope objects raise when built and lower when destroyed.
 */
#include "engine/core/input_tap.hpp"

namespace engine {
namespace {
struct TapState {
    InputTap::Listener* listener = nullptr;
    /// reported calls under way (their nested calls are not reported)
    int calls = 0;
    int gameRuns = 0;
    int fromDevices = 0;
    int quiet = 0;
};
TapState& st() {
    static TapState s;
    return s;
}
}  // namespace

void InputTap::listen(Listener* listener) { st().listener = listener; }

InputTap::Call::Call() {
    const TapState& s = st();
    // Read before the count rises, so an outermost call sees 0 and a call nested in it sees 1 and
    // goes unreported. FromDevices overrides GameRuns, but not Quiet.
    report_ = s.listener && s.calls == 0 && s.quiet == 0 && (s.gameRuns == 0 || s.fromDevices > 0);
    ++st().calls;
}
InputTap::Call::~Call() { --st().calls; }
InputTap::Listener* InputTap::Call::operator->() const { return st().listener; }

InputTap::GameRuns::GameRuns() { ++st().gameRuns; }
InputTap::GameRuns::~GameRuns() { --st().gameRuns; }
InputTap::FromDevices::FromDevices() { ++st().fromDevices; }
InputTap::FromDevices::~FromDevices() { --st().fromDevices; }
InputTap::Quiet::Quiet() { ++st().quiet; }
InputTap::Quiet::~Quiet() { --st().quiet; }

bool InputTap::fromDevices() { return st().fromDevices > 0; }

}  // namespace engine
