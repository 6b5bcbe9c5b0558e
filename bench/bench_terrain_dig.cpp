// One 16 x 16 dig stamp (read the block, lower it under the brush, write it back, and the physics
// refresh: wake the body resting over it and drop its stale ground contacts) against a memcpy of the same
// block of heights. The stamp on a 1025-sample map against the same on a 513-sample map shows that its
// cost does not grow with the map.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/systems.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/texture2d.hpp"
#include "engine/terrain/terrain.hpp"
#include "game/missions/digg.hpp"

namespace {

constexpr int kBrush = 16;

/// A 500 m terrain at the world origin, a box resting in its middle, and a digging brush.
struct DigWorld {
    engine::Engine engine;
    app::Systems systems{true};
    Digg* digg = nullptr;
    engine::RigidBody* box = nullptr;

    explicit DigWorld(int resolution) {
        systems.install(engine);
        engine::Scene& s = engine.activeScene();
        engine::GameObject* ground = s.createObject("Terrain");
        ground->setActive(false);
        auto* t = ground->addComponent<engine::Terrain>();
        t->size = {500, 40, 500};
        t->heightmapResolution = resolution;
        t->alphamapResolution = 64;
        ground->addComponent<engine::TerrainCollider>();
        ground->setActive(true);
        engine::GameObject* b = s.createObject("Box");
        b->transform().setPosition({250, 10.6f, 250});
        box = b->addComponent<engine::RigidBody>();
        b->addComponent<engine::BoxCollider>();
        engine::GameObject* bucket = s.createObject("Bucket");
        digg = bucket->addComponent<Digg>();
        digg->DepthofDigg = 1e-4f;
        digg->DiggTexture = engine::Texture2D::roundBrush(kBrush, kBrush, 0.5f);
        engine.runFrames(60 * 4, 1.0 / 60.0);  // the box lands and falls asleep
    }
    ~DigWorld() { systems.uninstall(engine); }
};

void BM_DigStamp16(benchmark::State& state) {
    DigWorld w(static_cast<int>(state.range(0)));
    if (!w.digg->tData || !w.box->isSleeping()) return state.SkipWithError("the fixture did not settle");
    const glm::vec3 point(250, 10, 250);
    for (auto _ : state) {
        w.digg->DiggAt(point);
        // Down, then up again: the ground neither drifts nor reaches the bottom of its range.
        w.digg->DepthofDigg = -w.digg->DepthofDigg;
    }
    if (w.box->isSleeping()) state.SkipWithError("the stamp did not wake the body over it");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DigStamp16)->Arg(513)->Arg(1025);

// The peer: copying the same 16 x 16 heights (1 KB) once.
void BM_MemcpyBlock16(benchmark::State& state) {
    std::vector<float> from(kBrush * kBrush, 0.25f), to(kBrush * kBrush);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), sizeof(float) * kBrush * kBrush);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyBlock16);

}  // namespace
