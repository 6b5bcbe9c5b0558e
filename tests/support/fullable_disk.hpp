/*
 * Wraps SQLite's default file system so that a test can make its writes fail on demand. The
 * constructor copies the default VFS, replaces its open and registers the copy as the default; a
 * file opened through it gets a method table that forwards to the real file. The methods that take
 * up space look at `full` on every call, so setting it also affects files already open.
 * Connections opened through it must be closed before the object goes, since SQLite keeps a
 * pointer to the VFS inside it.
 */
#pragma once
#include <sqlite3.h>

namespace testing_support {

// A disk that fills up on demand: while `full` is set, every write, growth and shared-memory extension of a
// file fails as a full disk fails them (opening and reading go on). Made the default file system for the
// life of the object.
class FullableDisk {
public:
    FullableDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "fullable";
        // SQLite allocates szOsFile bytes for an open file, so one block holds the wrapper and,
        // right behind it, the real file's own state.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &open;
        // The file methods are given the file but not the VFS, so they reach the flag through this
        // static pointer. It holds one disk, so two must not live at once.
        instance() = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FullableDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        instance() = nullptr;
    }
    // SQLite holds the address of vfs_, and pAppData that of this object, so neither may move.
    FullableDisk(const FullableDisk&) = delete;
    FullableDisk& operator=(const FullableDisk&) = delete;
    bool full = false;

private:
    struct File {
        // Must come first: SQLite sees the block as a sqlite3_file, and the methods cast that
        // pointer back to File.
        sqlite3_file base;
        sqlite3_file* real;
    };
    static FullableDisk*& instance() {
        static FullableDisk* disk = nullptr;
        return disk;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static bool isFull() { return instance() && instance()->full; }
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* self = static_cast<FullableDisk*>(vfs->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        const int rc = self->real_->xOpen(self->real_, name, file->real, flags, outFlags);
        // SQLite calls xClose whenever pMethods is set, even after a failed open. Passing a null
        // on keeps it from closing a real file that has no methods.
        file->base.pMethods = file->real->pMethods ? &methods() : nullptr;
        return rc;
    }
    static const sqlite3_io_methods& methods() {
        static const sqlite3_io_methods m = [] {
            sqlite3_io_methods io{};
            // Version 3 announces the shared-memory methods and xFetch/xUnfetch; with a lower
            // number SQLite would not use them all.
            io.iVersion = 3;
            io.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
            io.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
                return real(f)->pMethods->xRead(real(f), b, n, at);
            };
            io.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
                return isFull() ? SQLITE_FULL : real(f)->pMethods->xWrite(real(f), b, n, at);
            };
            io.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return isFull() ? SQLITE_IOERR_TRUNCATE : real(f)->pMethods->xTruncate(real(f), size);
            };
            io.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
            io.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return real(f)->pMethods->xFileSize(real(f), size);
            };
            io.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
            io.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
            io.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return real(f)->pMethods->xCheckReservedLock(real(f), out);
            };
            io.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return real(f)->pMethods->xFileControl(real(f), op, arg);
            };
            io.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
            io.xDeviceCharacteristics = [](sqlite3_file* f) {
                return real(f)->pMethods->xDeviceCharacteristics(real(f));
            };
            // With `extend` zero the call goes through even on a full disk, so shared memory that
            // already exists can still be mapped.
            io.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                return isFull() && extend ? SQLITE_IOERR_SHMSIZE
                                          : real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
            };
            io.xShmLock = [](sqlite3_file* f, int at, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), at, n, flags);
            };
            io.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            io.xShmUnmap = [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); };
            io.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                return real(f)->pMethods->xFetch(real(f), at, n, out);
            };
            io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                return real(f)->pMethods->xUnfetch(real(f), at, p);
            };
            return io;
        }();
        return m;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

}  // namespace testing_support
