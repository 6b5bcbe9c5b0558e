#include "engine/data/key_value_store.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "engine/core/log.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Keys are BLOBs, not TEXT: SQLite leaves TEXT with embedded NULs or invalid UTF-8 undefined, while BLOBs
// compare byte by byte and then by length, exactly as std::string does, so ORDER BY gives all() its order.
// `value` has no declared type, so SQLite keeps each value as it was bound (an integral float stays REAL).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
    "WITHOUT ROWID";
constexpr const char* kSelectOne = "SELECT kind, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM prefs ORDER BY key";

// What a row holds. A float NaN is stored as NULL, as SQLite cannot store a NaN.
enum Kind : int { kIntKind = 0, kFloatKind = 1 };

// How long a store waits for another process holding the file (a second copy of the game, a backup tool),
// in ms. The caller is usually the frame loop, so past this the value is kept in memory and written later
// without waiting again.
constexpr int kBusyTimeoutMs = 1000;
// When the store closes, values still kept in memory get this long to be written.
constexpr int kCloseTimeoutMs = 3000;

// At most this many problems are named in the log line about a damaged file.
constexpr int kQuickCheckProblems = 3;

struct Failure {
    int code = SQLITE_OK;
    std::string message;
    /// the operating system's error behind it, when there was one
    int systemError = 0;
    /// SQLite's extended code, when there is one
    int extended = 0;
};

// How often a store that could not open its file for writing (a full disk) tries again.
constexpr std::chrono::seconds kReopenEvery{2};

// Errors that pass once there is room on the disk again, or the disk answers again: the file is read as it
// is meanwhile, and written once it can be.
bool passesWithTime(int code) {
    switch (code & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
            return true;
        default:
            return false;
    }
}

bool meansDiskFull(const Failure& f) {
    // The shared-memory index that could not grow is SQLite's own sign of a full disk.
    return (f.code & 0xff) == SQLITE_FULL || f.extended == SQLITE_IOERR_SHMSIZE || f.systemError == ENOSPC ||
           f.systemError == EDQUOT;
}

// Log lines are single lines: keys and SQLite messages may hold line breaks or control bytes.
std::string printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

// Errors that say the file itself cannot be used as a store, so it is moved aside. Anything else (locked by
// another process, out of memory or disk space, an I/O error) may pass, so the file is left as it is.
bool meansUnusableFile(sqlite3* db, int code) {
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:  // our own statements do not fit the tables found in it
            return true;
        case SQLITE_CANTOPEN: {
            // Running out of file handles is no fault of the file.
            const int err = db ? sqlite3_system_errno(db) : 0;
            return err != EMFILE && err != ENFILE && err != ENOMEM;
        }
        default:
            return false;
    }
}

bool existsHere(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Beside the store: SQLite's write-ahead log and shared-memory index, and a rollback journal left by
// anything that opened the file in the older mode. Left beside a fresh file, a stale log would be replayed
// into it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames the store and its companions to <name>.corrupt-YYYYMMDD-HHMMSS[-N]; the companions keep their
// suffixes, so the moved file can still be opened together with its log.
std::optional<fs::path> moveAside(const fs::path& file, std::error_code& ec) {
    const std::string base = file.string() + ".corrupt-" + timestamp();
    fs::path target;
    for (int n = 1;; ++n) {
        target = n == 1 ? base : base + "-" + std::to_string(n);
        bool taken = existsHere(target);
        for (const char* suffix : kCompanions) taken = taken || existsHere(target.string() + suffix);
        if (!taken) break;
    }
    fs::rename(file, target, ec);
    if (ec) return std::nullopt;
    for (const char* suffix : kCompanions) {
        const fs::path from = file.string() + suffix;
        if (!existsHere(from)) continue;
        std::error_code companionError;
        fs::rename(from, target.string() + suffix, companionError);
        if (companionError) fs::remove(from, companionError);
    }
    return target;
}

// An empty view may carry no pointer at all, which SQLite would bind as NULL rather than as an empty key.
int bindKey(sqlite3_stmt* statement, int index, std::string_view key) {
    static const char kEmpty = 0;
    return sqlite3_bind_blob64(statement, index, key.empty() ? &kEmpty : key.data(), key.size(), SQLITE_STATIC);
}

// Resets a cached statement when a call is done with it: a SELECT left unreset keeps its read transaction,
// which would hide other processes' commits and stop the log from being checkpointed.
class InUse {
public:
    explicit InUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~InUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

std::atomic<KeyValueStore*> gPrefsStore{nullptr};

// For SQLite's "file:" names: every byte but the plain ones percent-encoded.
std::string uriPath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file:";
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    return out;
}

bool fileHasContent(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && fs::file_size(p, ec) > 0 && !ec;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + printable(n);
    return out;
}

}  // namespace

