// One committed store through KeyValueStore against the same commit written straight against SQLite, on
// separate files in the same folder with the same schema and pragmas. The ratio of the two is the
// wrapper's overhead; the commit itself (a write-ahead log append, no fsync) dominates both.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/data/key_value_store.hpp"

namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kvstore-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

constexpr char kKey[] = "player.best_score";

void BM_KeyValueStoreSetInt(benchmark::State& state) {
    TempFolder folder;
    if (folder.path.empty()) return state.SkipWithError("no temporary folder");
    engine::KeyValueStore store(folder.path / "save.db");
    int value = 0;
    for (auto _ : state) store.setInt(kKey, ++value);
    if (store.getInt(kKey) != value) state.SkipWithError("the last value was not stored");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyValueStoreSetInt);

// The peer: the statement prepared once and reused, as well as SQLite can do it.
void BM_RawSqliteInsertOrReplace(benchmark::State& state) {
    TempFolder folder;
    if (folder.path.empty()) return state.SkipWithError("no temporary folder");
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    const std::string name = (folder.path / "raw.db").string();
    bool ready = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
                 sqlite3_exec(db,
                              "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                              "CREATE TABLE prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                              "WITHOUT ROWID",
                              nullptr, nullptr, nullptr) == SQLITE_OK &&
                 sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1,
                                    &upsert, nullptr) == SQLITE_OK;
    int value = 0;
    if (ready) {
        for (auto _ : state) {
            sqlite3_bind_blob(upsert, 1, kKey, sizeof kKey - 1, SQLITE_STATIC);
            sqlite3_bind_int(upsert, 2, 0);
            sqlite3_bind_int(upsert, 3, ++value);
            const int rc = sqlite3_step(upsert);
            sqlite3_reset(upsert);
            if (rc != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(db));
                break;
            }
        }
        state.SetItemsProcessed(state.iterations());
    } else {
        state.SkipWithError(sqlite3_errmsg(db));
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteInsertOrReplace);

}  // namespace
