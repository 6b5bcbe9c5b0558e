// Cold start to the first presented frame: the time from starting the process to the end of its first
// SDL_GL_SwapWindow, for the game opening the main menu and the level scene in a window, against a bare
// SDL2 + OpenGL program that opens the same window and presents once (the floor: process start, SDL, the
// display connection, a GL context). A probe loaded with LD_PRELOAD reads the clock when the first swap
// returns and ends the process. The three are run in turn, round after round, so that a busy moment on
// the machine falls on all of them alike; the counters give each one's median and range over the rounds
// and the game's medians over the bare program's. Run it under a virtual X server
// (xvfb-run -s '-screen 0 1280x720x24'); each round starts on a fresh data folder. With
// DELVECRAFT_COLD_START_PEER naming another build of the game (and DELVECRAFT_COLD_START_PEER_ASSETS its
// assets), that one runs in the same rounds too, for a before and after.
//
// The second benchmark is the windowed peak memory: the most resident memory (the kernel's high-water
// mark of the process) of the game playing the level scene in a window for a few seconds, driving, against
// the bare program's in the same rounds; the peer, when given, runs in those rounds too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/level_session.hpp"

extern char** environ;

namespace {

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct ChildRun {
    bool ok = false;         // it ran and ended with status 0
    long long endedNs = 0;   // the monotonic clock when it had ended
    double peakMiB = 0;      // its most resident memory
};

/// Runs `argv` to its end with the game's quiet environment (no sound card, no vertical blank), its
/// output thrown away; `extraEnv` adds to the environment.
ChildRun runChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        if (kv.rfind("LD_PRELOAD=", 0) == 0 || kv.rfind("DELVECRAFT_FIRST_SWAP_FILE=", 0) == 0 ||
            kv.rfind("SDL_AUDIODRIVER=", 0) == 0 || kv.rfind("vblank_mode=", 0) == 0 ||
            kv.rfind("ASAN_OPTIONS=", 0) == 0)
            continue;
        env.push_back(kv);
    }
    for (const std::string& e : extraEnv) env.push_back(e);
    // No sound card on a build machine; no waiting for a vertical blank that a virtual screen lacks.
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("vblank_mode=0");
    // A sanitized game accepts the probe ahead of its runtime.
    env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ChildRun run;
    if (rc != 0) return run;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    run.endedNs = monotonicNs();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kibibytes on Linux
    return run;
}

/// Milliseconds from spawning `argv` to its first presented frame; negative when it did not present one.
double firstFrameMs(const std::vector<std::string>& argv, const std::filesystem::path& mark) {
    std::filesystem::remove(mark);
    const long long t0 = monotonicNs();
    runChild(argv, {std::string("LD_PRELOAD=") + DELVECRAFT_FIRST_SWAP_PROBE,
                    "DELVECRAFT_FIRST_SWAP_FILE=" + mark.string()});
    std::ifstream in(mark);
    long long t1 = 0;
    if (!(in >> t1) || t1 <= t0) return -1.0;
    return static_cast<double>(t1 - t0) / 1e6;
}

struct Spread {
    double median = 0, lo = 0, hi = 0;
};
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    Spread s;
    if (v.empty()) return s;
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    s.lo = v.front();
    s.hi = v.back();
    return s;
}

void count(benchmark::State& state, const std::string& name, const Spread& s) {
    state.counters[name] = s.median;
    state.counters[name.substr(0, name.rfind('_')) + "_lo"] = s.lo;
    state.counters[name.substr(0, name.rfind('_')) + "_hi"] = s.hi;
}

