/*
 * Turns scene and prefab JSON into live objects. Text is parsed and checked for depth first, then
 * buildJson walks the object list, and buildObject and applyCommon call each other down the tree,
 * expanding prefab copies from a cache as they meet them. Work that must wait until the objects
 * exist is queued in a Build and run at the end. A LoadContext copied at each level carries the
 * file, object path and field that a SceneError reports. The build list must be loaded before
 * scenes can be built by index.
 */
#include "engine/data/scene_files.hpp"

#include <fstream>
#include <sstream>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/data/asset_names.hpp"

namespace engine {
namespace {
// Not owned: whoever calls use() keeps the object alive for as long as current() may hand it out.
SceneFiles* g_files = nullptr;
// Copies may sit inside copies at depths 0 to 15; the check in buildObject refuses depth 16. This
// is what ends a prefab that contains itself.
constexpr int kMaxPrefabDepth = 16;

void lineAndColumn(const std::string& text, size_t byte, size_t& line, size_t& col) {
    line = 1;
    col = 1;
    for (size_t i = 0; i < text.size() && i + 1 < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            // Columns count bytes, so a UTF-8 character of several bytes moves the column by more
            // than one.
            ++col;
        }
    }
}

// The library's message without its "[json.exception.kind.N] " prefix.
std::string plainMessage(const std::string& what) {
    // The prefix must stand at the very start; a "] " elsewhere in a message is part of its text
    // and must not cut it.
    if (auto p = what.find("] "); what.rfind("[json.exception.", 0) == 0 && p != std::string::npos)
        return what.substr(p + 2);
    return what;
}

// Finds the first list or object nested deeper than the limit, without recursing (the copies and
// comparisons of the JSON library recurse, so a file nested thousands deep would overflow the stack in
// them). A scene's objects are named along the way, so the error can say where it is.
void checkDepth(const Json& doc, const std::string& label) {
    // What a node means to the error message. Plain nodes pass on the path and field they were
    // given; the other kinds decide when a new object name or component field begins.
    enum class Kind { Plain, ObjectList, SceneObject, ComponentList, Component };
    struct Frame {
        const Json* node;
        int depth;
        Kind kind;
        std::string objectPath;
        std::string field;
    };
    auto nameOf = [](const Json& j, const char* key, const char* otherwise) {
        const auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string(otherwise);
    };
    const bool sceneFile = doc.is_object() && doc.contains("objects");
    // A prefab file is one object; any other file (the build list, a mesh) has no objects.
    const bool prefabFile = doc.is_object() && !sceneFile && (doc.contains("children") || doc.contains("components"));
    // An explicit stack replaces the call stack, so the depth of the input costs heap memory only.
    // It is last in, first out: when several branches are too deep, the one pushed last is
    // reported.
    std::vector<Frame> stack;
    stack.push_back({&doc, 1, prefabFile ? Kind::SceneObject : Kind::Plain,
                     prefabFile ? nameOf(doc, "name", "") : std::string(), ""});
    while (!stack.empty()) {
        Frame f = std::move(stack.back());
        stack.pop_back();
        // The document itself is depth 1, so 256 levels pass and the 257th is refused.
        if (f.depth > SceneFiles::kMaxJsonDepth) {
            // An object too deep is named as an entry of its parent's children.
            if (f.kind == Kind::SceneObject) {
                // An object "A/B/C" that is too deep is reported as object "A/B", field
                // "children"; an object at the top has no slash and leaves the path empty.
                const size_t slash = f.objectPath.rfind('/');
                f.objectPath = slash == std::string::npos ? std::string() : f.objectPath.substr(0, slash);
                f.field = "children";
            }
            throw SceneError(label, f.objectPath, f.field,
                             "lists and objects nested more than " + std::to_string(SceneFiles::kMaxJsonDepth) +
                                 " deep");
        }
        if (f.node->is_array()) {
            size_t index = 0;
            for (const Json& item : *f.node) {
                const size_t i = index++;
                // Strings, numbers, booleans and nulls cannot nest, so they are never pushed.
                if (!item.is_structured()) continue;
                Frame next{&item, f.depth + 1, Kind::Plain, f.objectPath, f.field};
                if (f.kind == Kind::ObjectList && item.is_object()) {
                    next.kind = Kind::SceneObject;
                    const std::string part = nameOf(item, "name", "?");
                    next.objectPath = f.objectPath.empty() ? part : f.objectPath + "/" + part;
                    next.field.clear();
                } else if (f.kind == Kind::ComponentList && item.is_object()) {
                    next.kind = Kind::Component;
                    // The type name serves as the field, as in applyCommon; without a string type,
                    // the third entry is called "components[2]".
                    next.field = nameOf(item, "type", ("components[" + std::to_string(i) + "]").c_str());
                }
                stack.push_back(std::move(next));
            }
            continue;
        }
        for (auto it = f.node->begin(); it != f.node->end(); ++it) {
            if (!it->is_structured()) continue;
            Frame next{&*it, f.depth + 1, Kind::Plain, f.objectPath, f.field};
            // "objects" starts an object list only at the top of a scene file; the same key deeper
            // down, such as in a component's settings, stays an ordinary field.
            if ((f.kind == Kind::SceneObject && it.key() == "children") ||
                (f.depth == 1 && sceneFile && it.key() == "objects")) {
                next.kind = Kind::ObjectList;
                next.field = it.key();
            } else if (f.kind == Kind::SceneObject && it.key() == "components") {
                next.kind = Kind::ComponentList;
                next.field = it.key();
            } else if (f.kind == Kind::SceneObject) {
                next.field = it.key();
            } else if (f.kind == Kind::Component) {
                next.field = f.field + "." + it.key();  // as the field errors name it: "Slider.value"
            }
            stack.push_back(std::move(next));
        }
    }
}
}  // namespace

