// The terrain's drawing on the CPU side: patches, their levels of detail, and what goes up to the GPU.
#include "engine/render/terrain_patches.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <algorithm>
#include <memory>

#include "engine/core/transform.hpp"
#include "engine/render/frustum.hpp"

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
    std::vector<engine::MeshVertex> vertices;
    for (size_t pi = 0; pi < t.patches().size(); ++pi) {
        const TerrainPatches::Patch& p = t.patches()[pi];
        t.vertices(static_cast<int>(pi), vertices);
        const auto& s = t.shapes()[static_cast<size_t>(p.shape)];
        ASSERT_EQ(s.cellsX, p.cellsX);
        for (int level = 0; level < TerrainPatches::kLevels; ++level) {
            SCOPED_TRACE("patch at " + std::to_string(p.x0) + "," + std::to_string(p.z0) + " level " +
                         std::to_string(level));
            float groundArea = 0.0f;
            for (int i = s.first[level]; i < s.first[level] + s.count[level]; i += 3) {
                const glm::vec3 a = vertices[s.indices[i]].position, b = vertices[s.indices[i + 1]].position,
                                c = vertices[s.indices[i + 2]].position;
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
        EXPECT_FLOAT_EQ(vertices[grid - 1].position.y, d->height(p.x0 + p.cellsX, p.z0 + p.cellsZ) * 40.0f);
        float lowest = 1e9f;
        for (size_t i = 0; i < grid; ++i)
            lowest = std::min(lowest, vertices[i].position.y);
        for (size_t i = grid; i < vertices.size(); ++i) {
            EXPECT_LT(vertices[i].position.y, lowest);
            EXPECT_GE(vertices[i].position.y, p.min.y);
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
    std::vector<engine::MeshVertex> vertices;
    t.vertices(3 * 16 + 3, vertices);
    EXPECT_FLOAT_EQ(vertices[static_cast<size_t>(16) * 33 + 16].position.y, d->height(112, 112) * 40.0f);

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

// The quadtree picks the same patches as testing every patch against the view would, also after a dig
// raised the ground (the bounds up the tree follow) and for a map that is not a power of two in patches.
TEST(TerrainPatches, TheTreeSeesWhatEveryPatchTestedAloneWould) {
    auto d = flat(353, 352.0f);  // 11 × 11 patches
    TerrainPatches t(d);
    // A tower in patch (7, 2), 30 m above the ground: only its top shows to the camera below looking up.
    std::vector<float> up(static_cast<size_t>(5) * 5, 1.0f);
    d->setHeights(7 * 32 + 10, 2 * 32 + 10, 5, 5, up);
    t.refresh();
    const glm::vec3 origin{5, -3, 7};
    auto alone = [&](const engine::CameraView& v) {
        const engine::Frustum f(v.proj * v.view);
        std::vector<int> seen;
        for (size_t i = 0; i < t.patches().size(); ++i)
            if (f.sees(origin + t.patches()[i].min, origin + t.patches()[i].max)) seen.push_back(static_cast<int>(i));
        return seen;
    };
    auto picked = [&](const engine::CameraView& v) {
        std::vector<int> seen;
        for (const auto& p : t.select(v, 720.0f, origin)) seen.push_back(p.patch);
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    const engine::CameraView looks[] = {
        camera({100, 20, 100}, 0.0f, 10.0f),   camera({100, 20, 100}, 135.0f, 30.0f),
        camera({-50, 80, -50}, 45.0f, 20.0f),  camera({300, 5, 300}, 225.0f, -5.0f),
        camera({7 * 32 + 17, 2, 2 * 32 + 12 - 40}, 0.0f, -40.0f),  // under the tower's top, looking up at it
        camera({176, 400, 176}, 0.0f, 90.0f, 1.0f)};
    for (const auto& v : looks) {
        SCOPED_TRACE("camera at " + std::to_string(v.position.x) + ", " + std::to_string(v.position.y) + ", " +
                     std::to_string(v.position.z));
        const std::vector<int> want = alone(v);
        EXPECT_EQ(picked(v), want);
    }
    EXPECT_NE(levelOf(t.select(looks[4], 720.0f, origin), 2 * 11 + 7), -1) << "the tower's top is in view";
}

// Between two looks the ground can be written more often than the terrain keeps a record of; the next
// look then checks every patch and block, and still sends exactly what changed.
TEST(TerrainUploads, ManyWritesBetweenTwoLooksStillSendWhatChanged) {
    auto d = flat(257, 256.0f);
    TerrainPatches t(d);
    TerrainUploads up;
    up.plan(t);
    dig(*d, 16, 16);      // patch (0, 0)
    dig(*d, 210, 210);    // patch (6, 6)
    for (size_t k = 0; k <= TerrainData::kChangeRecord; ++k) {
        d->setHeights(112, 16, 1, 1, std::vector<float>{0.3f + 0.0001f * static_cast<float>(k % 7)});  // patch (3, 0)
        d->setAlphamaps(100, 100, 1, 1, std::vector<float>{0.5f, 0.5f});
    }
    EXPECT_FALSE(d->heightChangesSince(0).complete);
    EXPECT_EQ(t.refresh(), 3);
    const auto plan = up.plan(t);
    EXPECT_EQ(plan.patches, (std::vector<int>{0, 3, 6 * 8 + 6}));
    EXPECT_EQ(plan.alphaBlocks, (std::vector<glm::ivec2>{{12, 12}}));
    // And with the record whole again, one more write is found from it.
    dig(*d, 16, 210);  // patch (0, 6)
    EXPECT_TRUE(d->heightChangesSince(d->heightsVersion() - 1).complete);
    EXPECT_EQ(t.refresh(), 1);
    EXPECT_EQ(up.plan(t).patches, (std::vector<int>{6 * 8}));
}
