#include "engine/packages/third_person_character.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/input/input.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/terrain/terrain.hpp"
#include "tests/support/physics_fixture.hpp"
#include "tests/support/test_env.hpp"

using engine::GameObject;
using engine::ThirdPersonCharacter;
using testing_support::TestEnv;

namespace {

constexpr float kGround = 10.0f;

/// The level's player on foot, with the body, capsule and walking parts the level scene gives it (its
/// figure, car entry and missions stay behind), on a terrain of its own: 100 m square, 1 m cells, flat
/// at 10 m unless a test shapes it.
struct Walker {
    TestEnv env;
    GameObject* me = nullptr;
    ThirdPersonCharacter* legs = nullptr;

    explicit Walker(glm::vec3 at, float heading = 0.0f, bool userControl = false) {
        const nlohmann::json level = engine::SceneFiles::readJson(
            std::string(DELVECRAFT_TEST_ASSETS) + "/scenes/level.json", "level scene");
        nlohmann::json player;
        for (const auto& root : level["objects"])
            if (root["name"] == "Player") player = root;
        nlohmann::json kept = nlohmann::json::array();
        for (const auto& c : player["components"]) {
            const std::string type = c["type"];
            if (type == "RigidBody" || type == "CapsuleCollider" || type == "ThirdPersonCharacter" ||
                type == "NavMeshObstacle" || (userControl && type == "ThirdPersonUserControl"))
                kept.push_back(c);
        }
        player = {{"name", "Player"},
                  {"position", {at.x, at.y, at.z}},
                  {"rotation", {0.0, heading, 0.0}},
                  {"components", kept}};
        const nlohmann::json terrain = {{"name", "Terrain"},
                                        {"tag", "terrain"},
                                        {"components",
                                         {{{"type", "Terrain"},
                                           {"size", {100.0, 40.0, 100.0}},
                                           {"heightmapResolution", 101},
                                           {"alphamapResolution", 16},
                                           {"flatHeight", kGround / 40.0}},
                                          {{"type", "TerrainCollider"}}}}};
        const nlohmann::json cam = {{"name", "Cam"},
                                    {"tag", "MainCamera"},
                                    {"position", {at.x, at.y + 3.0, at.z - 5.0}},
                                    {"components", {{{"type", "Camera"}}}}};
        env.loadSceneJson(nlohmann::json{{"name", "walker"}, {"objects", {terrain, player, cam}}}.dump());
        me = env.find("Player");
        legs = me->getComponent<ThirdPersonCharacter>();
    }

    /// Heights of the ground, metres, as a function of world x and z.
    void shape(const std::function<float(float, float)>& height) {
        auto& d = *engine::Terrain::activeTerrain()->terrainData();
        std::vector<float> h(101 * 101);
        for (int z = 0; z < 101; ++z)
            for (int x = 0; x < 101; ++x)
                h[z * 101 + x] = height(static_cast<float>(x), static_cast<float>(z)) / 40.0f;
        d.setHeights(0, 0, 101, 101, h);
    }
    engine::Scene& scene() { return env.engine().activeScene(); }
    glm::vec3 pos() const { return me->transform().position(); }
    glm::vec3 facing() const { return me->transform().forward(); }
    float groundUnder() const { return engine::Terrain::activeTerrain()->sampleHeight(pos()); }
    /// Walks that way for a while; the stick's push is the vector's length.
    void walk(const glm::vec3& move, double seconds) {
        legs->move(move);
        env.seconds(seconds);
    }
};

}  // namespace

struct Pace {
    float stick;
    float metresPerSecond;
};

TEST(ThirdPersonCharacter, WalksAboutTwoMetresASecondAndFasterWithTheStickPushedFully) {
    for (Pace p : {Pace{0.375f, 1.0f}, Pace{0.9f, 2.0f}, Pace{1.0f, 3.8f}}) {
        Walker w({50, kGround + 0.05f, 20});
        w.walk({0, 0, p.stick}, 1.0);  // up to speed
        const glm::vec3 from = w.pos();
        w.walk({0, 0, p.stick}, 2.0);
        const glm::vec3 d = w.pos() - from;
        EXPECT_NEAR(d.z / 2.0f, p.metresPerSecond, 0.1f) << "stick " << p.stick;
        EXPECT_NEAR(d.x, 0.0f, 0.05f) << "stick " << p.stick;
        EXPECT_NEAR(w.legs->speed(), p.metresPerSecond, 0.1f) << "stick " << p.stick;
        EXPECT_TRUE(w.legs->isGrounded());
        // Let go: it stops within a few steps, and stays on its feet.
        w.walk({0, 0, 0}, 0.5);
        EXPECT_LT(w.legs->speed(), 0.05f);
        EXPECT_NEAR(w.pos().y, kGround, 0.1f);
    }
}