// Work put off until the whole tree exists. One Build serves a scene or an instantiated prefab
// with all its nested copies, through the fixups pointer in each LoadContext.
struct SceneFiles::Build {
    std::vector<std::function<void()>> fixups;
};

SceneFiles::SceneFiles(std::filesystem::path assetsDir) : assets_(std::move(assetsDir)) {}

SceneFiles* SceneFiles::current() { return g_files; }
void SceneFiles::use(SceneFiles* f) { g_files = f; }

// With assets in /game/assets, the build list is labelled "assets/scenes/build.json". If no
// relative path can be made, the full path is used, so an error still names a file.
std::string SceneFiles::label(const std::filesystem::path& p) const {
    std::error_code ec;
    auto rel = std::filesystem::relative(p, assets_.parent_path(), ec);
    return ec || rel.empty() ? p.string() : rel.string();
}

// Static and free of shared members, so readAhead can run it on a worker thread.
Json SceneFiles::readJson(const std::filesystem::path& file, const std::string& lbl) {
    std::error_code ec;
    // Checked before opening, because some platforms let a folder be opened as a stream and fail
    // only on the first read.
    if (std::filesystem::is_directory(file, ec)) throw SceneError(lbl, "", "", "is a folder, not a file");
    // Binary mode keeps the bytes as they are on disk, so the position in a parse error matches
    // the file.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError(lbl, "", "", "cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw SceneError(lbl, "", "", "cannot be read");
    return parseJson(ss.str(), lbl);
}

