// A frame of the level scene drawn by Mesa's software renderer in a window (run it under a virtual X
// server: xvfb-run -s '-screen 0 1920x1080x24'), against glxgears drawing in a window of the same size in
// the same run: at 1280 x 720 and 1920 x 1080, on OpenGL 3.3 and on OpenGL ES 3.0 (the `es` argument).
// The renderer's threads are Mesa's to choose; LP_NUM_THREADS=2 in the environment holds both programs to
// two (the `lp_threads` counter says which). Both are wall-clock frame times; `vs_glxgears` is the level's frame time over glxgears's,
// so a value of 10 means a level frame costs what ten frames of the gears do. The two take turns, in
// rounds (the gears for five seconds, then the level for a batch of frames), so that a machine whose load
// changes during the run weighs on both alike; the counters are those of the round with the median ratio,
// beside the least and the most of each measure over the rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/level_session.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/window.hpp"

namespace {

/// glxgears's milliseconds a frame at this size, from the frame rate it reports after five seconds; 0
/// when it cannot be run.
double glxgearsFrameMs(int width, int height) {
    // A fixed command line: nothing from outside goes into it but the two numbers.
    const std::string cmd = "vblank_mode=0 timeout 7 glxgears -geometry " + std::to_string(width) + "x" +
                            std::to_string(height) + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return 0.0;
    char line[256];
    double fps = 0.0;
    while (std::fgets(line, sizeof line, p)) {
        double frames = 0, seconds = 0, rate = 0;
        if (std::sscanf(line, "%lf frames in %lf seconds = %lf FPS", &frames, &seconds, &rate) == 3) fps = rate;
    }
    ::pclose(p);
    return fps > 0 ? 1000.0 / fps : 0.0;
}

constexpr int kRounds = 5, kFramesPerRound = 60;

void BM_LevelFrameDrawn(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display: run under xvfb-run -s '-screen 0 1920x1080x24'");
        return;
    }
    bench_support::TempData data;
    app::Options o;
    o.dataDir = data.path;
    o.assetsDir = DELVECRAFT_BENCH_ASSETS;
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool es = state.range(2) != 0;
    o.display.size = {width, height};
    o.display.api = es ? engine::GraphicsApi::ES : engine::GraphicsApi::Desktop;
    o.display.vsync = false;
    o.display.sound = false;
    try {
        bench_support::LevelDrive drive(o, 31);
        using clock = std::chrono::steady_clock;
        struct Round {
            double gears = 0.0, spent = 0.0;
            int frames = 0;
            double frameMs() const { return frames ? spent / frames : 0.0; }
            double ratio() const { return gears > 0 ? frameMs() / gears : 0.0; }
        };
        std::vector<Round> rounds;
        double farthest = 0.0;
        long long n = 0;
        for (auto _ : state) {
            if (n++ % kFramesPerRound == 0) {
                state.PauseTiming();
                rounds.push_back({glxgearsFrameMs(width, height), 0.0, 0});
                state.ResumeTiming();
                if (rounds.back().gears <= 0) {
                    state.SkipWithError("glxgears did not run (mesa-utils installs it)");
                    break;
                }
            }
            drive.between();
            const auto t0 = clock::now();
            drive.frame();
            rounds.back().spent += std::chrono::duration<double, std::milli>(clock::now() - t0).count();
            ++rounds.back().frames;
            farthest = std::max<double>(farthest, drive.travelled());
        }
        if (rounds.empty() || rounds.back().gears <= 0) return;
        std::sort(rounds.begin(), rounds.end(), [](const Round& a, const Round& b) { return a.ratio() < b.ratio(); });
        const Round& mid = rounds[rounds.size() / 2];
        state.counters["frame_ms"] = mid.frameMs();
        state.counters["glxgears_ms"] = mid.gears;
        state.counters["vs_glxgears"] = mid.ratio();
        state.counters["vs_glxgears_min"] = rounds.front().ratio();
        state.counters["vs_glxgears_max"] = rounds.back().ratio();
        // The ranges over the rounds, each measure on its own.
        const auto [fastest, slowest] = std::minmax_element(
            rounds.begin(), rounds.end(), [](const Round& a, const Round& b) { return a.frameMs() < b.frameMs(); });
        state.counters["frame_ms_min"] = fastest->frameMs();
        state.counters["frame_ms_max"] = slowest->frameMs();
        const auto [gearsFast, gearsSlow] = std::minmax_element(
            rounds.begin(), rounds.end(), [](const Round& a, const Round& b) { return a.gears < b.gears; });
        state.counters["glxgears_ms_min"] = gearsFast->gears;
        state.counters["glxgears_ms_max"] = gearsSlow->gears;
        state.counters["roamed_m"] = farthest;
        const char* threads = std::getenv("LP_NUM_THREADS");
        state.counters["lp_threads"] = threads && *threads ? std::atof(threads) : 0.0;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    engine::Log::take();
}

}  // namespace

BENCHMARK(BM_LevelFrameDrawn)
    ->ArgNames({"w", "h", "es"})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kRounds * kFramesPerRound);
