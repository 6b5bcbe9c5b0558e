/*
 * Turns JSON values into typed fields and button calls, and refuses a wrong kind or range with an
 * error that carries the file, object and field. readFields hands each value to the reader of the
 * field with that key. A call is matched against the types and operations in ComponentRegistry, so
 * those must be registered before a file with calls is read. Object references wait in steps
 * queued by LoadContext::defer, which write through saved addresses; what was read must therefore
 * stay in place until they have run.
 */
#include "engine/data/reflect.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/scene.hpp"

namespace engine {

// The leading '/' is tested before the prefab, so "/A/B" looks up "A/B" in the scene even from
// inside a prefab. An empty path or a missing scene gives nullptr, which LoadContext::object turns
// into an error.
GameObject* RefScope::resolve(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path.front() == '/') return scene ? scene->find(path.substr(1)) : nullptr;
    if (prefabRoot) {
        if (path == ".") return prefabRoot;
        return prefabRoot->findPath(path);
    }
    return scene ? scene->find(path) : nullptr;
}

std::string jsonKind(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "something else";
    }
}

void failExpected(const LoadContext& c, const char* what, const Json& j) {
    c.fail(std::string("expected ") + what + ", got " + jsonKind(j));
}

// Takes integers too. The range is checked while the value is still a double: 1e39 lies past the
// float maximum of about 3.4e38 and is refused.
float jsonFloat(const Json& j, const LoadContext& c) {
    if (!j.is_number()) failExpected(c, "a number", j);
    const double x = j.get<double>();
    if (!std::isfinite(x) || std::fabs(x) > std::numeric_limits<float>::max())
        c.fail("number out of range for a float: " + j.dump());
    return static_cast<float>(x);
}

int jsonInt(const Json& j, const LoadContext& c) {
    if (!j.is_number_integer()) failExpected(c, "an integer", j);
    // The unsigned form needs its own comparison: 18446744073709551615 read as long long would
    // become -1 and pass the signed range test.
    if (j.is_number_unsigned() ? j.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX)
                               : (j.get<long long>() < INT_MIN || j.get<long long>() > INT_MAX))
        c.fail("integer out of range: " + j.dump());
    return static_cast<int>(j.get<long long>());
}

void FieldCodec<Color>::read(const Json& j, Color& v, const LoadContext& c) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // The length test separates the two forms and rejects trailing characters, which sscanf
        // would ignore. "#ff8000" gives 255, 128, 0 and keeps alpha at 255, so the colour is 1,
        // 0.502, 0, 1.
        const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) ||
                        (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4);
        if (!ok) c.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
        v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) failExpected(c, "a colour [r, g, b(, a)]", j);
    // With three channels alpha stays 1. Channels are not clamped, so a list can hold values above
    // 1 where the text form cannot.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) failExpected(c, "a colour [r, g, b(, a)]", j);
        ch[i] = jsonFloat(j[i], c);
    }
    v = {ch[0], ch[1], ch[2], ch[3]};
}

// Goes over the file's keys first, so a misspelt key is reported as unknown before a required
// field is reported as missing. skipKey lets the object carry one key that is no field.
void readFields(const std::vector<FieldInfo>& fields, void* obj, const Json& j, const LoadContext& c,
                const char* skipKey) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (skipKey && it.key() == skipKey) continue;
        auto f = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& fi) { return fi.name == it.key(); });
        LoadContext fc = c;
        // Builds the dotted path for errors: key "speed" inside field "wheel" becomes
        // "wheel.speed".
        fc.field = c.field.empty() ? it.key() : c.field + "." + it.key();
        if (f == fields.end()) fc.fail("unknown field");
        f->read(obj, it.value(), fc);
    }
    for (const FieldInfo& f : fields) {
        if (!f.required) continue;
        auto it = j.find(f.name);
        // Null counts as unset here, although the reference readers accept it to clear a handle.
        if (it == j.end() || it->is_null()) {
            LoadContext fc = c;
            fc.field = c.field.empty() ? f.name : c.field + "." + f.name;
            fc.fail("required, but not set");
        }
    }
}

const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Bool: return "a boolean";
        case ArgKind::Int: return "an integer";
        case ArgKind::Float: return "a number";
        case ArgKind::String: return "a string";
        case ArgKind::Object: return "an object path";
    }
    return "?";
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// Overloads share a name, so all matches are returned, in order of registration; the reader of
// calls relies on that order. The pointers lead into ops and last only while that vector is
// unchanged.
std::vector<const OpInfo*> TypeInfo::findOps(std::string_view n) const {
    std::vector<const OpInfo*> out;
    for (auto& o : ops)
        if (o.name == n) out.push_back(&o);
    return out;
}