Json SceneFiles::parseJson(const std::string& text, const std::string& lbl) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        size_t line, col;
        lineAndColumn(text, e.byte, line, col);
        std::string what = e.what();
        // The library's text before "syntax error" gives its own position, which the line and
        // column worked out here replace.
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        throw SceneError(lbl, "", "",
                         "malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(col) +
                             ": " + what);
    } catch (const Json::exception& e) {
        // A number too large for the library, and whatever else it refuses.
        std::string where;
        const std::string what = plainMessage(e.what());
        if (auto q = what.find('\''); q != std::string::npos) {
            // The library quotes the piece it refused: from a message with '1e999' in it the token
            // is 1e999, which is then looked up in the text. Without a closing quote, the
            // subtraction gives a huge count and substr takes the rest of the message.
            const std::string token = what.substr(q + 1, what.find('\'', q + 1) - q - 1);
            if (auto at = text.find(token); !token.empty() && at != std::string::npos) {
                size_t line, col;
                // find() counts from 0 and lineAndColumn from 1, hence the + 1.
                lineAndColumn(text, at + 1, line, col);
                where = " at line " + std::to_string(line) + ", column " + std::to_string(col);
            }
        }
        throw SceneError(lbl, "", "", "bad JSON" + where + ": " + what);
    }
    // Must run before the document is handed on, since later steps copy it recursively. It stands
    // outside the try block because its SceneError is already in final form.
    checkDepth(doc, lbl);
    return doc;
}

void SceneFiles::loadBuildList() {
    const auto file = assets_ / "scenes" / "build.json";
    const std::string lbl = label(file);
    Json j = readJson(file, lbl);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw SceneError(lbl, "", "scenes", "expected {\"scenes\": [names in build order]}");
    // Cleared after the file has been read and its outer shape checked, so an unreadable or
    // misshapen file leaves the previous list in place.
    buildList_.clear();
    for (auto& s : j["scenes"]) {
        if (!s.is_string()) throw SceneError(lbl, "", "scenes", "expected scene names");
        const std::string name = s.get<std::string>();
        if (!isAssetName(name))
            throw SceneError(lbl, "", "scenes",
                             "'" + name + "' is not a scene name inside scenes/ (no leading '/', no '..')");
        // The position in this list is the build index, so the file's order is kept and a name
        // listed twice gets two indices.
        buildList_.push_back(name);
    }
    // An empty list is an error here, so after a successful load index 0 exists.
    if (buildList_.empty()) throw SceneError(lbl, "", "scenes", "lists no scenes");
}

std::filesystem::path SceneFiles::scenePath(int buildIndex) const {
    return assets_ / "scenes" / (sceneName(buildIndex) + ".json");
}

void SceneFiles::build(Scene& scene, int buildIndex) const {
    // Tested before sceneName(), whose at() would throw std::out_of_range instead of the
    // SceneError callers expect.
    if (buildIndex < 0 || buildIndex >= sceneCount())
        throw SceneError("scenes/build.json", "", "", "no scene with build index " + std::to_string(buildIndex));
    // The listed name is a default: buildJson replaces it when the file has a string "name".
    scene.setName(sceneName(buildIndex));
    buildFile(scene, scenePath(buildIndex));
}

void SceneFiles::buildFile(Scene& scene, const std::filesystem::path& file) const {
    const std::string lbl = label(file);
    if (ahead_.valid()) {
        // Moving the future out first uses up the read-ahead even if get() throws, so its error is
        // reported once and a later build reads the file afresh. If the file is a different one,
        // the result is dropped, and destroying the future waits for the worker to finish.
        std::future<Json> ahead = std::move(ahead_);
        if (aheadFile_ == file) {
            buildJson(scene, ahead.get(), lbl);
            return;
        }
    }
    buildJson(scene, readJson(file, lbl), lbl);
}

void SceneFiles::readAhead(int buildIndex) {
#ifndef __EMSCRIPTEN__
    // A bad index is passed over silently here; build() reports it when the scene is really asked
    // for.
    if (buildIndex < 0 || buildIndex >= sceneCount()) return;
    aheadFile_ = scenePath(buildIndex);
    // The path and label are copied into the lambda on the calling thread, so the worker touches
    // no member of this object. Replacing an earlier read-ahead that is still running waits for it
    // to end, as futures from std::async do.
    ahead_ = std::async(std::launch::async, [file = aheadFile_, lbl = label(aheadFile_)] { return readJson(file, lbl); });
#else
    (void)buildIndex;
#endif
}

