#pragma once
#include <string>

namespace engine {

/// The save store's home in a browser (the web build only): the browser's persistent storage (IndexedDB)
/// mounted as a folder. What SQLite writes there is handed to the browser before the next frame runs: the
/// frame loop stands still from the frame that wrote until the browser has the write, so a tab closed
/// once the game has gone on loses nothing it had stored.
class BrowserStorage {
  public:
    /// Mounts the storage at `folder` and loads what earlier visits kept there, then calls `ready` (with
    /// false when the browser's storage could not be read: the game then starts from an empty folder).
    static void open(const std::string& folder, void (*ready)(bool loaded));
    /// Whether a write is still on its way to the browser's storage.
    static bool busy();
};

}  // namespace engine
