// The files the game appends to (its log, the analytics events): written through line by line, never handed
// to a program the game starts, and rotated past their size.
#include "engine/core/append_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.hpp"
#include "engine/sdk/local_beacon.hpp"
#include "tests/support/test_env.hpp"

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;

namespace {
// The descriptors this process holds open on `file`, each with whether it closes on exec.
std::vector<bool> closeOnExecOf(const fs::path& file) {
    std::vector<bool> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        const fs::path target = fs::read_symlink(entry.path(), ec);
        if (ec || target != fs::canonical(file, ec)) continue;
        const int fd = std::stoi(entry.path().filename().string());
        out.push_back((fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
    }
    return out;
}
}  // namespace

TEST(AppendFile, WritesEachLineThroughAndRotatesPastItsSize) {
    TempDir dir;
    const fs::path file = dir.path() / "events.txt";
    engine::AppendFile out(100);
    ASSERT_TRUE(out.open(file));
    const std::string line(39, 'a');  // 40 bytes with its line break
    const std::string l = line + "\n";
    EXPECT_TRUE(out.append(line));
    EXPECT_TRUE(out.append(line));
    // On disk at once, before anything is closed.
    EXPECT_EQ(readFile(file), l + l);
    // The third would pass 100 bytes: the two go to NAME.1 and the file starts again.
    EXPECT_TRUE(out.append(line));
    EXPECT_EQ(readFile(file.string() + ".1"), l + l);
    EXPECT_EQ(readFile(file), l);
    // A later rotation replaces the older NAME.1; two files at most.
    for (const char* text : {"b", line.c_str(), line.c_str()}) out.append(text);
    EXPECT_EQ(readFile(file.string() + ".1"), l + "b\n" + l);
    EXPECT_EQ(readFile(file), l);
    EXPECT_FALSE(fs::exists(file.string() + ".2"));
    // Reopened, it counts from the size on disk: 40 + 40 + 40 passes the limit.
    out.close();
    ASSERT_TRUE(out.open(file));
    out.append(line);
    out.append(line);
    EXPECT_EQ(readFile(file.string() + ".1"), l + l);
    EXPECT_EQ(readFile(file), l);
}

// The system's link opener is started from the game: it must not inherit the game's files.
TEST(AppendFile, TheLogAndTheAnalyticsRotatePastAMebibyteAndStayClosedToStartedPrograms) {
    TempDir dir;
    const fs::path log = dir.path() / "delvecraft.log";
    const fs::path events = dir.path() / "analytics.jsonl";
    engine::Log::setFile(log);
    engine::sdk::LocalBeacon beacon(events);
    beacon.setAnalyticsCollectionEnabled(true);
    beacon.logEvent("app_open");
    engine::Log::write("started");
    EXPECT_EQ(closeOnExecOf(log), std::vector<bool>{true});
    EXPECT_EQ(closeOnExecOf(events), std::vector<bool>{true});

    // Some 2 MB of each: what is kept stays near a mebibyte a file.
    const std::string text(200, 'x');
    for (int i = 0; i < 10000; ++i) {
        engine::Log::write(text);
        beacon.logEvent("level_start", {{"level_name", text}});
    }
    engine::Log::setFile({});
    engine::Log::clear();
    for (const fs::path& f : {log, events}) {
        SCOPED_TRACE(f.filename().string());
        ASSERT_TRUE(fs::exists(f.string() + ".1"));
        EXPECT_LE(fs::file_size(f), 1u << 20);
        EXPECT_LE(fs::file_size(f.string() + ".1"), 1u << 20);
        EXPECT_GT(fs::file_size(f.string() + ".1"), (1u << 20) - 1000);
    }
}