// Builds in two passes: first the whole object tree, then the queued fixups. That way an object
// early in the file can refer to one further down.
void SceneFiles::buildJson(Scene& scene, const Json& doc, const std::string& lbl) const {
    LoadContext ctx;
    ctx.file = lbl;
    ctx.scope.scene = &scene;
    if (!doc.is_object()) ctx.fail("a scene file is an object {\"objects\": [...]}");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "name") {
            ctx.field = it.key();
            ctx.fail("unknown key");
        }
    if (doc.contains("name") && doc["name"].is_string()) scene.setName(doc["name"].get<std::string>());
    auto objs = doc.find("objects");
    // The loop below uses objs without another test, so it relies on fail() throwing.
    if (objs == doc.end() || !objs->is_array()) ctx.fail("a scene file needs \"objects\": [...]");
    Build b;
    ctx.fixups = &b.fixups;
    // Top-level objects have no parent and an empty parent path; they start at prefab depth 0 and
    // object nesting 1.
    for (size_t i = 0; i < objs->size(); ++i) buildObject(b, (*objs)[i], nullptr, scene, ctx, "", 0, 1);
    // Must come after the loop, when the objects that references may name have been created. An
    // exception in the loop skips this step.
    for (auto& f : b.fixups) f();
}

// Parses each prefab once and keeps it for the life of this SceneFiles, so later edits on disk are
// not picked up. The returned reference stays valid while nested prefabs are added, because
// std::map does not move its entries.
const Json& SceneFiles::prefabJson(std::string_view name, const LoadContext& ctx) const {
    auto it = prefabCache_.find(name);
    if (it != prefabCache_.end()) return it->second;
    // Cached names passed this test when they were first loaded. It must come before the path is
    // put together, so a name cannot lead out of prefabs/.
    if (!isAssetName(name))
        ctx.fail("'" + std::string(name) + "' is not a prefab name inside prefabs/ (no leading '/', no '..')");
    const auto file = assets_ / "prefabs" / (std::string(name) + ".json");
    if (!std::filesystem::exists(file)) ctx.fail("no prefab named '" + std::string(name) + "'");
    Json j = readJson(file, label(file));
    return prefabCache_.emplace(std::string(name), std::move(j)).first->second;
}

// Looks for the file without parsing it, so true does not promise that the prefab can be built.
bool SceneFiles::hasPrefab(std::string_view name) const {
    return prefabCache_.count(name) ||
           (isAssetName(name) && std::filesystem::exists(assets_ / "prefabs" / (std::string(name) + ".json")));
}

// The keys accepted in an object; any other is refused by buildObject. A new key needs an entry
// here as well as code that reads it.
static const char* kObjectKeys[] = {"name", "tag", "active", "position", "rotation", "scale", "components",
                                    "children", "prefab"};

