// What makes the same inputs play the same game: the wall clock of a run by frames, the seeded random
// numbers, and no machine time or machine randomness read anywhere else in the game and the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"

using engine::Application;
using engine::Random;

TEST(Determinism, AClockThatFollowsTheFramesReadsTheFramesTimeAndWhatWasAddedNotTheMachines) {
    Application::resetForTests();
    engine::Engine e;
    Application::setClockFollowsFrames(true);
    const auto t0 = Application::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Application::now(), t0) << "no frame ran";
    e.runFrames(90);  // 1.5 s of 1/60 s frames
    Application::advanceClock(std::chrono::seconds(40));
    EXPECT_NEAR(std::chrono::duration<double>(Application::now() - t0).count(), 41.5, 1e-6);
    // Off again: the machine's clock, moved on by what was added.
    Application::setClockFollowsFrames(false);
    EXPECT_NEAR(std::chrono::duration<double>(Application::now() - std::chrono::system_clock::now()).count(), 40.0, 1.0);
    Application::resetForTests();
}

TEST(Determinism, RandomNumbersRepeatFromTheSameSeedAndKeepInRange) {
    std::vector<float> a, b;
    Random::setSeed(7);
    for (int i = 0; i < 200; ++i) a.push_back(Random::value());
    Random::setSeed(7);
    for (int i = 0; i < 200; ++i) b.push_back(Random::value());
    EXPECT_EQ(a, b);
    Random::setSeed(8);
    EXPECT_NE(Random::value(), a[0]);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const float f = Random::range(-2.0f, 3.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LT(f, 3.0f);
        const int n = Random::range(-3, 4);
        EXPECT_GE(n, -3);
        EXPECT_LT(n, 4);
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 7u) << "every value of the range comes up";
    EXPECT_EQ(Random::range(5, 5), 5);
    EXPECT_EQ(Random::range(2.0f, 1.0f), 2.0f);
    // A new engine starts the sequence again.
    float first = 0;
    {
        engine::Engine e;
        first = Random::value();
    }
    engine::Engine e;
    EXPECT_EQ(Random::value(), first);
}

// The game and the engine read the time and random numbers only through what a run can repeat
// (engine::Time, Application::now, engine::Random). The few files that must read the machine say why.
TEST(Determinism, NoMachineClockOrRandomnessInTheGameOrTheEngine) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(DELVECRAFT_TEST_SOURCE_DIR).parent_path();
    const std::map<std::string, std::string> allowed = {
        {"engine/core/application.cpp", "the wall clock itself, which Application::now() hands out"},
        {"engine/data/key_value_store.cpp", "the date in the name of a store file set aside"},
    };
    // Calls that read the machine's clock or its randomness, each at the start of a name.
    const char* machine[] = {"rand(",        "srand(",         "random_device",
                             "system_clock::now",   "steady_clock::now", "high_resolution_clock::now",
                             "time(nullptr)", "time(NULL)",    "time(0)",
                             "SDL_GetTicks", "SDL_GetPerformanceCounter", "gettimeofday", "clock_gettime"};
    auto readsTheMachine = [&machine](std::string line) {
        if (const size_t comment = line.find("//"); comment != std::string::npos) line.resize(comment);
        for (const char* m : machine)
            for (size_t at = line.find(m); at != std::string::npos; at = line.find(m, at + 1)) {
                const char before = at ? line[at - 1] : ' ';
                if (!std::isalnum(static_cast<unsigned char>(before)) && before != '_') return true;
            }
        return false;
    };
    std::vector<std::string> found;
    for (const char* dir : {"engine", "game"})
        for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".hpp") continue;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            if (allowed.count(rel)) continue;
            std::ifstream in(entry.path());
            int n = 0;
            for (std::string line; std::getline(in, line);) {
                ++n;
                if (readsTheMachine(line)) found.push_back(rel + ":" + std::to_string(n) + ": " + line);
            }
        }
    std::string list;
    for (const auto& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << "read the time from engine::Time or Application::now() and random numbers from "
                                  "engine::Random, so that replays repeat the game:"
                               << list;
}
