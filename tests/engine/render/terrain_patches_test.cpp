// The terrain's drawing on the CPU side: patches, their levels of detail, and what goes up to the GPU.
#include "engine/render/terrain_patches.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "engine/core/transform.hpp"

using engine::TerrainData;
using engine::TerrainPatches;
using engine::TerrainUploads;

namespace {

std::shared_ptr<TerrainData> flat(int res, float metres, float height = 0.25f) {
    auto d = std::make_shared<TerrainData>(res, glm::vec3(metres, 40.0f, metres), res - 1, res - 1, 2);
    d->setHeights(0, 0, res, res, std::vector<float>(static_cast<size_t>(res) * res, height));
    return d;
}

/// A camera at `eye` looking along `yaw` degrees (0 = +z), tipped down by `pitch` degrees.
engine::CameraView camera(glm::vec3 eye, float yaw, float pitch, float aspect = 16.0f / 9.0f) {
    engine::CameraView v;
    v.position = eye;
    v.view = engine::viewFromPose(eye, engine::Transform::fromEuler({pitch, yaw, 0.0f}));
    v.proj = glm::perspective(glm::radians(60.0f), aspect, 0.3f, 1000.0f);
    return v;
}

/// A crater 5 samples across, centred on a sample, `metres` deep.
void dig(TerrainData& d, int cx, int cz, float metres = 2.0f) {
    std::vector<float> block = d.getHeights(cx - 2, cz - 2, 5, 5);
    for (float& h : block)
        h -= metres / d.size().y;
    d.setHeights(cx - 2, cz - 2, 5, 5, block);
}

int levelOf(const std::vector<engine::TerrainPatchDraw>& drawn, int patch) {
    for (const auto& p : drawn)
        if (p.patch == patch) return p.level;
    return -1;
}

}  // namespace

// Every level of every patch size covers its patch once, facing up, and its skirt hangs below the edges:
// 100 samples make patches of 32 cells and a last row and column of 3.
TEST(TerrainPatches, EveryLevelCoversItsPatchOnceFacingUp) {
    auto d = flat(100, 99.0f);
    // Some relief, so that heights and normals differ from sample to sample.
    for (int z = 0; z < 100; ++z)
        for (int x = 0; x < 100; ++x)
            d->setHeights(x, z, 1, 1, std::vector<float>{0.25f + 0.01f * static_cast<float>((x * 7 + z * 3) % 5)});
    TerrainPatches t(d);
    ASSERT_EQ(t.patchCount(), glm::ivec2(4, 4));
    ASSERT_EQ(t.shapes().size(), 4u);  // 32 × 32, 3 × 32, 32 × 3, 3 × 3
    for (const TerrainPatches::Patch& p : t.patches()) {
        const auto& s = t.shapes()[static_cast<size_t>(p.shape)];
        ASSERT_EQ(s.cellsX, p.cellsX);
        for (int level = 0; level < TerrainPatches::kLevels; ++level) {
            SCOPED_TRACE("patch at " + std::to_string(p.x0) + "," + std::to_string(p.z0) + " level " +
                         std::to_string(level));
            float groundArea = 0.0f;
            for (int i = s.first[level]; i < s.first[level] + s.count[level]; i += 3) {
                const glm::vec3 a = p.vertices[s.indices[i]].position, b = p.vertices[s.indices[i + 1]].position,
                                c = p.vertices[s.indices[i + 2]].position;
                const glm::vec3 n = glm::cross(b - a, c - a);
                if (n.y > 1e-6f)
                    groundArea += n.y * 0.5f;
                else
                    ASSERT_LT(std::abs(n.y), 1e-4f) << "a triangle faces down";  // a skirt: upright
            }
            EXPECT_NEAR(groundArea, static_cast<float>(p.cellsX * p.cellsZ), 1e-2f);
        }
        // The grid carries the heights; the skirt hangs below the lowest of them.
        const size_t grid = static_cast<size_t>(p.cellsX + 1) * (p.cellsZ + 1);
        EXPECT_FLOAT_EQ(p.vertices[grid - 1].position.y, d->height(p.x0 + p.cellsX, p.z0 + p.cellsZ) * 40.0f);
        float lowest = 1e9f;
        for (size_t i = 0; i < grid; ++i)
            lowest = std::min(lowest, p.vertices[i].position.y);
        for (size_t i = grid; i < p.vertices.size(); ++i) {
            EXPECT_LT(p.vertices[i].position.y, lowest);
            EXPECT_GE(p.vertices[i].position.y, p.min.y);
        }
    }
}

