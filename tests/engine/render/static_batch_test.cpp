#include "engine/render/static_batch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_system.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TestEnv;

namespace {
// A camera at the origin looking along +z; ahead of it a fence of four boards and a post under one batch,
// two panes of glass and a board turned inside out by a mirroring scale.
const char* kScene = R"({"name": "t", "objects": [
  {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "shadowDistance": 60}]},
  {"name": "Sun", "rotation": [60, 0, 0], "components": [{"type": "Light"}]},
  {"name": "Shed"},
  {"name": "Fence", "position": [0, 0, 10], "components": [{"type": "StaticBatch"}], "children": [
    {"name": "Board0", "position": [-3, 0, 0], "scale": [2, 1, 0.2],
     "components": [{"type": "MeshRenderer", "mesh": "box", "material": {"name": "board", "texture": "rock"}}]},
    {"name": "Board1", "position": [-1, 0, 0], "scale": [2, 1, 0.2],
     "components": [{"type": "MeshRenderer", "mesh": "box", "material": "board"}]},
    {"name": "Rail", "children": [
      {"name": "Board2", "position": [1, 0, 0], "scale": [2, 1, 0.2],
       "components": [{"type": "MeshRenderer", "mesh": "box", "material": "board"}]}]},
    {"name": "Flipped", "position": [3, 0, 0], "scale": [-2, 1, 0.2],
     "components": [{"type": "MeshRenderer", "mesh": "box", "material": "board"}]},
    {"name": "Post", "position": [0, 1, 0], "components": [{"type": "MeshRenderer", "mesh": "cylinder",
     "material": {"name": "post", "color": "#806040"}}]},
    {"name": "Pane0", "position": [-1, 2, 0], "components": [{"type": "MeshRenderer", "mesh": "box",
     "material": {"name": "pane", "color": "#ffffff80"}}]},
    {"name": "Pane1", "position": [1, 2, 0], "components": [{"type": "MeshRenderer", "mesh": "box",
     "material": "pane"}]}
  ]}
]})";

