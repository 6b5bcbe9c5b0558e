#include "engine/data/key_value_store.hpp"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>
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

// How long a call waits for another process holding the file (a second copy of the game), in ms. Short,
// because the caller is usually the frame loop.
constexpr int kBusyTimeoutMs = 250;

// At most this many problems are named in the log line about a damaged file.
constexpr int kQuickCheckProblems = 3;

struct Failure {
    int code = SQLITE_OK;
    std::string message;
};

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
    return sqlite3_bind_blob64(statement, index, key.data() ? key.data() : &kEmpty, key.size(), SQLITE_STATIC);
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

    ~Impl() { close(); }

    void close() {
        for (sqlite3_stmt** statement : {&selectOne, &upsert, &selectAll}) {
            sqlite3_finalize(*statement);
            *statement = nullptr;
        }
        sqlite3_close(db);
        db = nullptr;
    }

    Failure failure(int code) const { return {code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)}; }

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

    std::optional<Failure> hasTable(bool& found) {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'prefs'", -1, &statement, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement);
        found = rc == SQLITE_ROW;
        std::optional<Failure> result;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) result = failure(rc);
        sqlite3_finalize(statement);
        return result;
    }

    // Opens `name` as a store, checking it is one. On failure the connection is left for close().
    std::optional<Failure> open(const std::string& name) {
        const int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return failure(rc);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Until the file has passed the checks, nothing is written to it and closing it must not fold the
        // log into it or delete the log (SQLite does both when the last connection closes), so that a file
        // that fails them is moved aside exactly as found.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (auto f = quickCheck()) return f;
        bool tableFound = false;
        if (auto f = hasTable(tableFound)) return f;
        if (tableFound) {
            if (auto f = prepareAll()) return f;  // someone else's table of that name
        }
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

    // When no file can be used, the game still runs, with settings that last until it quits.
    void openInMemory() {
        close();
        if (open(":memory:")) close();
    }

    void start() {
        std::error_code ec;
        // A failure here shows up in the open below, with SQLite's own message.
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        // SQLite reads a name starting with "file:" as a URI; an absolute path never does.
        const fs::path absolute = fs::absolute(file, ec);
        const std::string name = ec ? file.string() : absolute.string();

        const std::optional<Failure> first = open(name);
        if (!first) return;
        const bool unusable = meansUnusableFile(db, first->code);
        close();
        const std::string what = "save store " + file.string();
        const std::string reason = printable(first->message);
        if (!existsHere(file)) {
            openInMemory();
            Log::write(what + " could not be created (" + reason + "); keeping this session's values in memory only");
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
    static std::string quoted(std::string_view key) { return "'" + printable(key) + "'"; }

    Entry find(std::string_view key) const {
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

    template <class BindValue>
    void put(std::string_view key, Kind kind, BindValue bindValue) {
        if (!upsert) {
            report("store " + quoted(key), SQLITE_MISUSE);
            return;
        }
        InUse inUse(upsert);
        int rc = bindKey(upsert, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 2, kind);
        if (rc == SQLITE_OK) rc = bindValue(upsert);
        if (rc == SQLITE_OK) rc = sqlite3_step(upsert);
        if (rc != SQLITE_DONE) report("store " + quoted(key), rc);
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
    impl_->put(key, kIntKind, [value](sqlite3_stmt* s) { return sqlite3_bind_int(s, 3, value); });
}

float KeyValueStore::getFloat(std::string_view key, float defaultValue) const {
    const Impl::Entry entry = impl_->find(key);
    if (!entry.found || entry.kind != kFloatKind) return defaultValue;
    if (entry.isNull) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(entry.real);
}

void KeyValueStore::setFloat(std::string_view key, float value) {
    impl_->put(key, kFloatKind, [value](sqlite3_stmt* s) {
        return std::isnan(value) ? sqlite3_bind_null(s, 3) : sqlite3_bind_double(s, 3, value);
    });
}

bool KeyValueStore::hasKey(std::string_view key) const { return impl_->find(key).found; }

std::vector<std::pair<std::string, std::variant<int, double>>> KeyValueStore::all() const {
    std::vector<std::pair<std::string, std::variant<int, double>>> out;
    sqlite3_stmt* const statement = impl_->selectAll;
    if (!statement) {
        impl_->report("list its keys", SQLITE_MISUSE);
        return out;
    }
    InUse inUse(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // The blob first, then its size, as SQLite asks.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
        const int size = sqlite3_column_bytes(statement, 0);
        std::string key = size > 0 ? std::string(bytes, static_cast<size_t>(size)) : std::string();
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
    return out;
}

const std::filesystem::path& KeyValueStore::path() const { return impl_->file; }

void Prefs::use(KeyValueStore* store) { gPrefsStore.store(store); }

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
