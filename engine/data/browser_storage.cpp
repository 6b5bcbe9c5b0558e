// The web build's save-store persistence: an SQLite file-system layer over the default one that notes every
// change to a file, and the browser side that copies the folder into IndexedDB after the frame that changed
// it, with the frame loop paused until the browser reports the copy complete.
#ifdef __EMSCRIPTEN__
#include "engine/data/browser_storage.hpp"

#include <emscripten/emscripten.h>
#include <sqlite3.h>

#include <cstring>

#include "engine/core/log.hpp"

namespace engine {
namespace {

struct State {
    void (*ready)(bool) = nullptr;
    sqlite3_vfs* base = nullptr;
    sqlite3_vfs shim{};
    bool busy = false;
    /// files changed again while a copy was on its way (outside the frame loop): copy once more
    bool again = false;
    /// the frame loop was paused for the write on its way
    bool paused = false;
};
State& st() {
    static State s;
    return s;
}

// clang-format off
EM_JS(void, mountStorage, (const char* folder), {
    var dir = UTF8ToString(folder);
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    // Asks the browser not to clear the storage when space runs short (it may say no; nothing else changes).
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function() {});
    FS.syncfs(true, function(err) {
        if (err) console.error("browser storage: could not load the saved files: " + err);
        _delvecraft_storage_loaded(err ? 0 : 1);
    });
});
// clang-format on

// clang-format off
EM_JS(int, frameLoopIsSet, (), { return Browser.mainLoop.func ? 1 : 0; });

// Runs after the current frame (a microtask), when SQLite has finished its transaction and the folder is
// whole; repeats while files changed during the copy.
EM_JS(void, persistAfterFrame, (), {
    Promise.resolve().then(function() {
        FS.syncfs(false, function(err) {
            if (err) console.error("browser storage: could not store the saved files: " + err);
            _delvecraft_storage_persisted(err ? 0 : 1);
        });
    });
});
// clang-format on

void changed() {
    State& s = st();
    if (s.busy) {
        s.again = true;
        return;
    }
    s.busy = true;
    // The game goes on only once the browser holds the write: no frame runs until then.
    s.paused = frameLoopIsSet() != 0;
    if (s.paused) emscripten_pause_main_loop();
    persistAfterFrame();
}

// A file of the shim: the default layer's file follows this header in the same allocation.
struct alignas(8) ShimFile {
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f)->real();
}

int shimClose(sqlite3_file* f) {
    return realOf(f)->pMethods->xClose(realOf(f));
}
int shimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return realOf(f)->pMethods->xRead(realOf(f), p, n, at);
}
int shimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    const int rc = realOf(f)->pMethods->xWrite(realOf(f), p, n, at);
    changed();
    return rc;
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    const int rc = realOf(f)->pMethods->xTruncate(realOf(f), size);
    changed();
    return rc;
}
int shimSync(sqlite3_file* f, int flags) {
    const int rc = realOf(f)->pMethods->xSync(realOf(f), flags);
    changed();
    return rc;
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int shimLock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int shimUnlock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int shimCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int shimSectorSize(sqlite3_file* f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int shimDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

// Version 1 of the methods: no shared memory (the web build has no WAL) and no memory mapping.
const sqlite3_io_methods kShimMethods = {
    1,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int shimOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
    auto* shim = reinterpret_cast<ShimFile*>(file);
    std::memset(&shim->base, 0, sizeof shim->base);
    const int rc = base->xOpen(base, name, shim->real(), flags, outFlags);
    // SQLite calls xClose only when the file got methods; the real file's xClose is reached through them.
    shim->base.pMethods = shim->real()->pMethods ? &kShimMethods : nullptr;
    return rc;
}

int shimDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    sqlite3_vfs* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
    const int rc = base->xDelete(base, name, syncDir);
    changed();
    return rc;
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void delvecraft_storage_loaded(int ok) {
    if (!ok) Log::write("browser storage could not be read; starting without what earlier visits kept");
    if (auto ready = st().ready) ready(ok != 0);
}

EMSCRIPTEN_KEEPALIVE void delvecraft_storage_persisted(int ok) {
    State& s = st();
    if (!ok) Log::write("browser storage: a write could not be stored");
    if (s.again) {
        s.again = false;
        persistAfterFrame();
        return;
    }
    s.busy = false;
    if (s.paused) {
        s.paused = false;
        emscripten_resume_main_loop();
    }
}
}

void BrowserStorage::open(const std::string& folder, void (*ready)(bool)) {
    State& s = st();
    s.ready = ready;
    if (!s.base) {
        s.base = sqlite3_vfs_find(nullptr);
        s.shim = *s.base;
        s.shim.zName = "browser-storage";
        s.shim.pAppData = s.base;
        s.shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + s.base->szOsFile;
        s.shim.xOpen = shimOpen;
        s.shim.xDelete = shimDelete;
        s.shim.pNext = nullptr;
        sqlite3_vfs_register(&s.shim, 1);
    }
    mountStorage(folder.c_str());
}

bool BrowserStorage::busy() {
    return st().busy;
}

}  // namespace engine
#endif
