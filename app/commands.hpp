#pragma once

namespace app {
class Session;
// Each area of the game registers its input-script commands in a file of its own
// (app/commands_<area>.cpp), declared here and called once from Session's constructor.

/// press, down, up and pointer; the dump's "hud" field.
void registerHudCommands(Session& session);
/// focus, network, clock, ads; and the dump's "ads" section.
void registerServicesCommands(Session& session);
/// axis, key, tilt, touches, platform
void registerInputCommands(Session& session);
/// screenshot FILE: draws a frame and writes it as a PNG (in a window only).
void registerRenderCommands(Session& session);
/// window key|mouse|click|pad: the player's devices, through the window's event queue (in a window only).
void registerWindowCommands(Session& session);
/// autoplay [SECONDS]: the autopilot plays the running level; the dump's "autopilot" field.
void registerAutopilotCommands(Session& session);
/// The notice on the screen while progress cannot be saved, and the dump's "saving" field.
void registerSavingNotice(Session& session);
/// --demo: the demo player plays before each frame from now on, its caption drawn on the screen; the
/// dump's "autopilot" field is its autopilot's.
void startDemo(Session& session);
}  // namespace app
