/*
 * Checks the meshes that scenes can use: the built-in shapes, meshes written inside a scene file,
 * and mesh files from the assets folder. Each route ends in an engine::Mesh whose vertices,
 * normals and radius are compared with values worked out by hand, or in a SceneError that must say
 * what is wrong. The tests that read files point the current SceneFiles at a temporary folder and
 * must put the earlier one back before their own goes out of scope.
 */
#include "engine/render/mesh.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/data/scene_error.hpp"
#include "engine/data/scene_files.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TempDir;
using testing_support::TestEnv;

namespace {
// What a built-in shape should measure: the corners of its bounding box and its radius.
struct Shape {
    const char* name;
    glm::vec3 min, max;
    /// metres from the origin to the farthest vertex
    float radius;
};

// tri is an offset into indices, a multiple of 3, and not the number of the triangle. The result
// is not normalised: its direction follows the winding and its length is twice the area, so zero
// means a triangle without area.
glm::vec3 faceNormal(const engine::Mesh& m, size_t tri) {
    const glm::vec3 a = m.vertices[m.indices[tri]].position, b = m.vertices[m.indices[tri + 1]].position,
                    c = m.vertices[m.indices[tri + 2]].position;
    return glm::cross(b - a, c - a);
}
}  // namespace

// The renderer culls triangles seen from behind: a shape wound the wrong way shows nothing at all.
TEST(Mesh, BuiltInShapesAreSizedAsDesignersKnowThemAndFaceOutwards) {
    // The radii follow from the farthest vertex: a box corner is sqrt(3 * 0.25) = sqrt(0.75) away,
    // the cylinder's rim sqrt(0.25 + 1) = sqrt(1.25) and a corner of the plane sqrt(25 + 25) =
    // sqrt(50).
    const Shape shapes[] = {
        {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, std::sqrt(0.75f)},
        {"cylinder", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, std::sqrt(1.25f)},
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.5f},
        {"plane", {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, std::sqrt(50.0f)},
        {"quad", {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, std::sqrt(0.5f)},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        auto m = engine::Meshes::find(s.name);
        ASSERT_TRUE(m);
        // validate() answers with a message, and an empty one means the mesh is sound.
        EXPECT_EQ(m->validate(), "");
        ASSERT_GT(m->indices.size(), 0u);
        glm::vec3 mn(1e9f), mx(-1e9f);
        for (const auto& v : m->vertices) {
            mn = glm::min(mn, v.position);
            mx = glm::max(mx, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
        EXPECT_NEAR(glm::distance(mn, s.min), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(mx, s.max), 0.0f, 1e-4f);
        EXPECT_NEAR(m->boundingRadius(), s.radius, 1e-3f);
        // Counted over the whole shape, so a wrong winding shows as one failure with a number and
        // not one per triangle.
        int inward = 0, disagreeing = 0;
        for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
            const glm::vec3 n = faceNormal(*m, t);
            EXPECT_GT(glm::length(n), 1e-6f) << "a triangle without area";
            const glm::vec3 centroid =
                (m->vertices[m->indices[t]].position + m->vertices[m->indices[t + 1]].position +
                 m->vertices[m->indices[t + 2]].position) /
                3.0f;
            // Flat shapes face their normal; solids face away from their centre.
            const glm::vec3 outward = s.name == std::string("plane")  ? glm::vec3(0, 1, 0)
                                      : s.name == std::string("quad") ? glm::vec3(0, 0, -1)
                                                                      : centroid;
            // The solids are convex and centred on the origin, so a triangle's centroid itself
            // points outwards. A dot product of exactly 0, a face seen edge on, counts as wrong
            // too.
            if (glm::dot(n, outward) <= 0) ++inward;
            // The stored normal has to lie on the same side as the winding, or a visible face
            // would be lit as if from behind.
            if (glm::dot(n, m->vertices[m->indices[t]].normal) <= 0) ++disagreeing;
        }
        EXPECT_EQ(inward, 0);
        EXPECT_EQ(disagreeing, 0);
    }
    // Each name is one shared mesh; an unknown name is nothing.
    EXPECT_EQ(engine::Meshes::find("box"), engine::Meshes::find("box"));
    // An unknown name gives null here and does not throw; it is loading a scene with such a name
    // that fails.
    EXPECT_FALSE(engine::Meshes::find("teapot"));
}

TEST(Mesh, AMeshWrittenInASceneFileGetsNormalsFromItsTriangles) {
    TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [{"name": "Ramp", "components": [{"type": "MeshRenderer",
        "mesh": {"positions": [0, 0, 0,  0, 1, 1,  1, 0, 0], "triangles": [0, 1, 2], "uvs": [0, 0, 0, 1, 1, 0]}}]}]})");
    auto* mr = env.find("Ramp")->getComponent<engine::MeshRenderer>();
    ASSERT_TRUE(mr && mr->mesh);
    ASSERT_EQ(mr->mesh->vertices.size(), 3u);
    // The edges from the first vertex are (0, 1, 1) and (1, 0, 0), and their cross product is (0,
    // 1, -1): up and towards -z. The file gives no normals, so this has to come from the order of
    // the indices.
    const glm::vec3 n = glm::normalize(glm::cross(glm::vec3(0, 1, 1), glm::vec3(1, 0, 0)));
    for (const auto& v : mr->mesh->vertices)
        EXPECT_NEAR(glm::dot(v.normal, n), 1.0f, 1e-5f);
    // The uvs are read in pairs, so vertex 1 takes the third and fourth numbers.
    EXPECT_EQ(mr->mesh->vertices[1].uv, glm::vec2(0, 1));
    // The farthest vertex is (0, 1, 1), at sqrt(1 + 1) from the origin.
    EXPECT_NEAR(mr->mesh->boundingRadius(), std::sqrt(2.0f), 1e-5f);
}