struct Slope {
    float degrees;
    bool climbable;
};

TEST(ThirdPersonCharacter, WalksUpAndDownSlopesAPersonCanClimbAndNotUpSteeperOnes) {
    // A ramp rising along +z from z = 25 up to a plateau 6 m above the ground.
    for (Slope s : {Slope{15, true}, Slope{30, true}, Slope{50, false}}) {
        const float rise = std::tan(glm::radians(s.degrees));
        Walker w({50, kGround + 0.05f, 20});
        w.shape([rise](float, float z) { return kGround + std::clamp((z - 25.0f) * rise, 0.0f, 6.0f); });
        w.walk({0, 0, 1}, 1.0);
        // Sampled every frame: the highest it ever was above the ground under it.
        float highest = 0.0f;
        for (int i = 0; i < 60 * 9; ++i) {
            w.env.frames(1);
            highest = std::max(highest, w.pos().y - w.groundUnder());
        }
        if (s.climbable) {
            EXPECT_NEAR(w.pos().y, kGround + 6.0f, 0.15f) << s.degrees << " degrees: up on the plateau";
            EXPECT_GT(w.pos().z, 25.0f + 6.0f / rise) << s.degrees << " degrees";
        } else {
            EXPECT_LT(w.pos().y, kGround + 0.4f) << s.degrees << " degrees: stayed at the foot";
            EXPECT_LT(w.pos().z, 25.0f) << s.degrees << " degrees";
            EXPECT_LT(w.legs->speed(), 0.3f);
        }
        EXPECT_LT(highest, 0.15f) << s.degrees << " degrees: never lifted off the ground";
        if (!s.climbable) continue;

        // And down again the way it came, at a run, its feet on the ramp all the way.
        highest = 0.0f;
        w.legs->move({0, 0, -1});
        for (int i = 0; i < 60 * 10; ++i) {
            w.env.frames(1);
            highest = std::max(highest, w.pos().y - w.groundUnder());
        }
        EXPECT_LT(w.pos().z, 25.0f) << s.degrees << " degrees: back at the foot";
        EXPECT_NEAR(w.pos().y, kGround, 0.15f);
        EXPECT_LT(highest, 0.15f) << s.degrees << " degrees: it ran down on its feet";
    }
}

struct Obstacle {
    const char* what;
    glm::vec3 size;
    float mass;  // 0: fixed in place
};

TEST(ThirdPersonCharacter, IsStoppedByWallsBoxesAndStonesWithoutShovingThem) {
    // A wall, a heavy crate, and a stone as small and light as the ones a blast leaves; each with its near
    // face 3 m ahead of the character.
    const Obstacle obstacles[] = {
        {"wall", {6, 3, 1}, 0.0f}, {"crate", {1, 1, 1}, 150.0f}, {"stone", {0.6f, 0.5f, 0.66f}, 40.0f}};
    for (const Obstacle& o : obstacles) {
        Walker w({50, kGround + 0.05f, 20});
        GameObject* box = testing_support::makeBox(
            w.scene(), "Obstacle", {50, kGround + o.size.y / 2 + 0.01f, 23 + o.size.z / 2}, o.size, o.mass);
        w.env.seconds(0.5);  // the box settles
        const glm::vec3 boxAt = box->transform().position();
        w.walk({0, 0, 1}, 4.0);
        EXPECT_LT(glm::distance(box->transform().position(), boxAt), 0.1f) << o.what << " was shoved";
        EXPECT_LT(w.pos().z, 23.0f - 0.3f) << o.what;
        EXPECT_GT(w.pos().z, 23.0f - 0.7f) << o.what << ": it stopped short";
        EXPECT_NEAR(w.pos().y, kGround, 0.1f) << o.what << ": it climbed on it";
        EXPECT_LT(w.legs->speed(), 0.2f) << o.what << ": it still walks on the spot";
    }

    // Meeting the wall at an angle, it slides along it.
    Walker w({50, kGround + 0.05f, 20});
    testing_support::makeBox(w.scene(), "Wall", {50, kGround + 1.5f, 23.5f}, {20, 3, 1}, 0.0f);
    w.walk({0, 0, 1}, 2.0);
    const glm::vec3 at = w.pos();
    w.walk(glm::normalize(glm::vec3(1, 0, 1)), 2.0);
    EXPECT_GT(w.pos().x - at.x, 2.0f * 3.8f * 0.7f * 0.8f);
    EXPECT_NEAR(w.pos().z, at.z, 0.2f);
    EXPECT_LT(w.pos().z, 23.0f - 0.3f);
}

