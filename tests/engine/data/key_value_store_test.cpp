/*
 * Exercises a key-value store that keeps its values in an SQLite file, from plain reads and writes
 * to killed processes, damaged files, locks, read-only files and full disks. The fixture gives
 * each test its own temporary folder; the tests open stores on paths inside it and compare the
 * values read back, the files left behind and the log lines. The log is shared state: Log::take()
 * drains it, and TearDown fails a test that leaves lines in it, so a test that provokes a message
 * must take it. What needs a dying process or another user runs in a forked child, which answers
 * through its exit status or a pipe.
 */
#include "engine/data/key_value_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "tests/support/fullable_disk.hpp"

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::Log;
using engine::Prefs;

namespace {

// A file that cannot be opened gives an empty string and no error, so a caller that depends on the
// content has to check its size first, as the companion-file test does for the write-ahead log.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so the file ends up holding exactly `bytes`. The stream is closed on return,
// which matters because the tests open a store on the same path straight afterwards.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The generator's sequence is fixed by the C++ standard, so one seed gives the same garbage on
// every run and a failure can be repeated. Callers pass different seeds to get different garbage.
std::string randomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

// Lets floats be compared by their bits. With ==, -0.0f equals 0.0f and a lost sign would go
// unnoticed; their bit patterns differ in the top bit.
uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Runs `work` on a store at `path` in a child process that kills itself the moment `work` returns, with the
// store still open; true when the child died that way.
bool killedAfter(const fs::path& path, const std::function<void(KeyValueStore&)>& work) {
    // The store is opened in the child only, after the fork, because an SQLite connection must not
    // be carried across one. The parent only waits, and looks at the files once the child is gone.
    const pid_t child = fork();
    if (child == -1) return false;
    if (child == 0) {
        KeyValueStore store(path);
        work(store);
        // SIGKILL cannot be caught and runs no destructors, so the store never closes and its log
        // is not folded in. A store opened later sees only what had already reached the files.
        raise(SIGKILL);
        _exit(1);  // not reached
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    // A child that left through _exit, as the transaction test does with _exit(3) when a check
    // fails, was not signalled and gives false. WTERMSIG means something only once WIFSIGNALED
    // holds, hence the order.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A raw connection for playing another program that has the same file open.
struct RawDb {
    sqlite3* db = nullptr;
    explicit RawDb(const fs::path& file) { sqlite3_open(file.c_str(), &db); }
    // Closing a connection rolls back its open transaction and drops its locks, so a test can free
    // the file simply by letting the RawDb go.
    ~RawDb() { sqlite3_close(db); }
    // Runs every statement in `sql` in turn, stops at the first that fails and returns its code.
    // Rows are discarded, so a test that needs a result prepares its own statement on `db`.
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

// Runs `body` in a child process as an ordinary user (nobody, when the tests run as root, who may write
// anything), so that file modes bind; returns what it reported: empty when every check held.
std::string asOrdinaryUser(const fs::path& folder, const std::function<std::string()>& body) {
    // Made before the fork so that both processes hold it: the child writes its report to out[1]
    // and the parent reads it from out[0].
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    if (geteuid() == 0) {
        std::error_code ec;
        // Done in the parent while it is still root, since only root may give files away. The
        // child then owns the files and may change their modes itself. The iterator lists only
        // what is inside the folder, so the folder needs its own chown.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) (void)chown(entry.path().c_str(), 65534, 65534);
        (void)chown(folder.c_str(), 65534, 65534);
        (void)ec;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        std::string report;
        // The group goes first: after setuid the process is no longer root and could not change
        // its group any more. If either call fails, the body is not run and the report says so.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) report = "could not become nobody";
        if (report.empty()) report = body();
        (void)!write(out[1], report.data(), report.size());
        // Leaves without running the exit handlers and without flushing the stdio buffers
        // inherited from the parent, so the child does not finish the test program a second time.
        // It also closes the child's write end, which ends the parent's reading.
        _exit(0);
    }
    // The parent has to give up its own write end before reading. While any write end is open,
    // read() waits for more instead of returning 0, and the loop below would never end.
    close(out[1]);
    std::string report;
    char buffer[512];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    // Waiting comes after the pipe has been read to its end. The other way round, a report larger
    // than the pipe's buffer would block the child in write() while the parent waited for it.
    waitpid(child, &status, 0);
    // A child that crashed may have written nothing, and an empty report means success, so its
    // death has to add text of its own.
    if (!WIFEXITED(status)) report += " (the child died)";
    return report;
}

// For checks inside asOrdinaryUser: each failure adds a line naming the condition.
#define CHILD_CHECK(report, condition) \
    do {                               \
        if (!(condition)) (report) += std::string("failed: ") + #condition + "\n"; \
    } while (0)

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable string; afterwards
        // `pattern` holds the name of the folder that was really created.
        std::string pattern = (fs::temp_directory_path() / "kvstore-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Drops lines logged before this test, which would otherwise be counted as its own.
        Log::take();
    }
    void TearDown() override {
        // Prefs keeps a pointer to the store in use. Clearing it here means every test starts with
        // none in use, which the Prefs test relies on in its first checks.
        Prefs::use(nullptr);
        // A store that works says nothing; tests that expect lines take them.
        EXPECT_EQ(Log::take(), std::vector<std::string>{});
        // With an error code, a failed removal is ignored instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path file() const { return dir_ / "save.db"; }

    // What the store moved aside, by main file (companions keep their suffix on top).
    std::vector<fs::path> movedAside(const fs::path& folder) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            const bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
            // A name ending in a counter, such as "-2", still counts as a main file; only the
            // three companion suffixes are left out. Counting those too would report one rescued
            // store as several.
            if (name.starts_with("save.db.corrupt-") && !companion) found.push_back(entry.path());
        }
        // Directory iteration has no set order, so the result is sorted to be the same on every
        // run.
        std::sort(found.begin(), found.end());
        return found;
    }

    // A valid store holding many keys, so that it spans many pages.
    void writeLargeStore(const fs::path& path) {
        // The store closes when this function returns, which folds the log into the main file.
        // Callers then cut or damage that file directly and can count on the keys being in it.
        KeyValueStore store(path);
        for (int i = 0; i < 2000; ++i) store.setInt("key number " + std::to_string(i), i);
    }

    fs::path dir_;
};

TEST_F(KeyValueStoreTest, AbsentKeysGiveTheDefault) {
    KeyValueStore store(file());
    EXPECT_FALSE(store.hasKey("missing"));
    // Without a second argument the default is zero, for ints here and for floats below.
    EXPECT_EQ(store.getInt("missing"), 0);
    EXPECT_EQ(store.getInt("missing", -7), -7);
    EXPECT_EQ(store.getFloat("missing"), 0.0f);
    EXPECT_EQ(store.getFloat("missing", 2.5f), 2.5f);
    EXPECT_TRUE(store.all().empty());
    // Reading must not create the key.
    EXPECT_FALSE(store.hasKey("missing"));
    EXPECT_EQ(store.path(), file());
}

TEST_F(KeyValueStoreTest, AKeyHoldsOneKindAndTheOtherKindReadsAsTheDefault) {
    KeyValueStore store(file());
    store.setInt("k", 42);
    EXPECT_EQ(store.getInt("k", -1), 42);
    EXPECT_EQ(store.getFloat("k", -1.5f), -1.5f);

    store.setFloat("k", 3.0f);  // integral, so an int/real mix-up would show
    EXPECT_EQ(store.getFloat("k", -1.5f), 3.0f);
    EXPECT_EQ(store.getInt("k", -1), -1);
    EXPECT_EQ(store.getInt("k"), 0);

    store.setInt("k", 7);
    EXPECT_EQ(store.getInt("k"), 7);
    EXPECT_EQ(store.getFloat("k", 9.0f), 9.0f);
    // Changing the kind replaces the entry and does not add a second one: after 42, 3.0f and 7 the
    // key is listed once, as the int 7.
    ASSERT_EQ(store.all().size(), 1u);
    EXPECT_EQ(std::get<int>(store.all()[0].second), 7);
}

TEST_F(KeyValueStoreTest, ValuesSurviveReopenExactly) {
    const fs::path nested = dir_ / "not" / "yet" / "there" / "save.db";  // folders are created
    const std::vector<std::pair<std::string, int>> ints = {
        {"zero", 0}, {"one", 1}, {"minus one", -1}, {"max", INT_MAX}, {"min", INT_MIN}};
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f},          {"negative zero", -0.0f},  {"smallest", std::numeric_limits<float>::denorm_min()},
        {"max", FLT_MAX},         {"lowest", -FLT_MAX},      {"infinity", INFINITY},
        {"minus infinity", -INFINITY}, {"integral", 3.0f}, {"overwritten", 2.0f}};
    {
        KeyValueStore store(nested);
        // Written again with 2.0f by the loop below, so the check after reopening also shows that
        // the later value wins.
        store.setFloat("f overwritten", 1.0f);
        // The prefixes keep the two lists apart: "max" is in both, and without them the float
        // would replace the int.
        for (const auto& [key, value] : ints) store.setInt("i " + key, value);
        for (const auto& [key, value] : floats) store.setFloat("f " + key, value);
        // NaN stays out of the list because it is checked with isnan: only its being a NaN is
        // asked for, not its exact bits.
        store.setFloat("f nan", NAN);
    }
    KeyValueStore store(nested);
    for (const auto& [key, value] : ints) EXPECT_EQ(store.getInt("i " + key, 12345), value) << key;
    for (const auto& [key, value] : floats) {
        EXPECT_EQ(bitsOf(store.getFloat("f " + key, 12345.0f)), bitsOf(value)) << key;
        // Even "integral", which holds 3.0f, must read as the default through getInt, so the kind
        // has to survive on disk and not be guessed from the value.
        EXPECT_EQ(store.getInt("f " + key, 12345), 12345) << key;
    }
    EXPECT_TRUE(std::isnan(store.getFloat("f nan", 1.0f)));
    EXPECT_EQ(store.getInt("f nan", 5), 5);
    // Five ints, nine floats and the NaN make 15 entries; the key written twice counts once.
    EXPECT_EQ(store.all().size(), ints.size() + floats.size() + 1);
}

