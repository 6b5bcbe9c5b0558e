// The terrain's CPU work in a frame of digging, on a 513-sample map and on a 2049-sample one with the same
// spacing (the level's, about a metre): one bucket-sized stamp of heights and of paint, then what the
// renderer does with the terrain before it draws: the patches rebuilt where the heights changed
// (TerrainPatches::refresh), the list of what goes up to the GPU (TerrainUploads::plan) and the vertices
// of the patches on it. That work
// should follow the change, not the size of the map: BM_TerrainBookkeepingBySize runs both maps in
// turns and gives the big map's time over the small one's (`vs_513`). Choosing the patches a view draws
// (TerrainPatches::select) follows what the view sees instead: BM_TerrainSelect times it for the chase
// camera and the map's camera at the map's middle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <vector>

#include "engine/render/camera_view.hpp"
#include "engine/render/terrain_patches.hpp"
#include "engine/terrain/terrain_data.hpp"

namespace {

constexpr float kSpacing = 500.0f / 512.0f;

/// A map of gentle waves, its patches and an upload plan brought up to date, and a digging bucket that
/// wanders round the middle.
struct DigFrame {
    std::shared_ptr<engine::TerrainData> data;
    std::unique_ptr<engine::TerrainPatches> patches;
    engine::TerrainUploads uploads;
    std::vector<float> heights, paint;
    std::vector<engine::MeshVertex> vertices;
    int step = 0;
    long long sent = 0;

    explicit DigFrame(int res) {
        const float metres = static_cast<float>(res - 1) * kSpacing;
        data = std::make_shared<engine::TerrainData>(res, glm::vec3(metres, 40.0f, metres), res - 1, res - 1, 4);
        std::vector<float> h(static_cast<size_t>(res) * res);
        for (int z = 0; z < res; ++z)
            for (int x = 0; x < res; ++x)
                h[static_cast<size_t>(z) * res + x] = 0.3f + 0.02f * std::sin(x * 0.05f) * std::cos(z * 0.07f);
        data->setHeights(0, 0, res, res, h);
        patches = std::make_unique<engine::TerrainPatches>(data);
        uploads.plan(*patches);
    }

    template <class Patches>
    void makeVertices(Patches& p, const engine::TerrainUploads::Plan& plan) {
        if constexpr (requires { p.vertices(0, vertices); })
            for (int i : plan.patches) {
                p.vertices(i, vertices);
                benchmark::DoNotOptimize(vertices.data());
            }
    }

    void frame() {
        // A bucket's bite: 6 × 6 heights a little lower, 4 × 4 alphamap samples turned to dug earth, at a
        // place that moves round a circle of 20 m in the middle of the map.
        const int res = data->resolution();
        const float a = static_cast<float>(step++) * 0.05f;
        const int cx = res / 2 + static_cast<int>(20.0f * std::cos(a)), cz = res / 2 + static_cast<int>(20.0f * std::sin(a));
        data->getHeights(cx, cz, 6, 6, heights);
        for (float& v : heights) v -= 0.0005f;
        data->setHeights(cx, cz, 6, 6, heights);
        paint.assign(static_cast<size_t>(4) * 4 * 4, 0.0f);
        for (size_t i = 1; i < paint.size(); i += 4) paint[i] = 1.0f;
        data->setAlphamaps(cx, cz, 4, 4, paint);
        patches->refresh();
        const engine::TerrainUploads::Plan plan = uploads.plan(*patches);
        sent += static_cast<long long>(plan.patches.size() + plan.alphaBlocks.size());
        // Where the patches make their vertices for the upload (rather than keeping them), that is part
        // of the frame's work too.
        makeVertices(*patches, plan);
        benchmark::DoNotOptimize(sent);
    }
};

void BM_TerrainBookkeeping(benchmark::State& state) {
    DigFrame f(static_cast<int>(state.range(0)));
    for (auto _ : state) f.frame();
    state.counters["sent/frame"] = static_cast<double>(f.sent) / static_cast<double>(state.iterations());
}

void BM_TerrainBookkeepingBySize(benchmark::State& state) {
    DigFrame small(513), big(2049);
    using clock = std::chrono::steady_clock;
    double smallNs = 0, bigNs = 0;
    long long frames = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        for (int k = 0; k < 64; ++k) small.frame();
        const auto t1 = clock::now();
        for (int k = 0; k < 64; ++k) big.frame();
        const auto t2 = clock::now();
        smallNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bigNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        frames += 64;
    }
    state.counters["us_513"] = smallNs / 1e3 / static_cast<double>(frames);
    state.counters["us_2049"] = bigNs / 1e3 / static_cast<double>(frames);
    state.counters["vs_513"] = bigNs / smallNs;
}

engine::CameraView view(glm::vec3 eye, glm::vec3 along, glm::vec3 up, const glm::mat4& proj) {
    engine::CameraView v;
    v.position = eye;
    v.view = glm::lookAt(eye, eye + along, up);
    v.proj = proj;
    return v;
}

void BM_TerrainSelect(benchmark::State& state) {
    DigFrame f(static_cast<int>(state.range(0)));
    const float mid = static_cast<float>(f.data->resolution() - 1) * kSpacing * 0.5f;
    const float ground = 0.3f * 40.0f;
    // The chase camera 2.5 m up behind a vehicle, and the map's camera straight above it.
    const engine::CameraView chase = view({mid, ground + 2.5f, mid}, {0.5f, -0.17f, 0.85f}, {0, 1, 0},
                                          glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 1000.0f));
    const engine::CameraView map = view({mid, 300.0f, mid}, {0, -1, 0}, {0, 0, 1},
                                        glm::ortho(-260.0f, 260.0f, -260.0f, 260.0f, 0.3f, 1000.0f));
    size_t drawn = 0;
    for (auto _ : state) {
        const auto a = f.patches->select(chase, 720.0f, glm::vec3(0.0f), 1.5f);
        const auto b = f.patches->select(map, 256.0f, glm::vec3(0.0f), 1.5f);
        drawn = a.size() + b.size();
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["patches_drawn"] = static_cast<double>(drawn);
    state.counters["patches_in_map"] = static_cast<double>(f.patches->patches().size());
}

}  // namespace

BENCHMARK(BM_TerrainBookkeeping)->Arg(513)->Arg(2049)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainBookkeepingBySize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerrainSelect)->Arg(513)->Arg(2049)->Unit(benchmark::kMicrosecond);