ComponentRegistry& ComponentRegistry::get() {
    // Built on first use, so registration works from static initialisers in any order.
    static ComponentRegistry r;
    return r;
}

// Keeps names unique: a second registration takes the place of the first. The old TypeInfo is
// destroyed then, so replace a type before any binding or caller holds pointers into it.
void ComponentRegistry::insert(std::unique_ptr<TypeInfo> info) {
    for (auto& t : types_)
        if (t->name == info->name) {
            t = std::move(info);
            return;
        }
    types_.push_back(std::move(info));
}

const TypeInfo* ComponentRegistry::find(std::string_view name) const {
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (auto& t : types_) out.push_back(t->name);
    return out;
}

// ------------------------------------------------------------------ buttons' calls

void OpBinding::invoke() const {
    // The handle yields null once the target is gone. Change op and arg together: argAs uses
    // std::get, which throws when arg holds another kind than the operation takes.
    Component* c = target.get();
    if (!c || !op) return;
    op->call(*c, arg);
}

std::string OpBinding::argText() const {
    struct V {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const {
            char buf[32];
            // %g keeps six significant digits: 0.5 gives "0.5", 1234567 gives "1.23457e+06".
            std::snprintf(buf, sizeof buf, "%g", f);
            return buf;
        }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const Handle<GameObject>& h) const { return h ? h->path() : ""; }
    };
    return std::visit(V{}, arg);
}

// An object argument is left out, so such a call reads like one without an argument; an int
// argument of 3 gives "Name(3)".
std::string OpBinding::describe() const {
    if (!op) return "";
    if (op->arg == ArgKind::None || op->arg == ArgKind::Object) return op->name;
    return op->name + "(" + argText() + ")";
}

namespace {
bool argFits(ArgKind k, const Json& a) {
    switch (k) {
        case ArgKind::None: return a.is_null();
        case ArgKind::Bool: return a.is_boolean();
        case ArgKind::Int: return a.is_number_integer();
        case ArgKind::Float: return a.is_number();
        case ArgKind::String:
        case ArgKind::Object: return a.is_string();
    }
    return false;
}
}  // namespace

void FieldCodec<OpBinding>::read(const Json& j, OpBinding& v, const LoadContext& c) {
    if (!j.is_object()) failExpected(c, "a call {\"target\", \"component\", \"op\", \"arg\"}", j);
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg")
            c.fail("unknown key '" + it.key() + "' in a call");
    auto str = [&](const char* key) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) c.fail(std::string("a call needs \"") + key + "\" as a string");
        return it->get<std::string>();
    };
    const std::string target = str("target"), type = str("component"), opName = str("op");
    // A missing "arg" becomes null, the same as an explicit null, and fits only operations without
    // an argument.
    const Json arg = j.contains("arg") ? j.at("arg") : Json();
    const TypeInfo* info = ComponentRegistry::get().find(type);
    if (!info) c.fail("unknown component type '" + type + "'");
    auto ops = info->findOps(opName);
    if (ops.empty()) c.fail(type + " has no operation '" + opName + "'");
    const OpInfo* chosen = nullptr;
    // The first fitting overload wins. 2.5 passes over an int overload and takes the float one,
    // but 3 fits both, so registration order decides.
    for (const OpInfo* o : ops)
        if (argFits(o->arg, arg)) {
            chosen = o;
            break;
        }
    if (!chosen)
        c.fail(type + "." + opName + " takes " + argKindName(ops.front()->arg) + ", given " + jsonKind(arg));
    v.op = chosen;
    switch (chosen->arg) {
        case ArgKind::None: v.arg = std::monostate{}; break;
        case ArgKind::Bool: v.arg = arg.get<bool>(); break;
        case ArgKind::Int: v.arg = jsonInt(arg, c); break;
        case ArgKind::Float: v.arg = jsonFloat(arg, c); break;
        case ArgKind::String: v.arg = arg.get<std::string>(); break;
        // The path is looked up in the deferred step, as the object may not exist yet.
        case ArgKind::Object: break;
    }
    const std::string argPath = chosen->arg == ArgKind::Object ? arg.get<std::string>() : std::string();
    // Holds v by reference but copies the strings, which are locals. The component's type name
    // must match exactly, and the first match is bound if the object has several.
    c.defer([&v, target, type, argPath](const LoadContext& cc) {
        GameObject* o = cc.object(target);
        Component* comp = nullptr;
        for (auto& k : o->components())
            if (type == k->typeName()) {
                comp = k.get();
                break;
            }
        if (!comp) cc.fail("object '" + target + "' has no " + type + " component");
        v.target = comp;
        if (!argPath.empty()) v.arg = Handle<GameObject>(cc.object(argPath));
    });
}

}  // namespace engine