// Flat ground needs no detail: two triangles a patch, whatever the distance. A crater shows its samples
// to a camera close by, and only the patches in view are drawn.
TEST(TerrainPatches, DetailFollowsWhatTheGroundAndTheCameraNeed) {
    auto d = flat(513, 512.0f);
    TerrainPatches t(d);
    const glm::vec3 origin{0, 0, 0};
    const float ground = 10.0f;
    // On the ground in the middle of patch (3, 3), looking north.
    const engine::CameraView cam = camera({112, ground + 2, 100}, 0.0f, 10.0f);
    auto drawn = t.select(cam, 720.0f, origin);
    ASSERT_FALSE(drawn.empty());
    for (const auto& p : drawn)
        EXPECT_EQ(p.level, TerrainPatches::kLevels - 1) << "flat patch " << p.patch;
    EXPECT_EQ(levelOf(drawn, 3 * 16 + 3), TerrainPatches::kLevels - 1);
    for (const auto& p : drawn)
        EXPECT_GE(p.patch / 16, 2) << "patch " << p.patch << " lies behind the camera";

    dig(*d, 112, 110);          // just ahead, in patch (3, 3)
    dig(*d, 112 + 64, 400, 1.0f);  // 300 m ahead, in patch (5, 12)
    EXPECT_EQ(t.refresh(), 2);
    drawn = t.select(cam, 720.0f, origin);
    EXPECT_EQ(levelOf(drawn, 3 * 16 + 3), 0) << "the crater close by shows every sample";
    const int far = levelOf(drawn, 12 * 16 + 5);
    EXPECT_GT(far, 0) << "the crater far away needs less";
    EXPECT_LT(far, TerrainPatches::kLevels - 1) << "but more than flat ground";
    // From high above, looking straight down at a small picture, coarse is enough again.
    const engine::CameraView map = camera({112, 600, 110}, 0.0f, 90.0f, 1.0f);
    EXPECT_GT(levelOf(t.select(map, 100.0f, origin), 3 * 16 + 3), 0);
}

// A dig rebuilds only the patches whose samples or normals it touched, and only those go up again; a
// stroke of paint sends only the alphamap's blocks it covered.
TEST(TerrainUploads, SendOnlyWhatChanged) {
    auto d = flat(513, 512.0f);
    TerrainPatches t(d);
    TerrainUploads up;
    auto first = up.plan(t);
    EXPECT_EQ(first.patches.size(), t.patches().size());
    EXPECT_TRUE(first.wholeAlphamap);
    auto idle = up.plan(t);
    EXPECT_TRUE(idle.patches.empty() && idle.alphaBlocks.empty() && !idle.wholeAlphamap);

    dig(*d, 112, 112);  // inside patch (3, 3), clear of the change blocks its neighbours read
    EXPECT_EQ(t.refresh(), 1);
    EXPECT_EQ(up.plan(t).patches, (std::vector<int>{3 * 16 + 3}));
    // On a patch border: the patches either side share its samples.
    dig(*d, 128, 112);
    t.refresh();
    EXPECT_EQ(up.plan(t).patches, (std::vector<int>{3 * 16 + 3, 3 * 16 + 4}));
    // The vertices follow the heights.
    const auto& p = t.patches()[3 * 16 + 3];
    EXPECT_FLOAT_EQ(p.vertices[static_cast<size_t>(16) * 33 + 16].position.y, d->height(112, 112) * 40.0f);

    d->setAlphamaps(40, 40, 3, 3, std::vector<float>(18, 0.5f));  // block (5, 5)
    d->setAlphamaps(15, 10, 2, 1, std::vector<float>(4, 0.5f));   // blocks (1, 1) and (2, 1)
    const auto painted = up.plan(t);
    EXPECT_TRUE(painted.patches.empty()) << "paint moves no vertex";
    EXPECT_EQ(painted.alphaBlocks, (std::vector<glm::ivec2>{{1, 1}, {2, 1}, {5, 5}}));

    // A terrain put in its place goes up whole.
    TerrainPatches other(flat(65, 64.0f));
    const auto fresh = up.plan(other);
    EXPECT_EQ(fresh.patches.size(), 4u);
    EXPECT_TRUE(fresh.wholeAlphamap);
}
