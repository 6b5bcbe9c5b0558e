#pragma once
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/reflect.hpp"

namespace engine {

class Scene;

/// Scene and prefab files (JSON under the assets folder) and the build order of the scenes.
///
/// An object is {"name", "tag", "active", "position", "rotation" (Euler degrees), "scale",
/// "components": [{"type": T, "enabled": b, <designer settings>...}], "children": [...]}, or a prefab
/// copy {"prefab": name, and any of name, tag, active, position, rotation, scale, components, children}.
/// References are paths of object names; see RefScope.
class SceneFiles {
public:
    explicit SceneFiles(std::filesystem::path assetsDir);

    const std::filesystem::path& assetsDir() const { return assets_; }
    /// Reads scenes/build.json: {"scenes": ["startup", ...]} in build order.
    void loadBuildList();
    int sceneCount() const { return static_cast<int>(buildList_.size()); }
    const std::string& sceneName(int buildIndex) const { return buildList_.at(buildIndex); }
    std::filesystem::path scenePath(int buildIndex) const;
    /// How errors name the build list (scenes/build.json, relative to the assets folder's parent).
    std::string buildListLabel() const { return label(assets_ / "scenes" / "build.json"); }

    /// Fills scene with the objects of a build index. Throws SceneError.
    void build(Scene& scene, int buildIndex) const;
    void buildFile(Scene& scene, const std::filesystem::path& file) const;
    /// Starts reading and parsing a build index's scene file on a worker thread, for a program opening a
    /// window to build it from sooner; the next build takes it (and its errors) when it is of that file,
    /// and drops it otherwise. Does nothing where there are no threads.
    void readAhead(int buildIndex);
    void buildJson(Scene& scene, const Json& doc, const std::string& label) const;

    /// A copy of a prefab (prefabs/<name>.json), put into the target scene as a new root; if the scene
    /// is live it wakes up as it lands. Throws SceneError.
    GameObject* instantiate(std::string_view prefabName, Scene& target) const;
    bool hasPrefab(std::string_view prefabName) const;

    /// The files the running program uses (set at start-up; tests set their own).
    static SceneFiles* current();
    static void use(SceneFiles* files);

    /// Reads a JSON file; malformed JSON is a SceneError naming the line and column.
    static Json readJson(const std::filesystem::path& file, const std::string& label);
    /// Parses the text of a file: malformed JSON, a number out of range or nesting deeper than
    /// kMaxJsonDepth is a SceneError naming the file (and, for deep nesting, the object path and field).
    static Json parseJson(const std::string& text, const std::string& label);

    /// Lists and objects nested inside each other, counted from a file's top; real files use under 20.
    static constexpr int kMaxJsonDepth = 256;
    /// Objects nested inside each other (children, and the objects of prefab copies); real scenes use under 10.
    static constexpr int kMaxObjectDepth = 128;

private:
    struct Build;
    GameObject* buildObject(Build& b, const Json& j, GameObject* parent, Scene& scene, const LoadContext& ctx,
                            const std::string& pathInFile, int depth, int nesting) const;
    void applyCommon(Build& b, const Json& j, GameObject& obj, const LoadContext& ctx, bool instance,
                     const std::string& pathInFile, Scene& scene, int depth, int nesting) const;
    const Json& prefabJson(std::string_view name, const LoadContext& ctx) const;
    std::string label(const std::filesystem::path& p) const;

    std::filesystem::path assets_;
    std::vector<std::string> buildList_;
    mutable std::map<std::string, Json, std::less<>> prefabCache_;
    mutable std::future<Json> ahead_;  // readAhead()'s file, parsed
    mutable std::filesystem::path aheadFile_;
};

}  // namespace engine