TEST(ThirdPersonCharacter, TurnsToFaceWhereItWalksAndKeepsItsHeadingStandingStill) {
    Walker w({50, kGround + 0.05f, 50});
    w.env.seconds(0.5);
    for (glm::vec3 way : {glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::normalize(glm::vec3(-1, 0, 1))}) {
        w.walk(way * 0.5f, 0.5);
        EXPECT_GT(glm::dot(w.facing(), way), 0.995f) << way.x << "," << way.z;
        // Upright all the while.
        EXPECT_GT(w.me->transform().up().y, 0.999f);
    }
    w.walk({0, 0, 0}, 1.0);
    const glm::vec3 still = w.facing();
    w.env.seconds(1.0);
    EXPECT_GT(glm::dot(w.facing(), still), 0.9999f);
}

TEST(ThirdPersonCharacter, FallsOffALedgeAsFastAsThingsFall) {
    // It stands on a block 3 m high whose edge is 2 m ahead, and walks off it.
    Walker w({50, kGround + 3.05f, 20});
    testing_support::makeBox(w.scene(), "Block", {50, kGround + 1.5f, 17}, {6, 3, 10}, 0.0f);
    w.env.seconds(0.5);
    ASSERT_NEAR(w.pos().y, kGround + 3.0f, 0.1f);
    w.legs->move({0, 0, 0.9f});
    int leftAt = -1, downAt = -1;
    bool inTheAir = false;
    for (int i = 0; i < 60 * 4 && downAt < 0; ++i) {
        w.env.frames(1);
        if (leftAt < 0 && w.pos().y < kGround + 2.98f) leftAt = i;
        inTheAir = inTheAir || !w.legs->isGrounded();
        if (w.pos().y < kGround + 0.02f) downAt = i;
    }
    EXPECT_TRUE(inTheAir);
    ASSERT_GE(leftAt, 0) << "it never left the block";
    ASSERT_GE(downAt, 0) << "it never came down";
    // A drop of 3 m under gravity takes 0.78 s, to the ground and not just near it.
    EXPECT_NEAR((downAt - leftAt) / 60.0, 0.78, 0.1);
    EXPECT_GT(w.pos().z, 22.5f);
    EXPECT_TRUE(w.legs->isGrounded());
    w.env.seconds(0.5);
    EXPECT_NEAR(w.pos().y, kGround, 0.02f);
}

TEST(ThirdPersonUserControl, UpOnTheStickWalksAwayFromTheCameraAndKeepsThatWayWhileTheStickStaysPushed) {
    Walker w({50, kGround + 0.05f, 50}, 0.0f, true);
    GameObject* cam = w.env.find("Cam");
    // The camera looks along +x, a little downwards.
    cam->transform().setEulerAngles({20, 90, 0});
    w.env.seconds(0.5);
    engine::Input::setAxis("Vertical", 1.0f);
    w.env.seconds(1.0);
    glm::vec3 from = w.pos();
    w.env.seconds(1.0);
    glm::vec3 d = w.pos() - from;
    EXPECT_GT(d.x, 3.0f);
    EXPECT_NEAR(d.z, 0.0f, 0.05f);
    EXPECT_GT(w.facing().x, 0.995f);

    // The camera swings round (as a chase camera does) while the stick stays pushed: the walk keeps its way.
    cam->transform().setEulerAngles({20, 180, 0});
    from = w.pos();
    w.env.seconds(1.0);
    d = w.pos() - from;
    EXPECT_GT(d.x, 3.0f);
    EXPECT_NEAR(d.z, 0.0f, 0.05f);

    // Let go and pushed again: the new view counts, now up is along -z and right is the camera's right.
    engine::Input::setAxis("Vertical", 0.0f);
    w.env.seconds(0.5);
    EXPECT_LT(w.legs->speed(), 0.05f);
    engine::Input::setAxis("Vertical", 1.0f);
    w.env.seconds(1.0);
    from = w.pos();
    w.env.seconds(1.0);
    d = w.pos() - from;
    EXPECT_LT(d.z, -3.0f);
    EXPECT_NEAR(d.x, 0.0f, 0.05f);
    engine::Input::setAxis("Vertical", 0.0f);
    engine::Input::setAxis("Horizontal", 0.9f);
    w.env.seconds(1.0);
    from = w.pos();
    w.env.seconds(1.0);
    d = w.pos() - from;
    EXPECT_NEAR(glm::dot(d, cam->transform().right()), 2.0f, 0.1f);
    EXPECT_NEAR(d.z, 0.0f, 0.05f);

    // Switched off (the player gets into a car): it stops walking, whatever the stick says.
    w.me->getComponent<engine::ThirdPersonUserControl>()->setEnabled(false);
    w.env.seconds(0.5);
    EXPECT_LT(w.legs->speed(), 0.05f);
}
