// The excavator digging in the level: its bucket in the ground sinks and darkens the terrain under it, only
// the patches and alphamap blocks the brushes touched go up to the graphics card again, and the level
// leaves the ground as it found it.
#include <gtest/gtest.h>

#include "engine/render/terrain_patches.hpp"
#include "game/core/event_manager.hpp"
#include "game/aids/excavator_arm.hpp"
#include "game/missions/excavator_diging.hpp"
#include "game/missions/excavator_tools_working.hpp"
#include "tests/game/missions/work_fixture.hpp"

using engine::GameObject;
using testing_support::WorkLevel;

namespace {
/// Sets the excavator's arm (as its sticks would have moved it) so that the bucket's hinge is `depth`
/// metres under the ground `out` metres in front of the turntable, its scoop up.
void armIntoTheGround(WorkLevel& l, float out, float depth) {
    GameObject* ex = l.excavator();
    ExcavatorArm arm;
    ASSERT_TRUE(arm.look(*ex));
    glm::vec3 at = arm.around(0.0f, out, 0.0f);
    at.y = engine::Terrain::activeTerrain()->sampleHeight(at) - depth;
    const auto j = arm.reach(at, -45.0f);
    ASSERT_TRUE(j);
    const std::string base = std::string(WorkLevel::kExcavator) + "/Model/Turntable/Upper/BoomMount/BigArm";
    l.find(base)->transform().setLocalEulerAngles({0.0f, 0.0f, j->big});
    l.find(base + "/SmallArm")->transform().setLocalEulerAngles({0.0f, 0.0f, j->small});
    l.find(base + "/SmallArm/Bucket")->transform().setLocalEulerAngles({0.0f, 0.0f, j->scoop});
}
}  // namespace

// While the bucket is in the ground the terrain sinks and turns to dug earth under it, and the scoop up
// takes sand; each frame's dig re-sends only the few patches and alphamap blocks under the brushes.
TEST(DiggingInPlay, TheGroundSinksAndDarkensAndOnlyWhatChangedGoesUp) {
    WorkLevel l(5);
    EventManager::SwitchToolControlsEvent.raise(true);  // at work, held by its brake
    auto data = engine::Terrain::activeTerrain()->terrainData();
    engine::TerrainPatches patches(data);
    engine::TerrainUploads uploads;
    const auto first = uploads.plan(patches);
    EXPECT_EQ(first.patches.size(), patches.patches().size());
    ASSERT_GT(patches.patches().size(), 200u);

    armIntoTheGround(l, 6.5f, 0.35f);
    l.env.frames(1);
    ASSERT_TRUE(ExcavatorDiging::isdigg) << "the bucket is under the ground";
    const glm::vec3 dig = ExcavatorDiging::hitPoint;
    const float before = engine::Terrain::activeTerrain()->sampleHeight(dig);
    const int ax = static_cast<int>(dig.x / data->size().x * data->alphamapWidth());
    const int az = static_cast<int>(dig.z / data->size().z * data->alphamapHeight());
    const float dugBefore = data->alpha(ax, az, 1);
    uploads.plan(patches);  // what the first frame changed
    for (int frame = 0; frame < 10; ++frame) {
        l.env.frames(1);
        patches.refresh();
        const auto sent = uploads.plan(patches);
        if (!ExcavatorDiging::isdigg) break;
        EXPECT_GE(sent.patches.size(), 1u);
        EXPECT_LE(sent.patches.size(), 4u) << "a 6-sample brush touches at most four patches";
        EXPECT_GE(sent.alphaBlocks.size(), 1u);
        EXPECT_LE(sent.alphaBlocks.size(), 4u);
        EXPECT_FALSE(sent.wholeAlphamap);
    }
    EXPECT_LT(engine::Terrain::activeTerrain()->sampleHeight(dig), before - 0.05f) << "the ground sank";
    EXPECT_GT(data->alpha(ax, az, 1), dugBefore + 0.5f) << "dug earth under the bucket";
    EXPECT_TRUE(l.active(std::string(WorkLevel::kExcavator) +
                         "/Model/Turntable/Upper/BoomMount/BigArm/SmallArm/Bucket/Sand"))
        << "a scoop of sand";
}

// Leaving the level gives the ground back: the heights the bucket dug are as they were, and the next level
// starts on untouched ground and earth.
TEST(DiggingInPlay, TheLevelLeavesTheGroundAsItFoundIt) {
    WorkLevel l(5);
    EventManager::SwitchToolControlsEvent.raise(true);
    auto data = engine::Terrain::activeTerrain()->terrainData();
    const std::vector<float> heights = data->getHeights(0, 0, data->resolution(), data->resolution());
    std::vector<float> earth;
    data->getAlphamaps(0, 0, data->alphamapWidth(), data->alphamapHeight(), earth);
    armIntoTheGround(l, 6.5f, 0.35f);
    l.env.frames(20);
    ASSERT_NE(data->getHeights(0, 0, data->resolution(), data->resolution()), heights) << "it dug";
    std::vector<float> painted;
    data->getAlphamaps(0, 0, data->alphamapWidth(), data->alphamapHeight(), painted);
    ASSERT_NE(painted, earth) << "it painted";
    l.env.loadScene(1);
    EXPECT_EQ(data->getHeights(0, 0, data->resolution(), data->resolution()), heights);
    l.env.loadScene(WorkLevel::kBuildIndex);
    auto fresh = engine::Terrain::activeTerrain()->terrainData();
    EXPECT_EQ(fresh->getHeights(0, 0, fresh->resolution(), fresh->resolution()), heights);
    std::vector<float> again;
    fresh->getAlphamaps(0, 0, fresh->alphamapWidth(), fresh->alphamapHeight(), again);
    EXPECT_EQ(again, earth);
}