struct KeyValueStore::Impl {
    fs::path file;
    sqlite3* db = nullptr;
    sqlite3_stmt* selectOne = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* selectAll = nullptr;

    struct Entry {
        bool found = false;
        int kind = kIntKind;
        bool isNull = false;
        sqlite3_int64 integer = 0;
        double real = 0.0;
    };

    /// The file could only be read: nothing is written to it, changes stay in `kept`.
    bool readOnly = false;
    /// No file could be used at all: the values live in an in-memory database.
    bool inMemory = false;
    /// The file could not be opened for writing for a reason that passes (a full disk): it is read as it
    /// is (or not at all), changes wait in `kept`, and opening it for writing is tried again now and then.
    bool waitingForFile = false;
    std::chrono::steady_clock::time_point triedAt{};
    /// The disk was full at the last failure to write.
    bool diskFull = false;
    /// The name the file is opened by.
    std::string name;
    /// Values not on disk yet, newest; reads look here first.
    std::map<std::string, Entry, std::less<>> kept;
    bool keptLogged = false;
    /// Transactions: how many are open, whether SQLite's is, and what was stored in it (so that a
    /// transaction that fails on the way can still be kept whole in memory).
    int depth = 0;
    bool inSqlTransaction = false;
    std::map<std::string, Entry, std::less<>> transactionWrites;
    std::optional<Failure> beginFailure;
    /// Tables found in the file that are not ours (said once the file is taken on).
    std::vector<std::string> otherTables;

    ~Impl() {
        // The last chance for values waiting for the file to be written.
        if (!kept.empty() && waitingForFile) reopen(true);
        if (!kept.empty() && !readOnly && db) {
            sqlite3_busy_timeout(db, kCloseTimeoutMs);
            if (auto f = writeKept(); f)
                Log::write("save store " + file.string() + ": could not write " + std::to_string(kept.size()) +
                           " kept values before closing (" + printable(f->message) + "); they are lost");
        }
        close();
    }

    void close() {
        for (sqlite3_stmt** statement : {&selectOne, &upsert, &selectAll}) {
            sqlite3_finalize(*statement);
            *statement = nullptr;
        }
        sqlite3_close(db);
        db = nullptr;
    }