TEST_F(KeyValueStoreTest, ASecondStoreOnTheSameFileSeesEachCommit) {
    // Two copies of the game running: each read must see the other's latest commit, not an old snapshot.
    KeyValueStore first(file());
    KeyValueStore second(file());
    second.setInt("level", 1);
    EXPECT_EQ(first.getInt("level"), 1);
    EXPECT_EQ(first.all().size(), 1u);
    second.setInt("level", 2);
    second.setFloat("volume", 0.5f);
    EXPECT_EQ(first.getInt("level"), 2);
    EXPECT_EQ(first.all().size(), 2u);
    // Now the store that has only read so far writes, after the other one's commits. It must not
    // be stopped by an older view of the file.
    first.setInt("level", 3);
    EXPECT_EQ(second.getInt("level"), 3);
}

TEST_F(KeyValueStoreTest, AStoreSurvivesTheProcessBeingKilledRightAfterIt) {
    ASSERT_TRUE(killedAfter(file(), [](KeyValueStore& store) {
        store.setInt("score", 1234);
        store.setFloat("volume", 0.25f);
        // The second write to the same key shows that the last commit before the kill is the one
        // kept, not merely some commit.
        store.setInt("score", 5678);
    }));
    // The store was never closed, so the values live only in the write-ahead log.
    ASSERT_TRUE(fs::exists(file().string() + "-wal"));

    KeyValueStore store(file());
    EXPECT_EQ(store.getInt("score"), 5678);
    EXPECT_EQ(store.getFloat("volume"), 0.25f);
}

