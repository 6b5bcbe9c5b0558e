/*
 * Checks how JSON scene, prefab and build-list files become live scenes, and how bad ones are
 * refused. Refusals are expected as a SceneError carrying a file, an object path, a field and a
 * message, and tables pair a bad text with the values expected there. Some tests hand JSON text
 * straight to the loader; others write files into a TempDir and point a separate SceneFiles at it.
 * The remaining tests cover reference resolution inside prefab copies, loading the scenes that
 * TestEnv lists, and reading a file ahead of its build.
 */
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
// Gives the tests both kinds of reference a file can hold. In JSON each is written as an object
// path, but target accepts any object while bar needs one that has a Slider, so "Bar" can be valid
// for the first and refused for the second.
class RefHolder : public engine::Component {
    DELVECRAFT_COMPONENT(RefHolder)
public:
    engine::Handle<engine::GameObject> target;
    engine::Handle<engine::Slider> bar;
    // The names given here are the JSON keys, and they reappear after the dot in an error's field,
    // as in "RefHolder.target".
    static void reflect(engine::Reflector<RefHolder>& r) { r.field("target", &RefHolder::target).field("bar", &RefHolder::bar); }
};

// One bad scene text and the error it must raise. what becomes part of the test's name, so it must
// stay distinct between rows even after its spaces turn into underscores; problem need only occur
// somewhere in the message.
struct BadFile {
    const char* what;
    const char* json;
    const char* objectPath;
    const char* field;
    const char* problem;
};

// A fault in a component's field is expected as "Type.field", one in an object's own key as the
// bare key, and an unknown type as the type name alone. Paths run from a root down, so B inside A
// is "A/B", and an object without a name shows as "?", giving "A/?".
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
    // The JSON can name "RefHolder" only once the type is registered; otherwise its rows would
    // fail as an unknown component instead of for their own reason.
    engine::ComponentRegistry::get().add<RefHolder>();
    const BadFile& b = GetParam();
    engine::Scene scene("bad", 0);
    try {
        // Nothing is on disk here: the last argument is just the name that the error must report
        // back as its file.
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
    // GoogleTest accepts only letters, digits and underscores in these names, so "wrong type"
    // becomes "wrong_type". The cast matters because isalnum is undefined for negative char
    // values.
    for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(SceneFiles, MalformedJsonNamesLineAndColumn) {
    TempDir dir;
    const auto file = dir.path() / "broken.json";
    std::ofstream(file) << "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}\n";
    try {
        // The first argument is where to read, the second the name to show; the message must carry
        // the second, not the temporary path.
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
    // Has to exist before the copy is made, so that the prefab's "/Elsewhere" has an object to
    // resolve to.
    scene.createObject("Elsewhere");
    engine::GameObject* copy = files.instantiate("bar", scene);
    auto* holder = copy->getComponent<RefHolder>();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->bar.get(), copy->findChild("Fill")->getComponent<engine::Slider>());
    EXPECT_EQ(holder->target.get(), scene.find("Elsewhere"));
    // The "." was written on Fill, yet it yields the copy's root: paths count from the root of the
    // prefab, not from the object holding the reference.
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

namespace {
// Wraps inner in depth copies of open and close: nested(2, "[", "1", "]") gives "[[1]]".
std::string nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// Like BadFile, but with strings built at run time. A null objectPath means the path is too long
// to spell out and only its start is checked; an empty one is still compared exactly, for errors
// raised before any object is reached.
struct BadText {
    const char* what;
    std::string scene;   // scenes/bad.json
    std::string prefab;  // prefabs/p.json, when given
    const char* objectPath;
    const char* field;
    const char* problem;
};
}  // namespace

// Files that would crash or mislead the loader (found by fuzzing) are refused like any bad file.
TEST(SceneFiles, FilesThatWouldBreakTheLoaderAreRefusedNamingWhere) {
    // The prefab case stays under the 256 limit on JSON depth: 100 objects at two levels each,
    // plus three for the leaf, make 203. Only the second copy takes the object depth past 128. The
    // number cases differ in where they overflow: 1e+600 exceeds a double, while 1e39 fits a
    // double but not a float. "../scenes/bad" leads to a file that does exist, so a missing file
    // cannot be the reason it is refused.
    const std::vector<BadText> cases = {
        {"objects nested 7,000 deep",
         R"({"objects": [)" + nested(7000, R"({"name": "A", "children": [)", R"({"name": "B"})", "]}") + "]}", "",
         nullptr, "children", "nested more than 256 deep"},
        {"a list nested 100,000 deep inside a field",
         R"({"objects": [{"name": "Bar", "components": [{"type": "Slider", "value": )" + nested(100000, "[", "1", "]") +
             "}]}]}",
         "", "Bar", "Slider.value", "nested more than 256 deep"},
        {"prefab copies nested deeper than objects may be",
         R"({"objects": [{"name": "Top", "children": [{"prefab": "p"}]}]})",
         nested(100, R"({"name": "P", "children": [)", R"({"name": "Leaf", "children": [{"prefab": "p2"}]})", "]}"),
         nullptr, "children", "objects nested more than 128 deep"},
        {"a number past the library's range", R"({"objects": [{"name": "A", "position": [1e+600, 0, 0]}]})", "", "",
         "", "bad JSON at line 1, column 41: number overflow parsing '1e+600'"},
        {"a number past a float's range", R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})", "", "A",
         "position", "number out of range for a float"},
        {"an integer past an int's range",
         R"({"objects": [{"name": "A", "components": [{"type": "Terrain", "seed": 18446744073709551615}]}]})", "",
         "A", "Terrain.seed", "integer out of range"},
        {"a prefab named by an absolute path", R"({"objects": [{"name": "A", "prefab": "/elsewhere/outside"}]})", "",
         "A", "prefab", "not a prefab name inside prefabs/"},
        {"a prefab outside the prefabs folder", R"({"objects": [{"name": "A", "prefab": "../scenes/bad"}]})", "", "A",
         "prefab", "not a prefab name inside prefabs/"},
        {"a mesh outside the meshes folder",
         R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "mesh": "../../etc/x"}]}]})", "", "A",
         "MeshRenderer.mesh", "no mesh named"},
    };
    TestEnv env;
    for (const BadText& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir assets;
        std::filesystem::create_directories(assets.path() / "scenes");
        std::filesystem::create_directories(assets.path() / "prefabs");
        std::ofstream(assets.path() / "scenes" / "bad.json") << c.scene;
        if (!c.prefab.empty()) {
            std::ofstream(assets.path() / "prefabs" / "p.json") << c.prefab;
            // p2 gets the same text as p, whose leaf asks for p2 again, so the copies would nest
            // without end if no limit stopped them.
            std::ofstream(assets.path() / "prefabs" / "p2.json") << c.prefab;
        }
        engine::SceneFiles files(assets.path());
        // Points the shared choice at this iteration's files; it must be handed back to env's
        // before the local is destroyed at the end of the loop body.
        engine::SceneFiles::use(&files);
        engine::Scene scene("bad", 0);
        try {
            files.buildFile(scene, assets.path() / "scenes" / "bad.json");
            // FAIL would return from the test, skipping both the hand-back below and the remaining
            // cases.
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            // Only the extension is checked, since the error may name the scene file or a prefab.
            EXPECT_NE(e.file().find(".json"), std::string::npos) << e.what();
            if (c.objectPath) {
                EXPECT_EQ(e.objectPath(), c.objectPath);
            } else {
                // Deep ones name the path down to where the limit was passed (in a prefab, from the copy's root).
                EXPECT_TRUE(e.objectPath().rfind("A/A/A/", 0) == 0 || e.objectPath().rfind("P/P/P/", 0) == 0)
                    << e.objectPath().substr(0, 40);
            }
            EXPECT_EQ(e.field(), c.field);
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos)
                << std::string(e.what()).substr(0, 300);
        }
        engine::SceneFiles::use(&env.files());
    }
}

