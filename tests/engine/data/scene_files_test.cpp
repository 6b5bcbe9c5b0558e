#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "engine/core/scene.hpp"
#include "engine/data/scene_files.hpp"
#include "engine/ui/slider.hpp"
#include "tests/support/test_env.hpp"

using engine::SceneError;
using testing_support::TempDir;
using testing_support::TestEnv;

namespace {
class RefHolder : public engine::Component {
    DELVECRAFT_COMPONENT(RefHolder)
public:
    engine::Handle<engine::GameObject> target;
    engine::Handle<engine::Slider> bar;
    static void reflect(engine::Reflector<RefHolder>& r) { r.field("target", &RefHolder::target).field("bar", &RefHolder::bar); }
};

struct BadFile {
    const char* what;
    const char* json;
    const char* objectPath;
    const char* field;
    const char* problem;
};

const BadFile kBadFiles[] = {
    {"unknown component", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
     "A/B", "Nope", "unknown component type 'Nope'"},
    {"unknown field", R"({"objects": [{"name": "Bar", "components": [{"type": "Slider", "maxi": 3}]}]})", "Bar",
     "Slider.maxi", "unknown field"},
    {"wrong type", R"({"objects": [{"name": "Bar", "components": [{"type": "Slider", "value": "high"}]}]})", "Bar",
     "Slider.value", "expected a number, got a string"},
    {"broken reference",
     R"({"objects": [{"name": "Bar"}, {"name": "Hud", "components": [{"type": "RefHolder", "target": "Bar/Gone"}]}]})",
     "Hud", "RefHolder.target", "no object at path 'Bar/Gone'"},
    {"reference to an object without the component",
     R"({"objects": [{"name": "Bar"}, {"name": "Hud", "components": [{"type": "RefHolder", "bar": "Bar"}]}]})",
     "Hud", "RefHolder.bar", "object 'Bar' has no Slider component"},
    {"missing required reference", R"({"objects": [{"name": "Levels", "components": [{"type": "LevelManager"}]}]})",
     "Levels", "LevelManager.DrillerBtn", "required, but not set"},
    {"unknown object key", R"({"objects": [{"name": "A", "colour": 3}]})", "A", "colour", "unknown key"},
    {"wrong transform", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "A", "position",
     "expected [x, y, z], got a list"},
    {"nameless object", R"({"objects": [{"name": "A", "children": [{"tag": "x"}]}]})", "A/?", "name",
     "every object needs a name"},
};
}  // namespace

class BadSceneFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadSceneFile, IsRefusedNamingFileObjectAndField) {
    TestEnv env;
    engine::ComponentRegistry::get().add<RefHolder>();
    const BadFile& b = GetParam();
    engine::Scene scene("bad", 0);
    try {
        env.files().buildJson(scene, engine::Json::parse(b.json), "scenes/bad.json");
        FAIL() << "accepted a file with " << b.what;
    } catch (const SceneError& e) {
        EXPECT_EQ(e.file(), "scenes/bad.json");
        EXPECT_EQ(e.objectPath(), b.objectPath);
        EXPECT_EQ(e.field(), b.field);
        EXPECT_NE(std::string(e.what()).find(b.problem), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, BadSceneFile, ::testing::ValuesIn(kBadFiles), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(SceneFiles, MalformedJsonNamesLineAndColumn) {
    TempDir dir;
    const auto file = dir.path() / "broken.json";
    std::ofstream(file) << "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}\n";
    try {
        engine::SceneFiles::readJson(file, "scenes/broken.json");
        FAIL();
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("scenes/broken.json: malformed JSON at line 3"), std::string::npos)
            << e.what();
    }
}

TEST(SceneFiles, ReferencesResolveAcrossTheFileAndPrefabsResolveInsideThemselves) {
    TestEnv env;
    engine::ComponentRegistry::get().add<RefHolder>();
    TempDir assets;
    std::filesystem::create_directories(assets.path() / "prefabs");
    // Inside a prefab, paths start at the copy's root; "." is the root itself, "/" the scene's roots.
    std::ofstream(assets.path() / "prefabs" / "bar.json")
        << R"({"name": "BarRoot", "children": [{"name": "Fill", "components": [{"type": "Slider", "maxValue": 5},
                                                                         {"type": "RefHolder", "target": "."}]}],
              "components": [{"type": "RefHolder", "bar": "Fill", "target": "/Elsewhere"}]})";
    engine::SceneFiles files(assets.path());
    engine::Scene& scene = env.engine().activeScene();
    scene.createObject("Elsewhere");
    engine::GameObject* copy = files.instantiate("bar", scene);
    auto* holder = copy->getComponent<RefHolder>();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->bar.get(), copy->findChild("Fill")->getComponent<engine::Slider>());
    EXPECT_EQ(holder->target.get(), scene.find("Elsewhere"));
    EXPECT_EQ(copy->findChild("Fill")->getComponent<RefHolder>()->target.get(), copy);
    // The copy is live: its components woke as it landed.
    EXPECT_TRUE(holder->isActiveAndEnabled());
}

TEST(SceneFiles, EveryBuiltSceneLoads) {
    TestEnv env;
    for (int i = 0; i < env.files().sceneCount(); ++i) {
        EXPECT_NO_THROW(env.loadScene(i)) << env.files().sceneName(i);
    }
}
