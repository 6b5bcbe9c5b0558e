// Level 1's frame with the engineer walking, against the same level's frame with him driving the car,
// both headless (no window, no drawing): the character controller, its animator and the on-foot camera
// against the vehicle's wheels and its chase camera. Counters: walk_ms and drive_ms, the thread's CPU time
// per frame, and walk_over_drive, their ratio (the walking frame should cost at most 1.2 times the other).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "bench/level_session.hpp"
#include "engine/core/log.hpp"

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/// Level 1 past its dialogs, the engineer on foot by the car (or seated in it, `drive`), and then to and
/// fro: three seconds one way, three back, on the walking keys or the pedals (walking away from the car
/// first, so as not to lean on it).
class LevelOne {
  public:
    LevelOne(app::Options o, bool drive) : session_(std::move(o)), drive_(drive), forward_(drive) {
        session_.start();
        run("network off\npref unlocklevelno 1\npref levelno 1\nscene 5\nframes 2\npress ObjectiveOk\nframes 2\n"
            "press SwitchSteer(2)\nplatform desktop\nframes 30\n");
        if (drive_) {
            // Up to the car's door and in.
            run("key W down\nwait 2.2\nkey W up\nframes 10\npress GetInVehicle\nwait 8\naxis Horizontal 0.25\n");
        }
        go();
    }
    ~LevelOne() {
        // The keys and the script's axes are the machine's, not the session's: none stays held for the next one.
        run("key W up\nkey S up\naxis Horizontal 0\n");
        session_.shutdown();
    }

    void between() {
        if (++frames_ % 180 != 0) return;
        forward_ = !forward_;
        go();
    }
    void frame() { session_.frame(); }

  private:
    void go() {
        if (drive_ && frames_ == 0)
            run("down RacePressed\n");
        else if (drive_)
            run(forward_ ? "up ReversePressed\ndown RacePressed\n" : "up RacePressed\ndown ReversePressed\n");
        else
            run(forward_ ? "key S up\nkey W down\n" : "key W up\nkey S down\n");
    }
    void run(const std::string& lines) {
        std::istringstream in(lines);
        std::ostringstream err;
        if (session_.script().run(in, err) != 0) throw std::runtime_error("level one script: " + err.str());
    }
    app::Session session_;
    bool drive_;
    bool forward_;
    long long frames_ = 0;
};

/// The thread's CPU milliseconds per frame over `frames` frames: the median of blocks of 100, so that a
/// moment the machine is busy elsewhere does not count.
double msPerFrame(bool drive, long long frames) {
    bench_support::TempData data;
    app::Options o;
    o.headless = true;
    o.dataDir = data.path;
    o.assetsDir = DELVECRAFT_BENCH_ASSETS;
    LevelOne level(o, drive);
    constexpr int kBlock = 100;
    std::vector<double> blocks;
    for (long long i = 0; i < frames; i += kBlock) {
        double spent = 0.0;
        for (int j = 0; j < kBlock; ++j) {
            level.between();
            const double t0 = threadCpuMs();
            level.frame();
            spent += threadCpuMs() - t0;
        }
        blocks.push_back(spent / kBlock);
    }
    engine::Log::take();
    std::nth_element(blocks.begin(), blocks.begin() + static_cast<long>(blocks.size() / 2), blocks.end());
    return blocks[blocks.size() / 2];
}

void BM_WalkingAgainstDriving(benchmark::State& state) {
    double walk = 0.0, drive = 0.0;
    for (auto _ : state) {
        if (const char* o = getenv("ONLY")) { walk += msPerFrame(*o == 'd', 60000); drive = 1; continue; }
        walk += msPerFrame(false, 4000);
        drive += msPerFrame(true, 4000);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["walk_ms"] = walk / n;
    state.counters["drive_ms"] = drive / n;
    state.counters["walk_over_drive"] = walk / drive;
}

}  // namespace

BENCHMARK(BM_WalkingAgainstDriving)->Unit(benchmark::kMillisecond)->Iterations(getenv("ONLY") ? 1 : 5);