// Creates one object and, through applyCommon, everything below it. depth counts prefab copies
// inside one another and nesting counts objects inside one another: a child adds 1 to nesting,
// while entering a prefab's file adds 1 to depth. The object is created before its contents
// because children attach to it.
GameObject* SceneFiles::buildObject(Build& b, const Json& j, GameObject* parent, Scene& scene,
                                    const LoadContext& base, const std::string& parentPath, int depth,
                                    int nesting) const {
    // A copy, so the path and field set here do not leak into the caller's errors or those of
    // sibling objects.
    LoadContext ctx = base;
    if (nesting > kMaxObjectDepth) {
        // Each level costs the builder a few stack frames: refuse before they run out.
        ctx.objectPath = parentPath;
        ctx.fail("objects nested more than " + std::to_string(kMaxObjectDepth) + " deep");
    }
    ctx.field.clear();
    if (!j.is_object()) {
        ctx.objectPath = parentPath;
        ctx.fail("an object is a JSON object, got " + jsonKind(j));
    }
    std::string name;
    if (auto n = j.find("name"); n != j.end()) {
        if (!n->is_string()) {
            ctx.objectPath = parentPath;
            ctx.field = "name";
            failExpected(ctx, "a string", *n);
        }
        name = n->get<std::string>();
    }
    const bool instance = j.contains("prefab");
    const Json* prefab = nullptr;
    if (instance) {
        ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
        ctx.field = "prefab";
        if (!j["prefab"].is_string()) failExpected(ctx, "a prefab name", j["prefab"]);
        // Tested before the prefab is fetched. A prefab with itself as a child reaches depth 16
        // and stops here, well before the object nesting limit.
        if (depth >= kMaxPrefabDepth) ctx.fail("prefabs nested too deeply (a prefab that contains itself?)");
        prefab = &prefabJson(j["prefab"].get<std::string>(), ctx);
        // The copy's own name wins and the prefab's is the fallback. instantiate() gives no name
        // and so depends on this.
        if (name.empty() && prefab->is_object() && prefab->contains("name") && (*prefab)["name"].is_string())
            name = (*prefab)["name"].get<std::string>();
    }
    if (name.empty()) {
        ctx.objectPath = parentPath + (parentPath.empty() ? "" : "/") + "?";
        ctx.field = "name";
        ctx.fail("every object needs a name");
    }
    // '/' separates the names in an object path, so a name containing it could not be told from
    // two levels.
    if (name.find('/') != std::string::npos) {
        ctx.objectPath = parentPath;
        ctx.field = "name";
        ctx.fail("object names cannot contain '/': '" + name + "'");
    }
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    ctx.objectPath = path;

    // A misspelt key would otherwise be ignored and the setting silently lost.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : kObjectKeys) known |= it.key() == k;
        if (!known) {
            ctx.field = it.key();
            ctx.fail("unknown key");
        }
    }

    GameObject* obj = nullptr;
    if (instance) {
        // The prefab's own file, with references relative to the copy's root.
        LoadContext pctx;
        pctx.file = label(assets_ / "prefabs" / (j["prefab"].get<std::string>() + ".json"));
        pctx.fixups = &b.fixups;
        // Under instantiate() the objects are created in a staging scene while base already points
        // at the target, so the target is kept for looking up references.
        pctx.scope.scene = base.scope.scene ? base.scope.scene : &scene;
        // Copied because the cached document is shared by later copies and must not take on this
        // one's name.
        Json pj = *prefab;
        if (!pj.is_object()) pctx.fail("a prefab file holds one object");
        // This concerns the top of the prefab file; its children may be copies of other prefabs.
        if (pj.contains("prefab")) pctx.fail("a prefab cannot itself be a prefab copy");
        pj["name"] = name;
        // Build under a placeholder scope; the root is known once it exists.
        obj = parent ? parent->createChild(name) : scene.createObject(name);
        // Set before applyCommon, so the prefab's components are read with their own root in
        // scope.
        pctx.scope.prefabRoot = obj;
        pctx.objectPath = name;
        // First pass for a copy: the prefab's own content, with errors naming the prefab file and
        // paths that start at the copy's name.
        applyCommon(b, pj, *obj, pctx, false, name, scene, depth + 1, nesting);
    } else {
        obj = parent ? parent->createChild(name) : scene.createObject(name);
    }
    // For a copy this is the second pass, so the scene's values win. With position (0, 1, 0) in
    // the prefab and (5, 0, 0) here, the object ends at (5, 0, 0), and a scale not given here
    // stays the prefab's. Components and children listed here are added after those of the prefab.
    applyCommon(b, j, *obj, ctx, instance, path, scene, depth, nesting);
    return obj;
}