TEST_F(KeyValueStoreTest, AnUnreadableFileIsMovedAsideAndAFreshStoreStarted) {
    struct Case {
        // `name` labels failures through SCOPED_TRACE, and `make` leaves a broken file at the path
        // it is given.
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"random bytes", [](const fs::path& p) { writeBytes(p, randomBytes(8192, 1)); }},
        {"a few bytes of text", [](const fs::path& p) { writeBytes(p, "this is not a save\n"); }},
        {"a database header and then garbage",
         [](const fs::path& p) { writeBytes(p, std::string("SQLite format 3\0", 16) + randomBytes(8176, 2)); }},
        {"a store cut short",
         [this](const fs::path& p) {
             writeLargeStore(p);
             // The start of the file stays intact and describes more pages than are left, so a
             // look at the header alone would not reveal the damage.
             fs::resize_file(p, fs::file_size(p) / 2);
         }},
        {"a store with a damaged page",
         [this](const fs::path& p) {
             writeLargeStore(p);
             std::string bytes = readBytes(p);
             // Makes sure that the page replaced next, bytes 12288 to 16383, lies inside the file.
             // In a lambda a failed ASSERT leaves only the lambda, and the loop below goes on with
             // the undamaged store.
             ASSERT_GT(bytes.size(), 5u * 4096u);
             bytes.replace(3 * 4096, 4096, randomBytes(4096, 3));  // a leaf of the table
             writeBytes(p, bytes);
         }},
        {"another program's database with a table of the same name",
         [](const fs::path& p) {
             // This file is a sound database, so SQLite has nothing to complain about; only the
             // columns of the table differ from what the store needs.
             RawDb other(p);
             ASSERT_EQ(other.exec("CREATE TABLE prefs(name TEXT, setting TEXT); INSERT INTO prefs VALUES('a','b')"),
                       SQLITE_OK);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `c` refers into the vector, so the pointer difference is its index, 0 to 5. A folder per
        // case keeps the files moved aside in one case out of the next one's count.
        const fs::path folder = dir_ / std::to_string(&c - cases.data());
        fs::create_directory(folder);
        const fs::path path = folder / "save.db";
        c.make(path);
        const std::string original = readBytes(path);
        // Anything logged while the broken file was made is dropped, so that exactly one line can
        // be expected from the open below.
        Log::take();
        {
            KeyValueStore store(path);
            EXPECT_TRUE(store.all().empty());
            // The two cases built by writeLargeStore did hold this key. A damaged store is
            // replaced as a whole; readable remains are not carried over.
            EXPECT_FALSE(store.hasKey("key number 1"));
            store.setInt("after", 1);
        }
        const std::vector<fs::path> aside = movedAside(folder);
        ASSERT_EQ(aside.size(), 1u);
        // Compared inside EXPECT_TRUE so that a failure does not print thousands of raw bytes, as
        // EXPECT_EQ would.
        EXPECT_TRUE(readBytes(aside[0]) == original) << "moved aside as found";
        const std::vector<std::string> lines = Log::take();
        ASSERT_EQ(lines.size(), 1u);
        // The player has one line to go by, so it must name both the save and the place it was
        // moved to, without a line break inside.
        EXPECT_NE(lines[0].find(path.string()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(aside[0].string()), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];

        KeyValueStore reopened(path);  // the fresh store is a good one: silent, and kept the value
        EXPECT_EQ(reopened.getInt("after"), 1);
        EXPECT_EQ(movedAside(folder).size(), 1u);
    }
}

TEST_F(KeyValueStoreTest, MovingAsideTakesTheCompanionFilesAlong) {
    // The last commits of a killed game live only in the write-ahead log; when the main file then turns out
    // damaged, the log must go with it, unchanged, and not be deleted or replayed into the fresh file.
    ASSERT_TRUE(killedAfter(file(), [](KeyValueStore& store) {
        // Enough commits for SQLite to fold the log into the main file a few times; the keys are in order,
        // so the early leaves of the table are then only in the main file.
        char key[16];
        for (int i = 0; i < 2000; ++i) {
            // Padding to four digits makes the text order follow the numbers, "key 0000" to "key
            // 1999"; unpadded, "key 10" would sort before "key 2".
            std::snprintf(key, sizeof key, "key %04d", i);
            store.setInt(key, i);
        }
    }));
    std::string damaged = readBytes(file());
    ASSERT_GT(damaged.size(), 4u * 4096u);
    // Replaces bytes 8192 to 12287 of the main file; the assertion before it makes sure that they
    // exist. The log beside it is not touched.
    damaged.replace(2 * 4096, 4096, randomBytes(4096, 4));
    writeBytes(file(), damaged);
    // Read before any store opens the file again, since opening it is what could replay, change or
    // delete the log.
    const std::string log = readBytes(file().string() + "-wal");
    ASSERT_FALSE(log.empty());
    {
        KeyValueStore store(file());
        EXPECT_TRUE(store.all().empty());
        store.setInt("fresh", 1);
    }
    EXPECT_EQ(Log::take().size(), 1u);
    const std::vector<fs::path> aside = movedAside(dir_);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(readBytes(aside[0]) == damaged);
    EXPECT_TRUE(readBytes(aside[0].string() + "-wal") == log);
    EXPECT_TRUE(fs::exists(aside[0].string() + "-shm"));  // an index SQLite rebuilds; only its place matters
    EXPECT_FALSE(fs::exists(file().string() + "-wal")) << "the fresh store's own log, folded in on close";
    KeyValueStore store(file());
    // Only "fresh" is there. Had the old log been replayed into the new file, some of the 2000
    // keys would have come back.
    EXPECT_EQ(store.all().size(), 1u);
}

TEST_F(KeyValueStoreTest, AMovedAsideNameAlreadyTakenGetsACounter) {
    // Names for this second and the next few, so the open below meets one of them whenever it runs.
    std::vector<fs::path> taken;
    const std::time_t now = std::time(nullptr);
    for (int s = 0; s < 5; ++s) {
        const std::time_t t = now + s;
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        // The format has to match the stamp the store puts in its names. If the two differed, no
        // name would be taken and the check for "-2" below would fail.
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        taken.push_back(file().string() + ".corrupt-" + stamp);
        writeBytes(taken.back(), "an earlier save " + std::to_string(s));
    }
    const std::string garbage = randomBytes(4096, 7);
    writeBytes(file(), garbage);
    { KeyValueStore store(file()); }
    const std::vector<std::string> lines = Log::take();
    ASSERT_EQ(lines.size(), 1u);

    // The earlier saves must keep their content: a name in use is stepped around, never
    // overwritten.
    for (size_t s = 0; s < taken.size(); ++s) EXPECT_EQ(readBytes(taken[s]), "an earlier save " + std::to_string(s));
    const std::vector<fs::path> aside = movedAside(dir_);
    ASSERT_EQ(aside.size(), taken.size() + 1);
    // Finds the newcomer, the one name among the six that the test did not create itself.
    const auto moved = std::find_if(aside.begin(), aside.end(), [&](const fs::path& p) {
        return std::find(taken.begin(), taken.end(), p) == taken.end();
    });
    ASSERT_NE(moved, aside.end());
    EXPECT_TRUE(readBytes(*moved) == garbage);
    // Which second the store met is not known, so any of the five names with "-2" added will do.
    EXPECT_TRUE(std::any_of(taken.begin(), taken.end(),
                            [&](const fs::path& p) { return moved->string() == p.string() + "-2"; }))
        << moved->string();
    EXPECT_NE(lines[0].find(moved->string()), std::string::npos) << lines[0];
}

TEST_F(KeyValueStoreTest, ADirectoryWhereTheFileShouldBeIsMovedAside) {
    fs::create_directory(file());
    // The file inside shows later that the directory was moved with its content, not emptied or
    // deleted.
    writeBytes(file() / "inside.txt", "keep me");
    {
        KeyValueStore store(file());
        store.setInt("k", 5);
        EXPECT_EQ(store.getInt("k"), 5);
    }
    const std::vector<std::string> lines = Log::take();
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<fs::path> aside = movedAside(dir_);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(aside[0] / "inside.txt"), "keep me");
    EXPECT_NE(lines[0].find(aside[0].string()), std::string::npos) << lines[0];
    KeyValueStore store(file());
    EXPECT_EQ(store.getInt("k"), 5);
}

TEST_F(KeyValueStoreTest, AFolderThatCannotBeMadeKeepsValuesForTheSessionOnly) {
    writeBytes(dir_ / "plain file", "not a folder");
    // The parent of this path is an ordinary file, so the folder cannot be created even by root. A
    // folder closed by its mode would not stop a root test run.
    const fs::path path = dir_ / "plain file" / "save.db";
    {
        KeyValueStore store(path);
        EXPECT_EQ(store.getInt("k", -1), -1);
        store.setInt("k", 5);
        store.setFloat("f", 1.5f);
        EXPECT_EQ(store.getInt("k"), 5);
        EXPECT_EQ(store.getFloat("f"), 1.5f);
        EXPECT_EQ(store.all().size(), 2u);
    }
    const std::vector<std::string> lines = Log::take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path.string()), std::string::npos) << lines[0];
    EXPECT_EQ(readBytes(dir_ / "plain file"), "not a folder");

    // A new store on the same path starts empty and complains again: the values lived in the first
    // store object and went with it.
    KeyValueStore again(path);
    EXPECT_FALSE(again.hasKey("k"));
    EXPECT_EQ(Log::take().size(), 1u);
}

