// The level's frame with the excavator digging against the same frame with its bucket held above the
// ground, in turns in one run, in level 5 at the operations area. Digging stamps the brushes into the
// heightmap and the alphamap every frame, refreshes the ground's collider, and has the renderer rebuild
// and send again the patches and alphamap blocks it touched. `digging_vs_idle` is the digging frame's time
// over the idle one's: for the frame drawn in a window by Mesa's software renderer (wall clock; run it
// under xvfb-run -s '-screen 0 1280x720x24'), and for the game and its physics alone, headless (CPU time),
// with the renderer's rebuild of the patches counted apart (`rebuild_ms`).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "app/session.hpp"
#include "bench/level_session.hpp"
#include "engine/core/log.hpp"
#include "engine/render/terrain_patches.hpp"
#include "engine/terrain/terrain.hpp"
#include "game/aids/excavator_arm.hpp"
#include "game/missions/digg.hpp"
#include "game/missions/excavator_diging.hpp"

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/// Level 5 past its dialogs with the excavator at work (its tool panel up, held by its brake), its arm
/// put where it would be moved by its sticks.
class ExcavatorAtWork {
  public:
    explicit ExcavatorAtWork(app::Options o) : drawn_(!o.headless), session_(std::move(o)) {
        session_.start();
        run("network off\npref unlocklevelno 8\npref levelno 5\nscene 5\nframes 2\npress ObjectiveOk\nframes 2\n"
            "press SwitchSteer(2)\nframes 2\n");
        engine::Engine& e = session_.engine();
        excavator_ = e.find("Vehicles/Excavator");
        // Where it stops at the operations area, on the loading area's level ground.
        const engine::GameObject* area = e.find("LevelManager/Level5/Operations");
        if (!excavator_ || !area) throw std::runtime_error("no excavator or operations area");
        excavator_->transform().setPosition(area->transform().position() + glm::vec3(-2.0f, 0.1f, 0.0f));
        run("raise SwitchToolControlsEvent true\npress HelpScreenCross\nframes 60\n");
        const std::string base = "Vehicles/Excavator/Model/Turntable/Upper/BoomMount/BigArm";
        big_ = e.find(base);
        small_ = e.find(base + "/SmallArm");
        bucket_ = e.find(base + "/SmallArm/Bucket");
        digg_ = e.find("Terrain")->getComponent<Digg>();
        if (!excavator_ || !bucket_ || !digg_ || !arm_.look(*excavator_)) throw std::runtime_error("no excavator at work");
        patches_ = std::make_unique<engine::TerrainPatches>(engine::Terrain::activeTerrain()->terrainData());
    }
    ~ExcavatorAtWork() { session_.shutdown(); }

    /// The bucket's hinge `depth` metres under the ground in front (negative: above it), the scoop up.
    void bucketAt(float depth) {
        glm::vec3 at = arm_.around(0.0f, 6.5f, 0.0f);
        at.y = engine::Terrain::activeTerrain()->sampleHeight(at) - depth;
        const auto j = arm_.reach(at, -45.0f);
        if (!j) throw std::runtime_error("the arm cannot reach there");
        big_->transform().setLocalEulerAngles({0.0f, 0.0f, j->big});
        small_->transform().setLocalEulerAngles({0.0f, 0.0f, j->small});
        bucket_->transform().setLocalEulerAngles({0.0f, 0.0f, j->scoop});
    }
    /// One frame: its CPU milliseconds headless, or its wall-clock milliseconds drawn. Headless, the
    /// patches a renderer would rebuild are rebuilt after it, timed apart.
    double frame() {
        using clock = std::chrono::steady_clock;
        const double t0 = threadCpuMs();
        const auto w0 = clock::now();
        session_.frame();
        const double spent = drawn_ ? std::chrono::duration<double, std::milli>(clock::now() - w0).count()
                                    : threadCpuMs() - t0;
        if (!drawn_) {
            const double r0 = threadCpuMs();
            patches_->refresh();
            if (ExcavatorDiging::isdigg) rebuildMs += threadCpuMs() - r0;
        }
        // Down one dig, up the next: the hole neither deepens out from under the bucket nor fills.
        if (ExcavatorDiging::isdigg) digg_->DepthofDigg = -digg_->DepthofDigg;
        return spent;
    }
    bool digging() const { return ExcavatorDiging::isdigg; }
    double rebuildMs = 0.0;

  private:
    void run(const std::string& lines) {
        std::istringstream in(lines);
        std::ostringstream err;
        if (session_.script().run(in, err) != 0) throw std::runtime_error("set-up script: " + err.str());
    }
    bool drawn_;
    app::Session session_;
    engine::GameObject *excavator_ = nullptr, *big_ = nullptr, *small_ = nullptr, *bucket_ = nullptr;
    Digg* digg_ = nullptr;
    ExcavatorArm arm_;
    std::unique_ptr<engine::TerrainPatches> patches_;
};

/// Idle and digging frames in turns; the counters.
void measure(benchmark::State& state, ExcavatorAtWork& work) {
    constexpr int kRun = 30;  // frames of each in turn
    double idle = 0.0, digging = 0.0;
    long long idleFrames = 0, digFrames = 0, dugFrames = 0;
    for (auto _ : state) {
        work.bucketAt(-1.0f);
        work.frame();  // out of the ground
        for (int i = 0; i < kRun; ++i, ++idleFrames) idle += work.frame();
        work.bucketAt(0.3f);
        work.frame();  // into it
        for (int i = 0; i < kRun; ++i, ++digFrames) {
            digging += work.frame();
            dugFrames += work.digging();
        }
    }
    if (dugFrames < digFrames * 9 / 10) state.SkipWithError("the bucket was not in the ground");
    const double idleMs = idle / static_cast<double>(idleFrames), digMs = digging / static_cast<double>(digFrames);
    state.counters["idle_ms"] = idleMs;
    state.counters["digging_ms"] = digMs;
    state.counters["digging_vs_idle"] = digMs / idleMs;
    engine::Log::take();
}

void BM_ExcavatorDiggingFrameDrawn(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display: run under xvfb-run -s '-screen 0 1280x720x24'");
        return;
    }
    bench_support::TempData data;
    app::Options o;
    o.dataDir = data.path;
    o.assetsDir = DELVECRAFT_BENCH_ASSETS;
    o.display.size = {1280, 720};
    o.display.vsync = false;
    o.display.sound = false;
    try {
        ExcavatorAtWork work(o);
        measure(state, work);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_ExcavatorDiggingFrameCpu(benchmark::State& state) {
    bench_support::TempData data;
    app::Options o;
    o.headless = true;
    o.dataDir = data.path;
    o.assetsDir = DELVECRAFT_BENCH_ASSETS;
    ExcavatorAtWork work(o);
    measure(state, work);
    state.counters["rebuild_ms"] = work.rebuildMs / static_cast<double>(state.iterations() * 30);
}

}  // namespace

BENCHMARK(BM_ExcavatorDiggingFrameDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_ExcavatorDiggingFrameCpu)->Unit(benchmark::kMillisecond)->MinTime(3.0);
