// Building the level scene from its file (parse, create every object and component, resolve every
// reference) against parsing the same file's JSON alone, in the same run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/data/scene_files.hpp"
#include "engine/register_components.hpp"
#include "game/register_components.hpp"

namespace {
constexpr int kLevelScene = 5;

struct Fixture {
    Fixture() : files(DELVECRAFT_BENCH_ASSETS) {
        engine::registerComponents();
        game::registerComponents();
        files.loadBuildList();
    }
    engine::SceneFiles files;
};

void BM_LoadLevelSceneFile(benchmark::State& state) {
    Fixture f;
    engine::Engine engine;
    for (auto _ : state) {
        engine::Scene scene("level", kLevelScene);
        f.files.build(scene, kLevelScene);
        benchmark::DoNotOptimize(scene.rootCount());
    }
}

void BM_ParseLevelSceneJsonOnly(benchmark::State& state) {
    Fixture f;
    std::ifstream in(f.files.scenePath(kLevelScene));
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    for (auto _ : state) {
        auto j = engine::Json::parse(text);
        benchmark::DoNotOptimize(j.size());
    }
}
}  // namespace

BENCHMARK(BM_ParseLevelSceneJsonOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadLevelSceneFile)->Unit(benchmark::kMicrosecond);
