/*
 * Checks the terrain's height and layer maps, the component that generates heights from its
 * settings, and the collider that reads them. Blocks are written as flat arrays and read back
 * whole, in part or sample by sample, which pins the memory order, the limits and the change
 * tracking. The tests on the data alone need no engine. Those with a component or physics create a
 * TestEnv first and work in its active scene.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/terrain/terrain.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "tests/support/physics_fixture.hpp"
#include "tests/support/test_env.hpp"

using engine::TerrainData;

TEST(TerrainData, BlocksAreRowsAlongZOfSamplesAlongX) {
    // A height map of 5 × 5 samples, and an alphamap 4 wide and 3 high with 2 layers. The unequal
    // sides would expose swapped axes.
    TerrainData d(5, {4, 10, 4}, 4, 3, 2);
    const std::vector<float> block = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};  // 3 wide, 2 high
    d.setHeights(1, 2, 3, 2, block);
    EXPECT_FLOAT_EQ(d.height(1, 2), 0.1f);
    EXPECT_FLOAT_EQ(d.height(3, 2), 0.3f);
    // The block starts at x 1, z 2, so this sample is at index (3 - 2) * 3 + (1 - 1) = 3, the
    // first value of the second row.
    EXPECT_FLOAT_EQ(d.height(1, 3), 0.4f);
    EXPECT_FLOAT_EQ(d.height(0, 2), 0.0f);
    EXPECT_EQ(d.getHeights(1, 2, 3, 2), block);
    // Reads the tail of the second row, indices 4 and 5, so a partial read has to skip by the
    // map's width and not by the block's.
    EXPECT_EQ(d.getHeights(2, 3, 2, 1), (std::vector<float>{0.5f, 0.6f}));
    // Whole rows from part-way down the map.
    EXPECT_EQ(d.getHeights(0, 2, 5, 2), (std::vector<float>{0, 0.1f, 0.2f, 0.3f, 0, 0, 0.4f, 0.5f, 0.6f, 0}));

    // The alphamap: [row][column][layer]; everything starts on layer 0.
    EXPECT_EQ(d.getAlphamaps(3, 2, 1, 1), (std::vector<float>{1, 0}));
    // Two columns with two layers each: column 2 gets 0.25 and 0.75, column 3 gets 0.5 and 0.5.
    d.setAlphamaps(2, 1, 2, 1, std::vector<float>{0.25f, 0.75f, 0.5f, 0.5f});
    EXPECT_FLOAT_EQ(d.alpha(2, 1, 1), 0.75f);
    EXPECT_FLOAT_EQ(d.alpha(3, 1, 0), 0.5f);
    EXPECT_EQ(d.getAlphamaps(1, 1, 3, 1), (std::vector<float>{1, 0, 0.25f, 0.75f, 0.5f, 0.5f}));
    EXPECT_EQ(d.getAlphamaps(0, 1, 4, 1), (std::vector<float>{1, 0, 1, 0, 0.25f, 0.75f, 0.5f, 0.5f}));
}

TEST(TerrainData, KeepsValuesWithinZeroToOne) {
    TerrainData d(3, {2, 10, 2}, 2, 2, 2);
    // Values outside the range go to the nearer limit, and NaN, which no comparison can place,
    // becomes 0.
    d.setHeights(0, 0, 3, 1, std::vector<float>{-0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(d.getHeights(0, 0, 3, 1), (std::vector<float>{0.0f, 1.0f, 0.0f}));
    d.setAlphamaps(0, 0, 1, 1, std::vector<float>{-1.0f, 2.0f});
    EXPECT_EQ(d.getAlphamaps(0, 0, 1, 1), (std::vector<float>{0.0f, 1.0f}));
}

TEST(TerrainData, RefusesBlocksOutsideTheMap) {
    TerrainData d(5, {4, 10, 4}, 4, 4, 1);
    struct Block {
        int x, z, w, h;
    };
    // In order: a negative start, 4 + 2 = 6 beyond the 5 columns, 3 + 3 = 6 beyond the 5 rows, a
    // width of 6, and a negative width.
    for (Block b : {Block{-1, 0, 2, 2}, Block{4, 0, 2, 1}, Block{0, 3, 1, 3}, Block{0, 0, 6, 1}, Block{0, 0, -1, 1}}) {
        EXPECT_THROW(d.getHeights(b.x, b.z, b.w, b.h), std::out_of_range) << b.x << "," << b.z;
        // The size is held at 0 or more, because a negative product would turn into a huge
        // unsigned length. Any standard exception will do, so the order of the checks inside stays
        // open.
        EXPECT_THROW(d.setHeights(b.x, b.z, b.w, b.h, std::vector<float>(std::max(b.w * b.h, 0))), std::exception);
    }
    EXPECT_THROW(d.getAlphamaps(3, 3, 2, 1), std::out_of_range);
    // The block fits the map but needs 4 values, so the wrong length has its own exception type.
    EXPECT_THROW(d.setHeights(0, 0, 2, 2, std::vector<float>(3)), std::invalid_argument);
    EXPECT_NO_THROW(d.getHeights(4, 4, 1, 1));
    // An empty block may start right at the end, since 5 + 0 does not exceed 5.
    EXPECT_NO_THROW(d.getHeights(5, 5, 0, 0));
}

TEST(Terrain, HeightsComeFromTheDesignersSettings) {
    testing_support::TestEnv env;
    auto& s = env.engine().activeScene();
    engine::GameObject* o = s.createObject("Ground");
    // Kept inactive while the settings are made, so that the heights are generated from them on
    // activation and not from the defaults.
    o->setActive(false);
    auto* t = o->addComponent<engine::Terrain>();
    t->size = {100, 20, 100};
    t->heightmapResolution = 65;
    t->flatHeight = 0.3f;
    t->noiseAmplitude = 0.1f;
    t->seed = 7;
    o->setActive(true);
    EXPECT_EQ(engine::Terrain::activeTerrain(), t);
    const auto& d = *t->terrainData();
    EXPECT_EQ(d.resolution(), 65);
    // Start at the opposite ends of the range, so the first sample replaces both.
    float lo = 1, hi = 0;
    for (int z = 0; z < 65; ++z)
        for (int x = 0; x < 65; ++x) {
            lo = std::min(lo, d.height(x, z));
            hi = std::max(hi, d.height(x, z));
        }
    // The flat height of 0.3 plus or minus the amplitude of 0.1 gives 0.2 to 0.4, with a little
    // room for rounding.
    EXPECT_GE(lo, 0.2f - 1e-6f);
    EXPECT_LE(hi, 0.4f + 1e-6f);
    EXPECT_GT(hi - lo, 0.02f);  // hills, not a plain
    // The same seed makes the same ground.
    EXPECT_EQ(d.height(10, 20), engine::Terrain::generatedHeight(10, 20, 65, t->size, 0.3f, 0.1f, t->noiseScale, 7));
    // One step in the seed must change this sample, with all the other inputs equal.
    EXPECT_NE(d.height(10, 20), engine::Terrain::generatedHeight(10, 20, 65, t->size, 0.3f, 0.1f, t->noiseScale, 8));
    o->setActive(false);
    // Switching the object off also withdraws it as the active terrain.
    EXPECT_EQ(engine::Terrain::activeTerrain(), nullptr);
}

// The collider reads the heights in place: a body over a lowered block drops at once, one elsewhere stays.
TEST(TerrainCollider, FollowsEveryHeightWrite) {
    testing_support::TestEnv env;
    auto& s = env.engine().activeScene();
    engine::GameObject* ground = testing_support::makeTerrain(s);  // 64 m, 65 samples: 1 m cells, y = 10
    // Both boxes start slightly above their resting height of 10.5, which is the ground at 10 plus
    // half a box.
    engine::GameObject* over = testing_support::makeBox(s, "Over", {20, 10.6f, 20});
    engine::GameObject* aside = testing_support::makeBox(s, "Aside", {40, 10.6f, 40});
    env.seconds(4.0);  // both asleep on the ground
    ASSERT_TRUE(over->getComponent<engine::RigidBody>()->isSleeping());
    auto& data = *ground->getComponent<engine::Terrain>()->terrainData();
    // Samples 17 to 23 on both axes reach 3 m to each side of the first box and stay far from the
    // second. The write alone has to wake the sleeping box.
    data.setHeights(17, 17, 7, 7, std::vector<float>(49, 0.25f));  // 5 m lower
    env.seconds(2.0);
    // The new ground at 5 m plus half a box gives 5.5.
    EXPECT_NEAR(over->transform().position().y, 5.5f, 0.05f);
    EXPECT_NEAR(aside->transform().position().y, 10.5f, 0.02f);
    EXPECT_TRUE(aside->getComponent<engine::RigidBody>()->isSleeping());
    EXPECT_NEAR(ground->getComponent<engine::Terrain>()->sampleHeight({20, 0, 20}), 5.0f, 1e-4f);
}

// Readers redo only what an edit touched: each 8 × 8 change block remembers the version of the last write
// into it, for the heights and the alphamap apart.
TEST(TerrainData, ChangeBlocksRememberTheLastWriteThatTouchedThem) {
    TerrainData d(33, {32, 10, 32}, 20, 20, 2);
    // 33 / 8 and 20 / 8 are rounded up, to 5 and 3 blocks.
    EXPECT_EQ(d.heightBlocks(), glm::ivec2(5, 5));  // 33 samples: the fifth block holds the last one only
    EXPECT_EQ(d.alphamapBlocks(), glm::ivec2(3, 3));
    // Columns 6 to 9 fall into blocks 0 and 1, and rows 9 and 10 into block 1, so two blocks take
    // the new version and the rest stay at 0.
    d.setHeights(6, 9, 4, 2, std::vector<float>(8, 0.5f));  // across the border of blocks 0 and 1 in x
    const auto v = d.heightsVersion();
    for (int bz = 0; bz < 5; ++bz)
        for (int bx = 0; bx < 5; ++bx)
            EXPECT_EQ(d.heightsBlockVersion(bx, bz), bz == 1 && bx <= 1 ? v : 0u) << bx << "," << bz;
    // Sample 32 is in block 32 / 8 = 4, and each write raises the version by one.
    d.setHeights(32, 32, 1, 1, std::vector<float>{0.1f});
    EXPECT_EQ(d.heightsBlockVersion(4, 4), v + 1);
    EXPECT_EQ(d.heightsBlockVersion(1, 1), v) << "older writes keep their version";

    // Column 19 lies in block 2 and rows 0 to 9 span blocks 0 and 1. Ten samples with two layers
    // need 20 values.
    d.setAlphamaps(19, 0, 1, 10, std::vector<float>(20, 0.5f));
    EXPECT_EQ(d.alphamapBlockVersion(2, 0), d.alphamapVersion());
    EXPECT_EQ(d.alphamapBlockVersion(2, 1), d.alphamapVersion());
    EXPECT_EQ(d.alphamapBlockVersion(1, 0), 0u);
    EXPECT_EQ(d.heightsBlockVersion(2, 0), 0u) << "painting leaves the heights' blocks alone";
    // An empty block writes nothing.
    const auto before = d.alphamapVersion();
    d.setAlphamaps(5, 5, 0, 3, std::vector<float>{});
    EXPECT_EQ(d.alphamapVersion(), before);
    // Two data objects that exist at the same time have different ids, so equal version numbers
    // need not be confused.
    EXPECT_NE(TerrainData(3, {1, 1, 1}, 1, 1, 1).id(), d.id());
}
