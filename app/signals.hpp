#pragma once

namespace app {

/// SIGINT and SIGTERM end a run cleanly: the handler only notes the signal, and every loop of frames, the
/// script runner and the window's loop stop at the next frame; the program then shuts the game down
/// (closing the save store) and exits with 128 + the signal (130, 143). A second signal while the first
/// is being handled ends the program at once, as the signal would by itself.
void installStopSignals();
/// The signal that asked the run to stop, or 0.
int stopSignal();
/// Forgets a noted signal (tests).
void clearStopSignal();

}  // namespace app
