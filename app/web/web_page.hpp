#pragma once
#include <string>

namespace app {
class Session;
}

namespace app::web {

/// The functions the page's script calls (tilt from the motion sensor, the page hidden) and those its tests
/// and a developer's console use (the state dump, an input script, where a button is), as exports named
/// delvecraft_*. `runFrame` runs one frame at once (the game takes in a hidden page before frames stop).
void installPageHooks(Session& session, void (*runFrame)());
/// Tells the page that the game runs: its frames are coming and the delvecraft_* functions can be called.
void showStarted();
/// Tells the page that the game has stopped: `why` is the error, empty when the player quit.
void showEnd(const std::string& why);

}  // namespace app::web
