#pragma once

namespace app {
class Session;
// Each area of the game registers its input-script commands in a file of its own
// (app/commands_<area>.cpp), declared here and called once from Session's constructor.

/// axis, key, tilt, touches, platform
void registerInputCommands(Session& session);
}  // namespace app
