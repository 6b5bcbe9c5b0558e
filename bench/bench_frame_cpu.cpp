// The CPU time of a frame of the game and its physics alone (headless: no window, no drawing, no sound
// device), in the level scene with its vehicle driving, against the 16.7 ms a frame has at 60 frames a
// second. The counter `of_budget` is the ratio: 0.1 means the game and physics take a tenth of a frame.
#include <benchmark/benchmark.h>
#include <time.h>

#include "bench/level_session.hpp"
#include "engine/core/log.hpp"

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/// Arg: the level (31 free mode with the engineer's car; 5 the excavator by the dumper and ten loose stones;
/// 7 the tractor among ten spilled stones).
void BM_LevelFrameCpu(benchmark::State& state) {
    bench_support::TempData data;
    app::Options o;
    o.headless = true;
    o.dataDir = data.path;
    o.assetsDir = DELVECRAFT_BENCH_ASSETS;
    bench_support::LevelDrive drive(o, static_cast<int>(state.range(0)));
    double spent = 0.0, farthest = 0.0;
    for (auto _ : state) {
        drive.between();
        const double t0 = threadCpuMs();
        drive.frame();
        spent += threadCpuMs() - t0;
        farthest = std::max<double>(farthest, drive.travelled());
    }
    const double perFrame = spent / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = perFrame;
    state.counters["of_budget"] = perFrame / kBudgetMs;
    // Metres from its start at most: it stayed on the ground and kept moving.
    state.counters["roamed_m"] = farthest;
    engine::Log::take();
}

}  // namespace

BENCHMARK(BM_LevelFrameCpu)->Arg(31)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond)->MinTime(2.0);