    Failure failure(int code) const {
        return {code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code), db ? sqlite3_system_errno(db) : 0,
                db ? sqlite3_extended_errcode(db) : code};
    }

    std::optional<Failure> exec(const char* sql) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failure(rc);
        return std::nullopt;
    }

    std::optional<Failure> quickCheck() {
        sqlite3_stmt* statement = nullptr;
        const std::string sql = "PRAGMA quick_check(" + std::to_string(kQuickCheckProblems) + ")";
        int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        if (rc != SQLITE_OK) return failure(rc);
        std::string problems;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            const std::string_view row = text ? text : "";
            if (row == "ok") continue;
            if (!problems.empty()) problems += "; ";
            problems += row;
        }
        std::optional<Failure> result;
        if (rc != SQLITE_DONE) {
            result = failure(rc);
            if (!problems.empty()) result->message = problems;
        } else if (!problems.empty()) {
            result = Failure{SQLITE_CORRUPT, problems};
        }
        sqlite3_finalize(statement);
        return result;
    }

    std::optional<Failure> prepare(const char* sql, sqlite3_stmt** statement) {
        const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (rc != SQLITE_OK) return failure(rc);
        return std::nullopt;
    }

    std::optional<Failure> prepareAll() {
        if (auto f = prepare(kSelectOne, &selectOne)) return f;
        if (auto f = prepare(kUpsert, &upsert)) return f;
        if (auto f = prepare(kSelectAll, &selectAll)) return f;
        return std::nullopt;
    }

    // The names of the tables, ours ("prefs") among them when it is there, SQLite's own left out.
    std::optional<Failure> tables(std::vector<std::string>& names) {
        names.clear();
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(
            db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
            -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                names.emplace_back(text ? text : "");
            }
        }
        std::optional<Failure> result;
        if (rc != SQLITE_DONE) result = failure(rc);
        sqlite3_finalize(statement);
        return result;
    }

    // Whether the store file alone, without its write-ahead log, is a sound store of ours. Opened as
    // immutable, which reads the file only: no log, no locks, nothing created beside it.
    bool fileAloneIsAStore(const std::string& name) {
        sqlite3* alone = nullptr;
        bool sound = false;
        if (sqlite3_open_v2((uriPath(name) + "?immutable=1").c_str(), &alone, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                            nullptr) == SQLITE_OK) {
            std::swap(db, alone);
            std::vector<std::string> names;
            sound = !quickCheck() && !tables(names) &&
                    std::find(names.begin(), names.end(), "prefs") != names.end();
            std::swap(db, alone);
        }
        sqlite3_close(alone);
        return sound;
    }

    static constexpr int kForeignLog = -1;

    // Opens `name` as a store, checking it is one. On failure the connection is left for close().
    std::optional<Failure> open(const std::string& name) {
        const int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return failure(rc);
        // A file we may not write is opened for reading only: leave it before SQLite makes its shared-memory
        // index beside it with the file's own (read-only) mode, which would stop writes for good.
        if (sqlite3_db_readonly(db, "main") == 1) return Failure{SQLITE_READONLY, "the file is read-only"};
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Until the file has passed the checks, nothing is written to it and closing it must not fold the
        // log into it or delete the log (SQLite does both when the last connection closes), so that a file
        // that fails them is moved aside exactly as found.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const bool hasLog = name != ":memory:" && fileHasContent(name + "-wal");
        std::vector<std::string> names;
        std::optional<Failure> checked = quickCheck();
        if (!checked) checked = tables(names);
        const bool tableFound = std::find(names.begin(), names.end(), "prefs") != names.end();
        // A log left by another database (copied in, restored from a backup) would be read as ours: the
        // store's pages replaced by its pages. Its sign: the store file alone is sound, with it not.
        if (hasLog && (checked || !tableFound) && fileAloneIsAStore(name))
            return Failure{kForeignLog, checked ? checked->message : "its tables are not the store's"};
        if (checked) return checked;
        if (tableFound) {
            if (auto f = prepareAll()) return f;  // someone else's table of that name
        }
        otherTables.clear();
        for (const std::string& n : names)
            if (n != "prefs") otherTables.push_back(n);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        // WAL with synchronous=NORMAL: a commit is in the log before it returns, so it survives the process
        // being killed; a power cut may lose the last commits but never damages the file.
        if (auto f = exec("PRAGMA journal_mode=WAL")) return f;
        if (auto f = exec("PRAGMA synchronous=NORMAL")) return f;
        if (!tableFound) {
            if (auto f = exec(kCreateTable)) return f;
            if (auto f = prepareAll()) return f;
        }
        return std::nullopt;
    }

    // A file that can be read but not written (a read-only file or folder): its values are played with.
    // A file with no log beside it is read as immutable, which leaves nothing beside it; one with a log
    // (the game was stopped without closing) is read with it, as far as the folder allows.
    std::optional<Failure> openReadOnly(const std::string& name) {
        std::optional<Failure> last;
        const bool hasLog = fileHasContent(name + "-wal");
        for (const char* mode : {hasLog ? "?mode=ro" : "?immutable=1", "?immutable=1"}) {
            close();
            const int rc = sqlite3_open_v2((uriPath(name) + mode).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                           nullptr);
            if (rc != SQLITE_OK) {
                last = failure(rc);
                continue;
            }
            std::vector<std::string> names;
            last = quickCheck();
            if (!last) last = tables(names);
            if (!last && std::find(names.begin(), names.end(), "prefs") == names.end())
                last = Failure{SQLITE_NOTFOUND, "it holds no saved values"};
            if (!last) last = prepareAll();
            if (!last) {
                readOnly = true;
                return std::nullopt;
            }
        }
        close();
        return last;
    }

    // When no file can be used, the game still runs, with settings that last until it quits.
    void openInMemory() {
        close();
        if (open(":memory:")) close();
        inMemory = true;
    }

    void noteTrouble(const Failure& f) { diskFull = meansDiskFull(f); }

    // A file waiting to be written: opened for writing again, at most every kReopenEvery (or now); once
    // it opens, the values kept meanwhile are written.
    void reopen(bool now) {
        if (!waitingForFile || depth > 0) return;
        const auto at = std::chrono::steady_clock::now();
        if (!now && at - triedAt < kReopenEvery) return;
        triedAt = at;
        close();
        readOnly = inMemory = false;
        const std::optional<Failure> f = open(name);
        if (!f) {
            waitingForFile = diskFull = keptLogged = false;
            Log::write("save store " + file.string() + " can be written again");
            retry();
            return;
        }
        noteTrouble(*f);
        close();
        // As it was meanwhile, quietly: read as it is, or not at all.
        if (openReadOnly(name)) openInMemory();
    }

    // An earlier run on a read-only file may have left the companions read-only; once the file may be
    // written again they would keep every write failing.
    void mendCompanionModes() {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec) || ::access(file.c_str(), W_OK) != 0) return;
        for (const char* suffix : {"-shm", "-wal"}) {
            const fs::path companion = file.string() + suffix;
            if (!fs::is_regular_file(companion, ec) || ::access(companion.c_str(), W_OK) == 0) continue;
            fs::permissions(companion, fs::status(file, ec).permissions(), ec);
            if (!ec && ::access(companion.c_str(), W_OK) == 0)
                Log::write("save store " + file.string() + ": its " + companion.filename().string() +
                           " was read-only (left by a run on a read-only file); made it writable again");
        }
    }

    // Moves a log that belongs to another database aside (same folder, name + ".foreign-TIMESTAMP"),
    // with its index; true when the log is gone.
    bool moveLogAside(std::string& movedTo) {
        const fs::path log = file.string() + "-wal";
        std::error_code ec;
        fs::path target;
        for (int n = 1;; ++n) {
            target = log.string() + ".foreign-" + timestamp() + (n == 1 ? "" : "-" + std::to_string(n));
            if (!existsHere(target)) break;
        }
        fs::rename(log, target, ec);
        if (ec) return false;
        fs::remove(file.string() + "-shm", ec);
        movedTo = target.string();
        return true;
    }

    void start() {
        std::error_code ec;
        triedAt = std::chrono::steady_clock::now();
        // A failure here shows up in the open below, with SQLite's own message.
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        // SQLite reads a name starting with "file:" as a URI; an absolute path never does.
        const fs::path absolute = fs::absolute(file, ec);
        name = ec ? file.string() : absolute.string();
        const std::string what = "save store " + file.string();
        mendCompanionModes();

        std::optional<Failure> first = open(name);
        if (first && first->code == kForeignLog) {
            close();
            std::string movedTo;
            if (moveLogAside(movedTo)) {
                Log::write(what + ": its write-ahead log belongs to another database (" + printable(first->message) +
                           "); moved it to " + movedTo + " and kept the saved values");
                first = open(name);
            }
        }
        if (!first) {
            if (!otherTables.empty())
                Log::write(what + " also holds tables that are not the game's (" + joined(otherTables) +
                           "); left them as they are and use its prefs table");
            return;
        }
        const bool unusable = meansUnusableFile(db, first->code) || first->code == SQLITE_READONLY;
        close();
        const std::string reason = printable(first->message);
        // A full disk (or one that does not answer for now): what is saved is played with, what changes
        // waits in memory and is written once the file can be written again.
        if (!unusable && passesWithTime(first->code)) {
            waitingForFile = true;
            noteTrouble(*first);
            if (existsHere(file) && !openReadOnly(name)) {
                Log::write(what + " could not be opened for writing (" + reason +
                           "); playing with its saved values, and keeping changes in memory until it can be written");
                return;
            }
            openInMemory();
            Log::write(what + " could not be " + (existsHere(file) ? "opened" : "created") + " (" + reason +
                       "); keeping this session's values in memory until it can be written");
            return;
        }
        if (!existsHere(file)) {
            openInMemory();
            Log::write(what + " could not be created (" + reason + "); keeping this session's values in memory only");
            return;
        }
        // A file that is sound but may not be written (a read-only file or folder) is played with as it is.
        if (unusable && !openReadOnly(name)) {
            Log::write(what + " can only be read (" + reason +
                       "); playing with its saved values, and changes last until the game quits");
            return;
        }
        if (!unusable) {
            openInMemory();
            Log::write(what + " could not be opened (" + reason +
                       "); left it as it is and keeping this session's values in memory only");
            return;
        }
        const std::optional<fs::path> aside = moveAside(file, ec);
        if (!aside) {
            openInMemory();
            Log::write(what + " could not be read (" + reason + ") nor moved aside (" + printable(ec.message()) +
                       "); keeping this session's values in memory only");
            return;
        }
        const std::optional<Failure> second = open(name);
        if (!second) {
            Log::write(what + " could not be read (" + reason + "); moved it to " + aside->string() +
                       " and started a fresh one");
            return;
        }
        const std::string secondReason = printable(second->message);
        openInMemory();
        Log::write(what + " could not be read (" + reason + "); moved it to " + aside->string() +
                   ", but a fresh one could not be started (" + secondReason +
                   "); keeping this session's values in memory only");
    }

    // `what` is already printable.
    void report(const std::string& what, int code) const {
        Log::write("save store " + file.string() + ": could not " + what + " (" + printable(failure(code).message) +
                   ")");
    }
    static std::string quoted(std::string_view key) {
        std::string out = "'";
        out += printable(key);
        out += '\'';
        return out;
    }

    Entry find(std::string_view key) {
        if (auto k = kept.find(key); k != kept.end()) return k->second;
        retry();
        Entry entry;
        if (!selectOne) {
            report("read " + quoted(key), SQLITE_MISUSE);
            return entry;
        }
        InUse inUse(selectOne);
        int rc = bindKey(selectOne, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_step(selectOne);
        if (rc == SQLITE_ROW) {
            entry.found = true;
            entry.kind = sqlite3_column_int(selectOne, 0);
            entry.isNull = sqlite3_column_type(selectOne, 1) == SQLITE_NULL;
            entry.integer = sqlite3_column_int64(selectOne, 1);
            entry.real = sqlite3_column_double(selectOne, 1);
        } else if (rc != SQLITE_DONE) {
            report("read " + quoted(key), rc);
        }
        return entry;
    }

    // One row, in whatever transaction is open (or its own). SQLite's result code.
    int writeRow(std::string_view key, const Entry& e) {
        if (!upsert) return SQLITE_MISUSE;
        InUse inUse(upsert);
        int rc = bindKey(upsert, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 2, e.kind);
        if (rc == SQLITE_OK)
            rc = e.kind == kIntKind ? sqlite3_bind_int64(upsert, 3, e.integer)
                 : e.isNull         ? sqlite3_bind_null(upsert, 3)
                                    : sqlite3_bind_double(upsert, 3, e.real);
        if (rc == SQLITE_OK) rc = sqlite3_step(upsert);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Writes every kept value in one transaction; they stay kept when it fails.
    std::optional<Failure> writeKept() {
        if (auto f = exec("BEGIN IMMEDIATE")) return f;
        for (const auto& [key, e] : kept)
            if (const int rc = writeRow(key, e); rc != SQLITE_OK) {
                const Failure f = failure(rc);
                exec("ROLLBACK");
                return f;
            }
        if (auto f = exec("COMMIT")) {
            exec("ROLLBACK");
            return f;
        }
        return std::nullopt;
    }

    // Tries the kept values once more, without waiting for a lock (and a file waiting to be written, now
    // and then).
    void retry() {
        if (waitingForFile) return reopen(false);
        if (kept.empty() || readOnly || depth > 0 || !db) return;
        sqlite3_busy_timeout(db, 0);
        const std::optional<Failure> f = writeKept();
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (f) {
            noteTrouble(*f);
            return;
        }
        diskFull = false;
        Log::write("save store " + file.string() + ": wrote the " + std::to_string(kept.size()) +
                   " values kept while it could not be written");
        kept.clear();
        keptLogged = false;
    }

    void keep(std::string_view key, const Entry& e, const std::optional<Failure>& why) {
        kept.insert_or_assign(std::string(key), e);
        if (why && why->code != SQLITE_BUSY) noteTrouble(*why);
        if (keptLogged) return;
        keptLogged = true;
        if (readOnly || inMemory) return;  // said when the file was opened
        Log::write("save store " + file.string() + ": could not store " + quoted(key) + " (" +
                   printable(why ? why->message : "unknown") +
                   "); keeping the values in memory and writing them when it can");
    }

    void put(std::string_view key, const Entry& e) {
        if (depth > 0) {
            transactionWrites.insert_or_assign(std::string(key), e);
            if (!inSqlTransaction) {
                kept.insert_or_assign(std::string(key), e);
                return;
            }
            if (const int rc = writeRow(key, e); rc != SQLITE_OK) abandonTransaction(failure(rc));
            return;
        }
        retry();
        if (readOnly || waitingForFile) return keep(key, e, std::nullopt);
        // Older kept values go first, so a newer value is never overwritten by them.
        if (!kept.empty()) return keep(key, e, Failure{SQLITE_BUSY, "earlier values are still waiting"});
        if (const int rc = writeRow(key, e); rc != SQLITE_OK) keep(key, e, failure(rc));
    }

    // The open transaction could not go on: what it wrote is kept whole in memory instead.
    void abandonTransaction(const Failure& why) {
        exec("ROLLBACK");
        inSqlTransaction = false;
        for (const auto& [key, e] : transactionWrites) keep(key, e, why);
    }

    void begin() {
        if (depth++ > 0) return;
        transactionWrites.clear();
        retry();
        inSqlTransaction = false;
        if (readOnly || waitingForFile || !kept.empty()) return;  // its writes join the kept ones, which go first
        // Waits for the write lock as a single store does; held longer, the writes are kept together.
        beginFailure = exec("BEGIN IMMEDIATE");
        inSqlTransaction = !beginFailure;
    }

    void end() {
        if (depth == 0 || --depth > 0) return;
        if (inSqlTransaction) {
            if (auto f = exec("COMMIT")) abandonTransaction(*f);
        } else if (!transactionWrites.empty() && !keptLogged && !readOnly && !waitingForFile) {
            // The transaction could not start (the file was held): say so once, naming its first key.
            keptLogged = true;
            Log::write("save store " + file.string() + ": could not store " + quoted(transactionWrites.begin()->first) +
                       " (" + printable(beginFailure ? beginFailure->message : "earlier values are still waiting") +
                       "); keeping the values in memory and writing them when it can");
        }
        inSqlTransaction = false;
        transactionWrites.clear();
        beginFailure.reset();
    }
};

KeyValueStore::KeyValueStore(std::filesystem::path file) : impl_(std::make_unique<Impl>()) {
    impl_->file = std::move(file);
    impl_->start();
}

KeyValueStore::~KeyValueStore() {
    KeyValueStore* self = this;
    gPrefsStore.compare_exchange_strong(self, nullptr);
}

int KeyValueStore::getInt(std::string_view key) const { return getInt(key, 0); }

int KeyValueStore::getInt(std::string_view key, int defaultValue) const {
    const Impl::Entry entry = impl_->find(key);
    if (!entry.found || entry.kind != kIntKind) return defaultValue;
    return static_cast<int>(entry.integer);
}

void KeyValueStore::setInt(std::string_view key, int value) {
    Impl::Entry e;
    e.found = true;
    e.kind = kIntKind;
    e.integer = value;
    impl_->put(key, e);
}

float KeyValueStore::getFloat(std::string_view key, float defaultValue) const {
    const Impl::Entry entry = impl_->find(key);
    if (!entry.found || entry.kind != kFloatKind) return defaultValue;
    if (entry.isNull) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(entry.real);
}

void KeyValueStore::setFloat(std::string_view key, float value) {
    Impl::Entry e;
    e.found = true;
    e.kind = kFloatKind;
    e.isNull = std::isnan(value);  // SQLite cannot store a NaN
    e.real = value;
    impl_->put(key, e);
}

bool KeyValueStore::hasKey(std::string_view key) const { return impl_->find(key).found; }

std::vector<std::pair<std::string, std::variant<int, double>>> KeyValueStore::all() const {
    std::vector<std::pair<std::string, std::variant<int, double>>> out;
    impl_->retry();
    sqlite3_stmt* const statement = impl_->selectAll;
    if (!statement) {
        impl_->report("list its keys", SQLITE_MISUSE);
        return out;
    }
    auto value = [](const Impl::Entry& e) -> std::variant<int, double> {
        if (e.kind == kIntKind) return static_cast<int>(e.integer);
        return e.isNull ? std::numeric_limits<double>::quiet_NaN() : e.real;
    };
    const auto& kept = impl_->kept;
    {
        InUse inUse(statement);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            // The blob first, then its size, as SQLite asks.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
            const int size = sqlite3_column_bytes(statement, 0);
            std::string key = size > 0 ? std::string(bytes, static_cast<size_t>(size)) : std::string();
            if (kept.count(key)) continue;  // a newer value waits in memory
            switch (sqlite3_column_int(statement, 1)) {
                case kIntKind:
                    out.emplace_back(std::move(key), sqlite3_column_int(statement, 2));
                    break;
                case kFloatKind:
                    out.emplace_back(std::move(key), sqlite3_column_type(statement, 2) == SQLITE_NULL
                                                         ? std::numeric_limits<double>::quiet_NaN()
                                                         : sqlite3_column_double(statement, 2));
                    break;
                default:  // not written by this store; getInt and getFloat give their defaults for it too
                    break;
            }
        }
        if (rc != SQLITE_DONE) impl_->report("list its keys", rc);
    }
    if (!kept.empty()) {
        for (const auto& [key, e] : kept) out.emplace_back(key, value(e));
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    return out;
}

const std::filesystem::path& KeyValueStore::path() const { return impl_->file; }

KeyValueStore::Transaction::Transaction(KeyValueStore& store) : store_(store) { store_.impl_->begin(); }
KeyValueStore::Transaction::~Transaction() { store_.impl_->end(); }

void KeyValueStore::retryKeptWrites() { impl_->retry(); }
KeyValueStore::Saving KeyValueStore::saving() const {
    if (impl_->waitingForFile || (!impl_->kept.empty() && !impl_->readOnly && !impl_->inMemory)) return Saving::Waiting;
    if (impl_->readOnly || impl_->inMemory) return Saving::SessionOnly;
    return Saving::OnDisk;
}
bool KeyValueStore::diskFull() const { return impl_->diskFull && saving() != Saving::OnDisk; }
size_t KeyValueStore::keptWrites() const { return impl_->kept.size(); }
bool KeyValueStore::readOnly() const { return impl_->readOnly && !impl_->waitingForFile; }

PrefsTransaction::PrefsTransaction() : KeyValueStore::Transaction(Prefs::store()) {}

void Prefs::use(KeyValueStore* store) { gPrefsStore.store(store); }
KeyValueStore* Prefs::current() { return gPrefsStore.load(); }

KeyValueStore& Prefs::store() {
    KeyValueStore* const store = gPrefsStore.load();
    if (!store) throw std::logic_error("Prefs: no save store in use (Prefs::use() is called at start-up)");
    return *store;
}

int Prefs::GetInt(std::string_view key) { return store().getInt(key); }
int Prefs::GetInt(std::string_view key, int defaultValue) { return store().getInt(key, defaultValue); }
void Prefs::SetInt(std::string_view key, int value) { store().setInt(key, value); }
float Prefs::GetFloat(std::string_view key, float defaultValue) { return store().getFloat(key, defaultValue); }
void Prefs::SetFloat(std::string_view key, float value) { store().setFloat(key, value); }
bool Prefs::HasKey(std::string_view key) { return store().hasKey(key); }

}  // namespace engine