/// What the pass draws: each renderer's object by name, a merged mesh as "batch:<parts>".
std::vector<std::string> drawn(const std::vector<engine::MeshDraw>& ds) {
    std::vector<std::string> out;
    for (const auto& d : ds) {
        std::string name;
        for (engine::MeshRenderer* mr : engine::MeshRenderer::active())
            if (mr->mesh.get() == d.mesh && mr->transform().localToWorld() == d.model) name = mr->gameObject().name;
        for (engine::StaticBatch* b : engine::StaticBatch::active())
            for (const auto& g : b->groups())
                if (g.mesh.get() == d.mesh) name = "batch:" + std::to_string(g.spheres.size());
        out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

engine::ScenePass gatherPass() {
    engine::FrameDraw f = engine::RenderSystem::gather({1280, 720}, engine::activeCameraViews);
    EXPECT_EQ(f.passes.size(), 1u);
    return f.passes.empty() ? engine::ScenePass{} : f.passes[0];
}

const engine::MeshDraw* merged(const engine::ScenePass& p) {
    for (const auto& d : p.opaque)
        for (engine::StaticBatch* b : engine::StaticBatch::active())
            for (const auto& g : b->groups())
                if (g.mesh.get() == d.mesh) return &d;
    return nullptr;
}

/// The world-space corners of a merged mesh's bounds.
std::pair<glm::vec3, glm::vec3> worldBounds(const engine::MeshDraw& d) {
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : d.mesh->vertices) {
        const glm::vec3 w(d.model * glm::vec4(v.position, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return {lo, hi};
}
}  // namespace

TEST(StaticBatch, DrawsThePartsOfAMaterialAsOneMeshWhereTheyStood) {
    TestEnv env;
    env.loadSceneJson(kScene);
    const engine::ScenePass p = gatherPass();
    // The four boards as one draw; the post alone with its material draws as it is; see-through panes
    // stay apart (they are drawn far to near).
    EXPECT_EQ(drawn(p.opaque), (std::vector<std::string>{"Post", "batch:4"}));
    EXPECT_EQ(drawn(p.transparent), (std::vector<std::string>{"Pane0", "Pane1"}));
    ASSERT_TRUE(p.shadow);
    EXPECT_EQ(drawn(p.shadow->casters), (std::vector<std::string>{"Post", "batch:4"}));
    const engine::MeshDraw* m = merged(p);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->material->name, "board");
    // The boards span x -4..4 (the flipped one included), 1 m high, 0.2 m deep, at z = 10.
    const auto [lo, hi] = worldBounds(*m);
    EXPECT_NEAR(lo.x, -4.0f, 1e-4f);
    EXPECT_NEAR(hi.x, 4.0f, 1e-4f);
    EXPECT_NEAR(lo.z, 9.9f, 1e-4f);
    EXPECT_NEAR(hi.z, 10.1f, 1e-4f);
    // Every triangle still winds outwards, the mirrored board's too: its normal and its winding agree.
    const auto& vs = m->mesh->vertices;
    const auto& is = m->mesh->indices;
    for (size_t i = 0; i + 2 < is.size(); i += 3) {
        const glm::vec3 a = vs[is[i]].position, b = vs[is[i + 1]].position, c = vs[is[i + 2]].position;
        ASSERT_GT(glm::dot(glm::cross(b - a, c - a), vs[is[i]].normal), 0.0f) << "triangle " << i / 3;
        ASSERT_NEAR(glm::length(vs[is[i]].normal), 1.0f, 1e-4f);
    }
}

TEST(StaticBatch, APartThatMovesOrGoesDrawsByItselfAndTheRestStayMerged) {
    TestEnv env;
    env.loadSceneJson(kScene);
    auto* batch = env.find("Fence")->getComponent<engine::StaticBatch>();
    gatherPass();
    ASSERT_EQ(batch->partCount(), 4);
    const long long merges = batch->merges();

    // The whole fence moves: still one draw, where the fence is now.
    env.find("Fence")->transform().setLocalPosition({0, 0, 20});
    engine::ScenePass p = gatherPass();
    EXPECT_EQ(drawn(p.opaque), (std::vector<std::string>{"Post", "batch:4"}));
    EXPECT_NEAR(worldBounds(*merged(p)).first.z, 19.9f, 1e-4f);
    // A pose written again with the same values is no move.
    env.find("Fence/Board0")->transform().setLocalPosition({-3, 0, 0});
    gatherPass();
    EXPECT_EQ(batch->partCount(), 4);
    EXPECT_EQ(batch->merges(), merges);

    // A board whose parent moves against the fence comes out of the batch and draws where it went.
    env.find("Fence/Rail")->transform().setLocalPosition({0, 0.5f, 0});
    p = gatherPass();
    EXPECT_EQ(drawn(p.opaque), (std::vector<std::string>{"Board2", "Post", "batch:3"}));
    EXPECT_EQ(batch->merges(), merges + 1);
    // One switched off is drawn neither merged nor alone.
    env.find("Fence/Board1")->setActive(false);
    p = gatherPass();
    EXPECT_EQ(drawn(p.opaque), (std::vector<std::string>{"Board2", "Post", "batch:2"}));
    // A new mesh on a part lets it go too; with one left, that one draws by itself as well.
    env.find("Fence/Board0")->getComponent<engine::MeshRenderer>()->mesh = engine::Mesh::box();
    p = gatherPass();
    EXPECT_EQ(drawn(p.opaque), (std::vector<std::string>{"Board0", "Board2", "Flipped", "Post"}));
    EXPECT_EQ(batch->partCount(), 0);
    // Back on, a part is no longer merged (the batch took its parts once): it draws by itself.
    env.find("Fence/Board1")->setActive(true);
    EXPECT_EQ(drawn(gatherPass().opaque), (std::vector<std::string>{"Board0", "Board1", "Board2", "Flipped", "Post"}));
}

TEST(StaticBatch, SwitchedOffItGivesEveryPartBackAndOnAgainItTakesThemAfresh) {
    TestEnv env;
    env.loadSceneJson(kScene);
    auto* batch = env.find("Fence")->getComponent<engine::StaticBatch>();
    gatherPass();
    batch->setEnabled(false);
    EXPECT_EQ(drawn(gatherPass().opaque),
              (std::vector<std::string>{"Board0", "Board1", "Board2", "Flipped", "Post"}));
    for (engine::MeshRenderer* mr : engine::MeshRenderer::active())
        EXPECT_EQ(mr->batchedBy, nullptr) << mr->gameObject().name;
    batch->setEnabled(true);
    EXPECT_EQ(drawn(gatherPass().opaque), (std::vector<std::string>{"Post", "batch:4"}));
    // A part taken out of the tree is the batch's no more, even where it keeps its place against it (the
    // fence at the origin, the board under the shed, which stands there too): it goes with its new parent.
    env.find("Fence")->transform().setLocalPosition({0, 0, 0});
    env.find("Cam")->transform().setLocalPosition({0, 0, -10});
    gatherPass();
    env.find("Fence/Board0")->setParent(env.find("Shed"), false);
    EXPECT_EQ(drawn(gatherPass().opaque), (std::vector<std::string>{"Board0", "Post", "batch:3"}));
}