TEST(Mesh, BadMeshesAreRefusedNamingTheObjectAndTheField) {
    struct Case {
        const char* mesh;
        const char* says;
    };
    // The mesh is raw JSON, so a name carries its own quotes. Three positions allow the indices 0
    // to 2, which makes 3 the first one past the end; five numbers do not fill two vertices.
    const Case cases[] = {
        {R"("teapot")", "no mesh named 'teapot'"},
        {R"("../scenes/level")", "no mesh named"},
        {R"({"positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "triangles": [0, 1, 3]})", "past the last vertex"},
        {R"({"positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "triangles": [0, 1]})", "multiple of 3"},
        {R"({"positions": [0, 0, 0, 1, 0], "triangles": []})", "3 a vertex"},
        {R"({"positions": [0, 0, 0], "triangles": [-1, 0, 0]})", "vertex indices"},
        {R"({"positions": [0, 0, 0], "triangles": [0, 0, 0], "uvs": [0, 0, 1, 1]})", "one uv per position"},
        {R"({"positions": [0, 0, 0], "triangles": [0, 0, 0], "colour": []})", "no setting 'colour'"},
        {R"({"triangles": [0, 0, 0]})", "needs positions"},
        {R"(12)", "a mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        // A new environment for each case, so that nothing from a refused scene reaches the next
        // one.
        TestEnv env;
        try {
            env.loadSceneJson(std::string(R"({"name": "t", "objects": [{"name": "Rock", "components": [)") +
                              R"({"type": "MeshRenderer", "mesh": )" + c.mesh + "}]}]}");
            // Reached only if the load did not throw; without it a bad mesh that loads would pass
            // unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const engine::SceneError& e) {
            EXPECT_EQ(e.objectPath(), "Rock");
            EXPECT_NE(e.field().find("mesh"), std::string::npos) << e.field();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(Mesh, NamedMeshesAreReadOnceFromTheAssetsMeshFolder) {
    TestEnv env;
    TempDir assets;
    // Needed first, as ofstream does not create folders and would write nothing.
    std::filesystem::create_directories(assets.path() / "meshes");
    std::ofstream(assets.path() / "meshes" / "wedge.json")
        << R"({"positions": [0, 0, 0, 0, 1, 0, 1, 0, 0], "triangles": [0, 1, 2]})";
    // Well-formed JSON with a single vertex, so it is the indices 1 and 2 that make it fail.
    std::ofstream(assets.path() / "meshes" / "broken.json")
        << R"({"positions": [0, 0, 0], "triangles": [0, 1, 2]})";
    engine::SceneFiles files(assets.path());
    engine::SceneFiles* before = engine::SceneFiles::current();
    engine::SceneFiles::use(&files);
    auto wedge = engine::Meshes::find("wedge");
    ASSERT_TRUE(wedge);
    EXPECT_EQ(wedge->vertices.size(), 3u);
    // The same pointer, not just an equal mesh: the second request is answered from the one
    // already read.
    EXPECT_EQ(engine::Meshes::find("wedge"), wedge);
    try {
        engine::Meshes::find("broken");
        ADD_FAILURE() << "a broken mesh file loaded";
    } catch (const engine::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("meshes/broken.json"), std::string::npos) << e.what();
    }
    // files is a local and use() was given its address, so the earlier one goes back before files
    // is destroyed.
    engine::SceneFiles::use(before);
}

// Mesh files read ahead on worker threads are what find() gives, each under its own name, and a broken
// one still fails where a scene asks for it, naming its file.
TEST(Mesh, MeshesReadAheadAreTheFilesAndABrokenOneStillFailsWhereItIsAskedFor) {
    TestEnv env;
    TempDir assets;
    std::filesystem::create_directories(assets.path() / "meshes");
    std::ofstream(assets.path() / "meshes" / "wedge.json")
        << R"({"positions": [0, 0, 0, 0, 1, 0, 1, 0, 0], "triangles": [0, 1, 2]})";
    // Two triangles sharing the edge between vertices 1 and 2. Its four vertices tell it apart
    // from the wedge's three, so meshes stored under each other's names would show.
    std::ofstream(assets.path() / "meshes" / "slab.json")
        << R"({"positions": [0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0], "triangles": [0, 1, 2, 2, 1, 3]})";
    std::ofstream(assets.path() / "meshes" / "broken.json")
        << R"({"positions": [0, 0, 0], "triangles": [0, 1, 2]})";
    engine::SceneFiles files(assets.path());
    engine::SceneFiles* before = engine::SceneFiles::current();
    engine::SceneFiles::use(&files);
    // Forgets meshes found earlier, so that a "wedge" from another folder cannot stand in for this
    // one.
    engine::Meshes::clear();
    // The broken file must not throw here; its error waits for the find() that asks for it.
    engine::Meshes::loadAhead(assets.path());
    auto wedge = engine::Meshes::find("wedge"), slab = engine::Meshes::find("slab");
    ASSERT_TRUE(wedge && slab);
    EXPECT_EQ(wedge->vertices.size(), 3u);
    EXPECT_EQ(slab->vertices.size(), 4u);
    EXPECT_EQ(engine::Meshes::find("slab"), slab);
    try {
        engine::Meshes::find("broken");
        ADD_FAILURE() << "a broken mesh file loaded";
    } catch (const engine::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("meshes/broken.json"), std::string::npos) << e.what();
    }
    // Keeps the temporary folder's meshes from being found by name in later tests.
    engine::Meshes::clear();
    engine::SceneFiles::use(before);
}