TEST_F(KeyValueStoreTest, AFileLockedByAnotherProgramIsLeftAlone) {
    { KeyValueStore(file()).setInt("kept", 9); }
    {
        RawDb other(file());
        // Exclusive locking shuts out readers as well as writers, so the store cannot even look at
        // the content. It must not take that for damage and move a good file away.
        ASSERT_EQ(other.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE"), SQLITE_OK);
        // Declared after `other` and so destroyed before it: the store closes while the lock is
        // still held, and "session" has no chance to reach the file.
        KeyValueStore store(file());
        EXPECT_EQ(store.getInt("kept", -1), -1);
        store.setInt("session", 1);
        EXPECT_EQ(store.getInt("session"), 1);
        EXPECT_EQ(Log::take().size(), 1u);
    }
    EXPECT_TRUE(movedAside(dir_).empty());
    KeyValueStore store(file());
    EXPECT_EQ(store.getInt("kept"), 9);
    EXPECT_FALSE(store.hasKey("session"));
}

TEST_F(KeyValueStoreTest, AFileHeldByAnotherProgramKeepsTheValuesAndWritesThemWhenItFrees) {
    KeyValueStore store(file());
    store.setInt("before", 1);
    RawDb other(file());
    // Takes the write lock without writing anything. With a write-ahead log, readers carry on, so
    // only the store's commits are held up.
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);  // holds the write lock past the store's wait
    store.setInt("during", 2);
    store.setFloat("volume", 0.5f);
    {
        // Its two writes are committed together as the scope ends. That fails too, and both join
        // the values already waiting.
        KeyValueStore::Transaction purchase(store);
        store.setInt("cash", 10);
        store.setInt("vehicle2lock", 1);
    }
    std::vector<std::string> lines = Log::take();
    // Four values are held back but the log gets one line, which names the first key affected; a
    // line per write would flood it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'during'"), std::string::npos) << lines[0];
    EXPECT_EQ(store.getInt("before"), 1);  // readers are not blocked
    EXPECT_EQ(store.getInt("during"), 2);  // and the session sees what it stored
    EXPECT_EQ(store.getInt("cash"), 10);
    // "before" is in the file and "during", "volume", "cash" and "vehicle2lock" are in memory:
    // all() merges the two into five, while keptWrites() counts only the four that wait.
    EXPECT_EQ(store.all().size(), 5u);
    EXPECT_EQ(store.keptWrites(), 4u);
    store.retryKeptWrites();  // still held: nothing happens, and it does not wait
    EXPECT_EQ(store.keptWrites(), 4u);
    // Another store on the same file does not see the value, which shows that it is still in the
    // first store's memory only.
    EXPECT_FALSE(KeyValueStore(file()).hasKey("during"));

    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    store.retryKeptWrites();
    EXPECT_EQ(store.keptWrites(), 0u);
    lines = Log::take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("wrote the 4 values"), std::string::npos) << lines[0];
    KeyValueStore reader(file());
    EXPECT_EQ(reader.getInt("during"), 2);
    EXPECT_EQ(reader.getFloat("volume"), 0.5f);
    EXPECT_EQ(reader.getInt("cash"), 10);
    EXPECT_EQ(reader.getInt("vehicle2lock"), 1);
}