// Applies just the keys that are present and leaves the rest of obj alone, which is what lets
// buildObject run it twice on a prefab copy.
void SceneFiles::applyCommon(Build& b, const Json& j, GameObject& obj, const LoadContext& base, bool instance,
                             const std::string& path, Scene& scene, int depth, int nesting) const {
    LoadContext ctx = base;
    ctx.objectPath = path;
    // Returns false for a missing key, so the setters below are skipped and v is not used unread.
    auto vec3 = [&](const char* key, glm::vec3& out) {
        auto it = j.find(key);
        if (it == j.end()) return false;
        ctx.field = key;
        FieldCodec<glm::vec3>::read(*it, out, ctx);
        return true;
    };
    if (auto it = j.find("tag"); it != j.end()) {
        ctx.field = "tag";
        FieldCodec<std::string>::read(*it, obj.tag, ctx);
    }
    if (auto it = j.find("active"); it != j.end()) {
        ctx.field = "active";
        bool a = true;
        FieldCodec<bool>::read(*it, a, ctx);
        obj.setActive(a);
    }
    glm::vec3 v;
    if (vec3("position", v)) obj.transform().setLocalPosition(v);
    if (vec3("rotation", v)) obj.transform().setLocalEulerAngles(v);
    if (vec3("scale", v)) obj.transform().setLocalScale(v);

    if (auto comps = j.find("components"); comps != j.end()) {
        ctx.field = "components";
        if (!comps->is_array()) failExpected(ctx, "a list of components", *comps);
        for (size_t i = 0; i < comps->size(); ++i) {
            const Json& cj = (*comps)[i];
            // Each component gets its own context, so errors can name it: by its index until the
            // type is known, then by the type.
            LoadContext cc = ctx;
            cc.field = "components[" + std::to_string(i) + "]";
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                cc.fail("a component is {\"type\": name, settings...}");
            const std::string type = cj["type"].get<std::string>();
            const TypeInfo* info = ComponentRegistry::get().find(type);
            cc.field = type;
            if (!info) cc.fail("unknown component type '" + type + "'");
            // The component is owned here until addComponent takes it; if reading a setting
            // throws, it is destroyed and never reaches the object.
            std::unique_ptr<Component> comp = info->create();
            Component* raw = comp.get();
            if (auto en = cj.find("enabled"); en != cj.end()) {
                LoadContext ec = cc;
                ec.field = type + ".enabled";
                bool e = true;
                FieldCodec<bool>::read(*en, e, ec);
                raw->setEnabled(e);
            }
            // "type" and "enabled" are dealt with above and are not designer fields, so they are
            // taken out of a copy before readFields sees the rest.
            Json settings = cj;
            settings.erase("type");
            settings.erase("enabled");
            readFields(info->fields, raw, settings, cc);
            // Attached after its settings are read, so the object receives a component that is
            // already filled in, apart from queued fixups.
            obj.addComponent(std::move(comp));
        }
    }
    if (auto kids = j.find("children"); kids != j.end()) {
        ctx.field = "children";
        if (!kids->is_array()) failExpected(ctx, "a list of objects", *kids);
        // A child is one level further in nesting, but still in the same file, so depth stays as
        // it is.
        for (auto& k : *kids) buildObject(b, k, &obj, scene, ctx, path, depth, nesting + 1);
    }
    (void)instance;
}

// Builds the copy in a separate staging scene and moves it over when complete, so a SceneError on
// the way leaves no half-built object in the target.
GameObject* SceneFiles::instantiate(std::string_view prefabName, Scene& target) const {
    Scene staging("staging", -1);
    LoadContext ctx;
    ctx.file = label(assets_ / "prefabs" / (std::string(prefabName) + ".json"));
    // References are looked up in the target scene, not in the staging scene, which holds nothing
    // but the new copy.
    ctx.scope.scene = &target;
    Build b;
    ctx.fixups = &b.fixups;
    // A minimal object that names just the prefab, so the copy goes through the same path as one
    // written in a scene file.
    Json j = Json::object();
    j["prefab"] = std::string(prefabName);
    GameObject* root = buildObject(b, j, nullptr, staging, ctx, "", 0, 1);
    // Run before adopt(), so references are filled in by the time the object lands in the target.
    for (auto& f : b.fixups) f();
    return target.adopt(staging.release(root));
}

}  // namespace engine