TEST(SceneFiles, ABuildListMustNameScenesInsideTheScenesFolder) {
    // Each row is the text of build.json and a part of the expected message. In the third row the
    // valid first entry must not hide the bad second one.
    const std::pair<const char*, const char*> cases[] = {
        {"", "malformed JSON at line 1, column 1"},
        {R"({"scenes": []})", "lists no scenes"},
        {R"({"scenes": ["startup", "../../outside"]})", "'../../outside' is not a scene name inside scenes/"},
        {R"({"scenes": ["/etc/passwd"]})", "is not a scene name inside scenes/"},
    };
    for (const auto& [text, problem] : cases) {
        SCOPED_TRACE(text);
        TempDir assets;
        std::filesystem::create_directories(assets.path() / "scenes");
        std::ofstream(assets.path() / "scenes" / "build.json") << text;
        engine::SceneFiles files(assets.path());
        try {
            files.loadBuildList();
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            EXPECT_NE(e.file().find("build.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(problem), std::string::npos) << e.what();
        }
    }
}

// A scene file read ahead on a worker thread builds the scene it is the file of, once: another scene is
// built from its own file, a later build of the same scene reads the file again, and a broken file read
// ahead fails at the build as if read there.
TEST(SceneFiles, AFileReadAheadBuildsItsOwnSceneOnceAndKeepsItsErrorsForTheBuild) {
    TestEnv env;
    TempDir assets;
    std::filesystem::create_directories(assets.path() / "scenes");
    std::ofstream(assets.path() / "scenes" / "build.json") << R"({"scenes": ["one", "two", "three"]})";
    std::ofstream(assets.path() / "scenes" / "one.json") << R"({"objects": [{"name": "One"}]})";
    std::ofstream(assets.path() / "scenes" / "two.json") << R"({"objects": [{"name": "Two"}]})";
    std::ofstream(assets.path() / "scenes" / "three.json") << R"({"objects": [{"name": )";
    engine::SceneFiles files(assets.path());
    files.loadBuildList();
    // Builds into a fresh, unnamed scene, so the answer depends on the index alone. It returns
    // string literals, which outlive the scene and are compared by content with EXPECT_STREQ.
    auto built = [&](int index) {
        engine::Scene scene("", index);
        files.build(scene, index);
        return scene.find("One") ? "One" : scene.find("Two") ? "Two" : scene.find("Uno") ? "Uno" : "none";
    };
    files.readAhead(0);
    EXPECT_STREQ(built(0), "One");
    files.readAhead(0);
    EXPECT_STREQ(built(1), "Two");
    // Rewriting the file tells old from new: "One" from the next build would mean that the text
    // read ahead earlier was still kept after scene 1 was built.
    std::ofstream(assets.path() / "scenes" / "one.json") << R"({"objects": [{"name": "Uno"}]})";
    EXPECT_STREQ(built(0), "Uno");
    // Stands outside the try, so an error thrown here would fail the test; only one thrown by the
    // build counts as expected.
    files.readAhead(2);
    try {
        built(2);
        ADD_FAILURE() << "a broken scene file built";
    } catch (const SceneError& e) {
        EXPECT_NE(e.file().find("three.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("malformed JSON"), std::string::npos) << e.what();
    }
}