TEST_F(KeyValueStoreTest, ValuesStillHeldAtCloseAreWrittenAsTheStoreCloses) {
    // Held by pointer so that the connection can be closed inside the block, while the store is
    // still open.
    auto other = std::make_unique<RawDb>(file());
    {
        KeyValueStore store(file());
        ASSERT_EQ(other->exec("BEGIN IMMEDIATE"), SQLITE_OK);
        store.setInt("late", 7);
        EXPECT_EQ(Log::take().size(), 1u);
        // The lock is free from here on, but nothing calls retryKeptWrites(), so only the closing
        // of the store can put the value in the file.
        ASSERT_EQ(other->exec("COMMIT"), SQLITE_OK);
        other.reset();
    }
    EXPECT_EQ(KeyValueStore(file()).getInt("late"), 7);
}

TEST_F(KeyValueStoreTest, ATransactionIsStoredWholeOrNotAtAll) {
    // Killed inside: none of its values; killed right after it: all of them. Reads inside see them.
    ASSERT_TRUE(killedAfter(file(), [](KeyValueStore& store) {
        store.setInt("cash", 100);
        KeyValueStore::Transaction purchase(store);
        store.setInt("cash", 40);
        {
            KeyValueStore::Transaction inner(store);  // nested: committed with the outer one
            store.setInt("vehicle2lock", 1);
        }
        // The child's gtest results never reach the parent, so a failed check is reported through
        // the exit: _exit(3) is not a death by SIGKILL and makes killedAfter false.
        if (store.getInt("cash") != 40 || store.getInt("vehicle2lock") != 1) _exit(3);
        // Dies here, with the outer transaction still open. The inner one has ended, but its write
        // must be lost too, leaving cash at the 100 committed before.
        raise(SIGKILL);
    }));
    {
        KeyValueStore store(file());
        EXPECT_EQ(store.getInt("cash"), 100);
        EXPECT_FALSE(store.hasKey("vehicle2lock"));
    }
    ASSERT_TRUE(killedAfter(file(), [](KeyValueStore& store) {
        // This one ends as the lambda returns, just before killedAfter raises the signal, so both
        // values are committed by the time the child dies.
        KeyValueStore::Transaction purchase(store);
        store.setInt("cash", 40);
        store.setInt("vehicle2lock", 1);
    }));
    KeyValueStore store(file());
    EXPECT_EQ(store.getInt("cash"), 40);
    EXPECT_EQ(store.getInt("vehicle2lock"), 1);
}

TEST_F(KeyValueStoreTest, AFileWithOtherTablesIsUsedAndSaidSo) {
    {
        RawDb other(file());
        ASSERT_EQ(other.exec("CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('keep')"), SQLITE_OK);
    }
    {
        KeyValueStore store(file());
        store.setInt("k", 1);
        const std::vector<std::string> lines = Log::take();
        ASSERT_EQ(lines.size(), 1u);
        // The line names the table that does not belong to the store, so a user can tell whose
        // file it is.
        EXPECT_NE(lines[0].find("notes"), std::string::npos) << lines[0];
    }
    RawDb other(file());
    sqlite3_stmt* statement = nullptr;
    // The other program's row must still be there after the store has written to the same file.
    ASSERT_EQ(sqlite3_prepare_v2(other.db, "SELECT text FROM notes", -1, &statement, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
    sqlite3_finalize(statement);
    EXPECT_EQ(KeyValueStore(file()).getInt("k"), 1);
    EXPECT_EQ(Log::take().size(), 1u);  // said at each start
}

TEST_F(KeyValueStoreTest, AWriteAheadLogFromAnotherDatabaseIsMovedAsideAndTheValuesKept) {
    {
        KeyValueStore store(file());
        store.setInt("cash", 7500);
        store.setInt("unlocklevelno", 4);
    }
    // A store that was closed properly leaves no log, so the copy made below does not replace one
    // of its own.
    ASSERT_FALSE(fs::exists(file().string() + "-wal"));
    // Another database's log, with commits still in it, copied in beside the store.
    const fs::path otherFile = dir_ / "other.db";
    {
        RawDb other(otherFile);
        // Switching off the automatic checkpoint keeps the commits in the log. The copy is made
        // while this connection is open, because closing it would fold the log in and delete it.
        ASSERT_EQ(other.exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                             "CREATE TABLE photos(name TEXT); INSERT INTO photos VALUES('beach')"),
                  SQLITE_OK);
        fs::copy_file(otherFile.string() + "-wal", file().string() + "-wal");
    }
    const std::string foreignLog = readBytes(file().string() + "-wal");
    {
        KeyValueStore store(file());
        EXPECT_EQ(store.getInt("cash"), 7500);
        EXPECT_EQ(store.getInt("unlocklevelno"), 4);
        // Writing must work as well, which needs a log of the store's own in the place the foreign
        // one took up.
        store.setInt("levelno", 4);
    }
    const std::vector<std::string> lines = Log::take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("another database"), std::string::npos) << lines[0];
    // Only the log is renamed this time, under its own pattern, "save.db-wal.foreign-". The main
    // file is good and stays where it is.
    std::vector<fs::path> moved;
    for (const auto& entry : fs::directory_iterator(dir_))
        if (entry.path().filename().string().starts_with("save.db-wal.foreign-")) moved.push_back(entry.path());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(readBytes(moved[0]) == foreignLog);
    EXPECT_NE(lines[0].find(moved[0].string()), std::string::npos) << lines[0];
    KeyValueStore store(file());
    EXPECT_EQ(store.getInt("cash"), 7500);
    EXPECT_EQ(store.getInt("levelno"), 4);
}