void BM_ColdStartToFirstFrame(benchmark::State& state) {
#ifndef DELVECRAFT_GAME_PROGRAM
    state.SkipWithError("built without the game program");
    return;
#else
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display: run under xvfb-run -s '-screen 0 1280x720x24'");
        return;
    }
    const int rounds = static_cast<int>(state.range(0));
    bench_support::TempData tmp;
    const std::filesystem::path mark = tmp.path / "first-swap";
    const std::string size = "1280x720";
    auto run = [&](const std::string& program, const std::string& assets, int scene, int round) {
        const std::filesystem::path data =
            tmp.path / ("data-" + std::to_string(scene) + "-" + std::to_string(round) + "-" + std::to_string(program.size()));
        return std::vector<std::string>{program, "--data-dir", data.string(), "--assets", assets,
                                        "--scene", std::to_string(scene), "--size", size};
    };
    auto game = [&](int scene, int round) { return run(DELVECRAFT_GAME_PROGRAM, DELVECRAFT_BENCH_ASSETS, scene, round); };
    // Another build of the game to compare with in the same rounds (an older one, say), when given.
    const char* peer = std::getenv("DELVECRAFT_COLD_START_PEER");
    const char* peerAssets = std::getenv("DELVECRAFT_COLD_START_PEER_ASSETS");
    std::vector<double> peerMenuMs, peerLevelMs;
    const std::vector<std::string> bare{DELVECRAFT_BARE_WINDOW_PROGRAM, "1280", "720"};
    std::vector<double> bareMs, menuMs, levelMs;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            const double b = firstFrameMs(bare, mark);
            const double m = firstFrameMs(game(1, r), mark);
            const double l = firstFrameMs(game(5, r), mark);
            if (b < 0 || m < 0 || l < 0) {
                state.SkipWithError("a program did not present a frame (is the display there?)");
                return;
            }
            bareMs.push_back(b);
            menuMs.push_back(m);
            levelMs.push_back(l);
            if (peer && *peer) {
                const std::string assets = peerAssets && *peerAssets ? peerAssets : DELVECRAFT_BENCH_ASSETS;
                peerMenuMs.push_back(firstFrameMs(run(peer, assets, 1, r), mark));
                peerLevelMs.push_back(firstFrameMs(run(peer, assets, 5, r), mark));
            }
        }
    }
    const Spread b = spread(bareMs), m = spread(menuMs), l = spread(levelMs);
    count(state, "bare_ms", b);
    count(state, "menu_ms", m);
    count(state, "level_ms", l);
    state.counters["menu_vs_bare"] = m.median / b.median;
    state.counters["level_vs_bare"] = l.median / b.median;
    if (!peerMenuMs.empty()) {
        const Spread pm = spread(peerMenuMs), pl = spread(peerLevelMs);
        count(state, "peer_menu_ms", pm);
        count(state, "peer_level_ms", pl);
        state.counters["peer_menu_vs_bare"] = pm.median / b.median;
        state.counters["peer_level_vs_bare"] = pl.median / b.median;
    }
#endif
}

}  // namespace

void BM_WindowedPeakMemory(benchmark::State& state) {
#ifndef DELVECRAFT_GAME_PROGRAM
    state.SkipWithError("built without the game program");
    return;
#else
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display: run under xvfb-run -s '-screen 0 1280x720x24'");
        return;
    }
    const int rounds = static_cast<int>(state.range(0));
    bench_support::TempData tmp;
    // Free mode's level (31), past its dialogs, driving for three seconds with the ad network off: what
    // the frame benchmarks play. A recording's set-up lines put the level number in before the scene.
    const std::filesystem::path script = tmp.path / "drive.script";
    {
        std::ofstream out(script);
        out << "recording\npref levelno 31\nnetwork off\nstart 5\nframes 2\npress ObjectiveOk\nframes 2\n"
               "press SwitchSteer(2)\nplatform desktop\naxis Horizontal 0.25\ndown RacePressed\nwait 3\n";
    }
    int runs = 0;
    auto level = [&](const std::string& program, const std::string& assets) {
        const std::filesystem::path data = tmp.path / ("data-" + std::to_string(runs++));
        return std::vector<std::string>{program, "--data-dir", data.string(), "--assets", assets,
                                        "--size", "1280x720", "--script", script.string()};
    };
    const char* peer = std::getenv("DELVECRAFT_COLD_START_PEER");
    const char* peerAssets = std::getenv("DELVECRAFT_COLD_START_PEER_ASSETS");
    const std::vector<std::string> bare{DELVECRAFT_BARE_WINDOW_PROGRAM, "1280", "720"};
    std::vector<double> bareMiB, levelMiB, peerMiB;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            const ChildRun b = runChild(bare, {});
            const ChildRun l = runChild(level(DELVECRAFT_GAME_PROGRAM, DELVECRAFT_BENCH_ASSETS), {});
            if (!b.ok || !l.ok) {
                state.SkipWithError("a program did not run to its end (is the display there?)");
                return;
            }
            bareMiB.push_back(b.peakMiB);
            levelMiB.push_back(l.peakMiB);
            if (peer && *peer) {
                const ChildRun p = runChild(level(peer, peerAssets && *peerAssets ? peerAssets : DELVECRAFT_BENCH_ASSETS), {});
                if (p.ok) peerMiB.push_back(p.peakMiB);
            }
        }
    }
    const Spread b = spread(bareMiB), l = spread(levelMiB);
    count(state, "bare_MiB", b);
    count(state, "level_MiB", l);
    state.counters["level_vs_bare"] = l.median / b.median;
    state.counters["level_over_bare_MiB"] = l.median - b.median;
    if (!peerMiB.empty()) {
        const Spread p = spread(peerMiB);
        count(state, "peer_level_MiB", p);
        state.counters["peer_level_vs_bare"] = p.median / b.median;
    }
#endif
}

BENCHMARK(BM_ColdStartToFirstFrame)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowedPeakMemory)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