TEST_F(KeyValueStoreTest, AReadOnlyFileIsPlayedWithAndLeavesNothingThatStopsLaterWrites) {
    {
        KeyValueStore store(file());
        store.setInt("cash", 2500);
    }
    // Root may write whatever the mode says, so the checks run as an ordinary user, for whom these
    // read-only bits count.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string report = asOrdinaryUser(dir_, [this] {
        std::string r;
        {
            KeyValueStore store(file());
            CHILD_CHECK(r, store.readOnly());
            CHILD_CHECK(r, store.getInt("cash") == 2500);
            store.setInt("cash", 5000);  // lasts for the session
            CHILD_CHECK(r, store.getInt("cash") == 5000);
            // What the child logs stays in the child, so its lines are taken and checked here; the
            // TearDown in the parent never sees them.
            const std::vector<std::string> lines = Log::take();
            CHILD_CHECK(r, lines.size() == 1 && lines[0].find("can only be read") != std::string::npos);
        }
        // A companion created beside a read-only file could itself end up read-only and hinder
        // later writes, so none may remain once the store has closed.
        CHILD_CHECK(r, !fs::exists(file().string() + "-shm"));
        CHILD_CHECK(r, !fs::exists(file().string() + "-wal"));
        // Made writable again, it is a store like any other.
        fs::permissions(file(), fs::perms::owner_write, fs::perm_options::add);
        {
            KeyValueStore store(file());
            CHILD_CHECK(r, !store.readOnly());
            // The 5000 set above was for that session only; the file still has 2500.
            CHILD_CHECK(r, store.getInt("cash") == 2500);
            store.setInt("cash", 7500);
        }
        CHILD_CHECK(r, KeyValueStore(file()).getInt("cash") == 7500);
        CHILD_CHECK(r, Log::take().empty());
        return r;
    });
    EXPECT_EQ(report, "");
}

TEST_F(KeyValueStoreTest, AReadOnlyCompanionLeftBehindIsMadeWritableAgain) {
    // An earlier run on a read-only file left the shared-memory index read-only beside it.
    ASSERT_TRUE(killedAfter(file(), [](KeyValueStore& store) { store.setInt("cash", 2500); }));
    const fs::path index = file().string() + "-shm";
    // Killing the child is what leaves this file behind, as a proper close would remove it. It has
    // to exist before asOrdinaryUser runs, so that it is handed to the child's user along with the
    // rest.
    ASSERT_TRUE(fs::exists(index));
    const std::string report = asOrdinaryUser(dir_, [&] {
        std::string r;
        fs::permissions(index, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        {
            KeyValueStore store(file());
            CHILD_CHECK(r, !store.readOnly());
            store.setInt("cash", 5000);
            // The write went to the file at once. A store that had opened but could not use the
            // index would be keeping it in memory.
            CHILD_CHECK(r, store.keptWrites() == 0);
            const std::vector<std::string> lines = Log::take();
            CHILD_CHECK(r, lines.size() == 1 && lines[0].find("made it writable") != std::string::npos);
        }
        CHILD_CHECK(r, KeyValueStore(file()).getInt("cash") == 5000);
        return r;
    });
    EXPECT_EQ(report, "");
}

TEST_F(KeyValueStoreTest, AReadOnlyFolderIsPlayedWithItsSavedValues) {
    const fs::path folder = dir_ / "data";
    const fs::path path = folder / "save.db";
    {
        KeyValueStore store(path);
        store.setInt("unlocklevelno", 6);
        store.setFloat("MiniMapCameraHeight", 80.0f);
    }
    const std::string report = asOrdinaryUser(dir_, [&] {
        std::string r;
        // The folder can be listed and entered but nothing can be created in it, so SQLite has no
        // place for a log, although the mode of save.db itself was not changed.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        {
            KeyValueStore store(path);
            CHILD_CHECK(r, store.readOnly());
            CHILD_CHECK(r, store.getInt("unlocklevelno") == 6);
            CHILD_CHECK(r, store.getFloat("MiniMapCameraHeight") == 80.0f);
            store.setInt("unlocklevelno", 7);
            CHILD_CHECK(r, store.getInt("unlocklevelno") == 7);
            // The session's value stands in for the saved one under the same key, so there are
            // still two entries, not three.
            CHILD_CHECK(r, store.all().size() == 2);
            const std::vector<std::string> lines = Log::take();
            CHILD_CHECK(r, lines.size() == 1 && lines[0].find(path.string()) != std::string::npos);
        }
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
        CHILD_CHECK(r, files == 1);  // nothing moved aside, nothing created
        // Gives the folder back its write permission, for the reopen below and so that TearDown
        // can delete the file in it when the tests do not run as root.
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
        CHILD_CHECK(r, KeyValueStore(path).getInt("unlocklevelno") == 6);
        return r;
    });
    EXPECT_EQ(report, "");
}

// A full disk: the saved progress is played with (read as it is), what changes waits in memory, and it is
// written once the disk has room, during the session or as the store closes. Also for a store whose disk
// fills up while it is open, and for a first run with no file yet.
TEST_F(KeyValueStoreTest, OnAFullDiskTheSavedValuesArePlayedWithAndChangesWrittenOnceThereIsRoom) {
    // Setting `disk.full` fills the disk and frees it again in the middle of a test, without
    // really using up any space.
    testing_support::FullableDisk disk;
    {
        KeyValueStore store(file());
        store.setInt("unlocklevelno", 5);
        store.setInt("cash", 9000);
    }
    disk.full = true;
    {
        KeyValueStore store(file());
        EXPECT_EQ(store.getInt("unlocklevelno"), 5) << "what is saved is read";
        // Waiting means that the values are still to be written, unlike a read-only file, where
        // they last for the session.
        EXPECT_EQ(store.saving(), KeyValueStore::Saving::Waiting);
        EXPECT_TRUE(store.diskFull());
        EXPECT_FALSE(store.readOnly()) << "it waits for room: it is not a read-only file";
        std::vector<std::string> lines = Log::take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("could not be opened for writing"), std::string::npos) << lines[0];
        {
            KeyValueStore::Transaction levelDone(store);
            store.setInt("unlocklevelno", 6);
            store.setInt("cash", 11500);
        }
        EXPECT_EQ(store.getInt("cash"), 11500);
        EXPECT_EQ(store.all().size(), 2u);
        // A try that fails again stays quiet. This is called regularly during play, so a line each
        // time would fill the log.
        store.retryKeptWrites();
        EXPECT_EQ(store.saving(), KeyValueStore::Saving::Waiting);
        EXPECT_EQ(Log::take(), std::vector<std::string>{});

        disk.full = false;
        // It tries the file again every two seconds (a frame's call gives it the chance).
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        store.retryKeptWrites();
        EXPECT_EQ(store.saving(), KeyValueStore::Saving::OnDisk);
        EXPECT_FALSE(store.diskFull());
        lines = Log::take();
        // Two messages in order: the file opened for writing again, then the two values of the
        // transaction written.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find("can be written again"), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find("wrote the 2 values"), std::string::npos) << lines[1];
        RawDb other(file());
        KeyValueStore reader(file());
        EXPECT_EQ(reader.getInt("unlocklevelno"), 6);
        EXPECT_EQ(reader.getInt("cash"), 11500);
        // After the recovery, writes go straight to the file again and nothing is left waiting.
        store.setInt("cash", 12000);
        EXPECT_EQ(store.keptWrites(), 0u);
    }
    // Room comes only as the game quits: the values still go to disk.
    disk.full = true;
    {
        KeyValueStore store(file());
        store.setInt("cash", 14500);
        Log::take();
        // Room returns just before the store closes, with no retry in between, so its closing is
        // the last chance for the value.
        disk.full = false;
    }
    EXPECT_EQ(KeyValueStore(file()).getInt("cash"), 14500);
    EXPECT_EQ(Log::take().size(), 2u);  // written again, and the value

    // The disk fills up under an open store: the value waits, and the store says why.
    {
        KeyValueStore store(file());
        disk.full = true;
        // This store was opened while there was room, so it is the write that fails and not the
        // opening of the file.
        store.setInt("cash", 17000);
        EXPECT_EQ(store.saving(), KeyValueStore::Saving::Waiting);
        EXPECT_TRUE(store.diskFull());
        EXPECT_EQ(store.getInt("cash"), 17000);
        EXPECT_EQ(Log::take().size(), 1u);
        disk.full = false;
        // Works without the two-second pause used earlier, since the file is already open for
        // writing. For the same reason one line follows instead of two.
        store.retryKeptWrites();
        EXPECT_EQ(store.saving(), KeyValueStore::Saving::OnDisk);
        EXPECT_FALSE(store.diskFull());
        EXPECT_EQ(Log::take().size(), 1u);
    }
    EXPECT_EQ(KeyValueStore(file()).getInt("cash"), 17000);

    // A first run on a full disk: nothing to read, everything waits for the file.
    const fs::path fresh = dir_ / "fresh.db";
    disk.full = true;
    {
        KeyValueStore store(fresh);
        EXPECT_EQ(store.saving(), KeyValueStore::Saving::Waiting);
        store.setInt("unlocklevelno", 1);
        EXPECT_EQ(store.getInt("unlocklevelno"), 1);
        EXPECT_EQ(Log::take().size(), 1u);
        // The file does not exist yet; closing the store has to create it and write the waiting
        // value.
        disk.full = false;
    }
    EXPECT_EQ(KeyValueStore(fresh).getInt("unlocklevelno"), 1);
    // Takes the lines about the recovery, which TearDown would otherwise count as unexpected.
    Log::take();
}

TEST_F(KeyValueStoreTest, OddKeysAreKeptApartAndIntact) {
    // Quotes, SQL text, wildcards and bytes that are not UTF-8 must all come through as plain
    // data. "nul", "nul\0" and "nul\0inside" differ only from the NUL on, so handling keys as C
    // strings would merge the three into one.
    std::vector<std::string> keys = {
        "",
        "plain",
        "it's",
        "\"double\"",
        "'); DROP TABLE prefs; --",
        "?1",
        "100% _like_",
        "line\nbreak\ttab",
        std::string("nul\0inside", 10),
        std::string("nul", 3),
        std::string("nul\0", 4),
        "\xc3\xbcnic\xc3\xb6" "de \xe2\x98\x83",
        "\xff\xfe not utf-8",
        " ",
        std::string(10000, 'k'),
    };
    {
        KeyValueStore store(file());
        // Each key gets its index plus 100, so keys that ran into each other would show up as a
        // wrong number. The empty key comes first and holds 100.
        for (size_t i = 0; i < keys.size(); ++i) store.setInt(keys[i], static_cast<int>(i) + 100);
    }
    KeyValueStore store(file());
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store.getInt(keys[i]), static_cast<int>(i) + 100) << i;
    EXPECT_EQ(store.getInt(std::string_view{}), 100) << "an empty view without data is the empty key";
    // Neither the start of a stored key nor the same letters in another case may match.
    EXPECT_FALSE(store.hasKey("nu"));
    EXPECT_FALSE(store.hasKey("PLAIN"));

    std::vector<std::string> listed;
    for (const auto& entry : store.all()) listed.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    // std::string compares byte by byte as unsigned values, so the store has to list its keys in
    // that same order.
    EXPECT_EQ(listed, keys);

    store.setInt("a'b", 1);
    EXPECT_EQ(Log::take(), std::vector<std::string>{});  // nothing went wrong on the way
}

TEST_F(KeyValueStoreTest, AllIsSortedByKeyWithEachValueOfItsKind) {
    KeyValueStore store(file());
    // In byte order, with "f nan" added below: "", "B", "a", "a\0", "aa", "ab", "b", "f nan", "z"
    // and last the two-byte letter, whose first byte is above every ASCII one. Each int value is
    // the key's length, so "a\0" holds 2.
    const std::vector<std::string> keys = {"b", "a", "ab", "B", std::string("a\0", 2), "", "\xc3\xa9", "z", "aa"};
    for (const std::string& key : keys) store.setInt(key, static_cast<int>(key.size()));
    store.setFloat("ab", 0.1f);  // changes kind
    store.setFloat("f nan", NAN);

    const auto all = store.all();
    std::vector<std::string> listed;
    for (const auto& entry : all) listed.push_back(entry.first);
    std::vector<std::string> expected = keys;
    expected.push_back("f nan");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    for (const auto& [key, value] : all) {
        SCOPED_TRACE(key);
        if (key == "ab") {
            ASSERT_TRUE(std::holds_alternative<double>(value));
            // all() hands floats out as double. The expected value is 0.1f widened, which is not
            // the same number as the double 0.1.
            EXPECT_EQ(std::get<double>(value), static_cast<double>(0.1f));
        } else if (key == "f nan") {
            ASSERT_TRUE(std::holds_alternative<double>(value));
            EXPECT_TRUE(std::isnan(std::get<double>(value)));
        } else {
            ASSERT_TRUE(std::holds_alternative<int>(value));
            EXPECT_EQ(std::get<int>(value), static_cast<int>(key.size()));
        }
    }
}

TEST_F(KeyValueStoreTest, APathThatLooksLikeAUriIsAFileName) {
    // Switches the working folder and puts the old one back when the scope ends. The name has to
    // be relative: with a folder in front it would no longer begin with "file:".
    struct InFolder {
        fs::path previous = fs::current_path();
        explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
        ~InFolder() { fs::current_path(previous); }
    };
    {
        InFolder inFolder(dir_);
        // The temporary store closes at the end of the statement, so the next one has to read the
        // value from disk. Taken as a URI, mode=memory would have lost it and getInt would give 0.
        KeyValueStore("file:save.db?mode=memory").setInt("k", 3);
        EXPECT_EQ(KeyValueStore("file:save.db?mode=memory").getInt("k"), 3);
    }
    EXPECT_TRUE(fs::is_regular_file(dir_ / "file:save.db?mode=memory"));
}

TEST_F(KeyValueStoreTest, PrefsReachesTheStoreInUse) {
    // With no store in use, Prefs throws instead of handing out defaults, so a missing setup step
    // cannot pass for an empty save.
    EXPECT_THROW(Prefs::store(), std::logic_error);
    EXPECT_THROW(Prefs::GetInt("k"), std::logic_error);
    {
        KeyValueStore store(file());
        Prefs::use(&store);
        EXPECT_EQ(&Prefs::store(), &store);
        EXPECT_FALSE(Prefs::HasKey("k"));
        EXPECT_EQ(Prefs::GetInt("k", 4), 4);
        Prefs::SetInt("k", 8);
        Prefs::SetFloat("f", 0.75f);
        EXPECT_EQ(Prefs::GetInt("k"), 8);
        EXPECT_EQ(Prefs::GetFloat("f"), 0.75f);
        EXPECT_EQ(Prefs::GetFloat("missing", 2.0f), 2.0f);
        // Read from the store directly, to show that Prefs passes values on and keeps none of its
        // own.
        EXPECT_EQ(store.getInt("k"), 8);
        EXPECT_TRUE(Prefs::HasKey("f"));

        Prefs::use(nullptr);
        EXPECT_THROW(Prefs::SetInt("k", 1), std::logic_error);
        // Put back in use on purpose: the store is now destroyed while Prefs still refers to it,
        // and must take itself out for the check that follows.
        Prefs::use(&store);
    }
    // The store it used is gone; it must not be reached any more.
    EXPECT_THROW(Prefs::store(), std::logic_error);
}

}  // namespace
