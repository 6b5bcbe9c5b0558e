#pragma once
#include <climits>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/handle.hpp"
#include "engine/data/scene_error.hpp"

namespace engine {

using Json = nlohmann::json;
class Scene;

/// Where reference paths of one file are looked up: the scene's roots, or a prefab's root.
struct RefScope {
    Scene* scene = nullptr;
    GameObject* prefabRoot = nullptr;
    /// "A/B/C" from the scope; in a prefab "." is its root; a leading '/' starts from the scene's roots.
    GameObject* resolve(std::string_view path) const;
};

/// State of the field being read, so that every error names the file, the object and the field.
struct LoadContext {
    std::string file;
    std::string objectPath;
    std::string field;
    RefScope scope;
    std::vector<std::function<void()>>* fixups = nullptr;

    [[noreturn]] void fail(const std::string& problem) const { throw SceneError(file, objectPath, field, problem); }
    /// Runs once every object of the file exists (for references).
    void defer(std::function<void(const LoadContext&)> fn) const {
        LoadContext copy = *this;
        fixups->push_back([copy, fn = std::move(fn)] { fn(copy); });
    }
    GameObject* object(const std::string& path) const {
        GameObject* o = scope.resolve(path);
        if (!o) fail("no object at path '" + path + "'");
        return o;
    }
};

std::string jsonKind(const Json& j);
[[noreturn]] void failExpected(const LoadContext& c, const char* what, const Json& j);
/// A JSON number as a float; one past the float range is refused (converting it would be undefined).
float jsonFloat(const Json& j, const LoadContext& c);
/// A JSON integer as an int; one past the int range is refused.
int jsonInt(const Json& j, const LoadContext& c);

/// How one kind of designer setting is read from a scene file. Specialise for new kinds.
template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static void read(const Json& j, bool& v, const LoadContext& c) {
        if (!j.is_boolean()) failExpected(c, "a boolean", j);
        v = j.get<bool>();
    }
};
template <>
struct FieldCodec<int> {
    static void read(const Json& j, int& v, const LoadContext& c) {
        if (!j.is_number_integer()) failExpected(c, "an integer", j);
        v = jsonInt(j, c);
    }
};
template <>
struct FieldCodec<float> {
    static void read(const Json& j, float& v, const LoadContext& c) {
        if (!j.is_number()) failExpected(c, "a number", j);
        v = jsonFloat(j, c);
    }
};
template <>
struct FieldCodec<double> {
    static void read(const Json& j, double& v, const LoadContext& c) {
        if (!j.is_number()) failExpected(c, "a number", j);
        v = j.get<double>();
    }
};
template <>
struct FieldCodec<std::string> {
    static void read(const Json& j, std::string& v, const LoadContext& c) {
        if (!j.is_string()) failExpected(c, "a string", j);
        v = j.get<std::string>();
    }
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const Json& j, E& v, const LoadContext& c) {
        int x = 0;
        FieldCodec<int>::read(j, x, c);
        v = static_cast<E>(x);
    }
};

template <int N>
void readFloats(const Json& j, float* out, const LoadContext& c, const char* what) {
    if (!j.is_array() || j.size() != N) failExpected(c, what, j);
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) failExpected(c, what, j);
        out[i] = jsonFloat(j[i], c);
    }
}
template <>
struct FieldCodec<glm::vec2> {
    static void read(const Json& j, glm::vec2& v, const LoadContext& c) { readFloats<2>(j, &v.x, c, "[x, y]"); }
};
template <>
struct FieldCodec<glm::vec3> {
    static void read(const Json& j, glm::vec3& v, const LoadContext& c) { readFloats<3>(j, &v.x, c, "[x, y, z]"); }
};
template <>
struct FieldCodec<glm::vec4> {
    static void read(const Json& j, glm::vec4& v, const LoadContext& c) {
        readFloats<4>(j, &v.x, c, "[x, y, z, w]");
    }
};
template <>
struct FieldCodec<Color> {
    static void read(const Json& j, Color& v, const LoadContext& c);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& v, const LoadContext& c) {
        if (!j.is_array()) failExpected(c, "a list", j);
        v.clear();
        v.resize(j.size());  // sized once: deferred references keep element addresses
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext ec = c;
            ec.field = c.field + "[" + std::to_string(i) + "]";
            FieldCodec<T>::read(j[i], v[i], ec);
        }
    }
};

template <>
struct FieldCodec<Handle<GameObject>> {
    static void read(const Json& j, Handle<GameObject>& v, const LoadContext& c) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) failExpected(c, "an object path", j);
        std::string path = j.get<std::string>();
        c.defer([&v, path](const LoadContext& cc) { v = cc.object(path); });
    }
};

template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void read(const Json& j, Handle<T>& v, const LoadContext& c) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) failExpected(c, "an object path", j);
        std::string path = j.get<std::string>();
        c.defer([&v, path](const LoadContext& cc) {
            GameObject* o = cc.object(path);
            T* comp = o->getComponent<T>();
            if (!comp) cc.fail("object '" + path + "' has no " + T::kTypeName + " component");
            v = comp;
        });
    }
};

// ------------------------------------------------------------------ registration

struct FieldInfo {
    std::string name;
    std::function<void(void* obj, const Json&, const LoadContext&)> read;
    bool required = false;
};

enum class ArgKind { None, Bool, Int, Float, String, Object };
using OpArg = std::variant<std::monostate, bool, int, float, std::string, Handle<GameObject>>;
const char* argKindName(ArgKind k);

/// An operation that buttons (and the script's press command) can call by name.
struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OpArg&)> call;
};

template <class A>
constexpr ArgKind argKindOf() {
    using B = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<B, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<B, int> || std::is_enum_v<B>) return ArgKind::Int;
    else if constexpr (std::is_same_v<B, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<B, std::string>) return ArgKind::String;
    else if constexpr (std::is_same_v<B, GameObject*>) return ArgKind::Object;
    else static_assert(sizeof(B) == 0, "operations take no argument, or one bool, int, float, string or object");
}

template <class A>
decltype(auto) argAs(const OpArg& a) {
    using B = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<B, GameObject*>) return std::get<Handle<GameObject>>(a).get();
    else if constexpr (std::is_enum_v<B>) return static_cast<B>(std::get<int>(a));
    else return std::get<B>(a);
}

/// Declares the designer settings (and, for components, the operations) of a class, in one static
/// function next to it: `static void reflect(Reflector<T>& r) { r.field("speed", &T::speed); }`.
template <class T>
class Reflector {
public:
    Reflector(std::vector<FieldInfo>& fields, std::vector<OpInfo>* ops) : fields_(fields), ops_(ops) {}

    template <class M>
    Reflector& field(const char* name, M T::*member) {
        fields_.push_back({name, [member](void* obj, const Json& j, const LoadContext& c) {
                               FieldCodec<M>::read(j, static_cast<T*>(obj)->*member, c);
                           }});
        return *this;
    }
    /// The last field must be given (and not null) in every file.
    Reflector& required() {
        fields_.back().required = true;
        return *this;
    }
    template <class... A>
    Reflector& op(const char* name, void (T::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "operations take at most one argument");
        OpInfo info;
        info.name = name;
        if constexpr (sizeof...(A) == 0) {
            info.call = [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); };
        } else {
            using A0 = std::tuple_element_t<0, std::tuple<A...>>;
            info.arg = argKindOf<A0>();
            info.call = [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(argAs<A0>(a)); };
        }
        ops_->push_back(std::move(info));
        return *this;
    }

private:
    std::vector<FieldInfo>& fields_;
    std::vector<OpInfo>* ops_;
};

/// Reads a JSON object into a record by its fields; unknown keys are errors.
void readFields(const std::vector<FieldInfo>& fields, void* obj, const Json& j, const LoadContext& c,
                const char* skipKey = nullptr);

template <class T>
concept ReflectedRecord = !std::is_base_of_v<Component, T> && requires(Reflector<T>& r) { T::reflect(r); };

template <class T>
const std::vector<FieldInfo>& recordFields() {
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> f;
        Reflector<T> r(f, nullptr);
        T::reflect(r);
        return f;
    }();
    return fields;
}

template <ReflectedRecord T>
struct FieldCodec<T, void> {
    static void read(const Json& j, T& v, const LoadContext& c) {
        if (!j.is_object()) failExpected(c, "an object", j);
        readFields(recordFields<T>(), &v, j, c);
    }
};

/// One registered component class.
struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    const FieldInfo* findField(std::string_view n) const;
    std::vector<const OpInfo*> findOps(std::string_view n) const;
};

/// Every component class that scene files may name.
class ComponentRegistry {
public:
    static ComponentRegistry& get();
    template <class T>
    void add() {
        auto info = std::make_unique<TypeInfo>();
        info->name = T::kTypeName;
        info->create = [] { return std::make_unique<T>(); };
        Reflector<T> r(info->fields, &info->ops);
        T::reflect(r);
        insert(std::move(info));
    }
    const TypeInfo* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    void insert(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

/// A button's call: an operation of a component in the scene, with its one argument.
struct OpBinding {
    Handle<Component> target;
    const OpInfo* op = nullptr;
    OpArg arg;
    /// Calls it; does nothing when the target is gone.
    void invoke() const;
    /// "Name" or "Name(arg)", as the script's press command writes it.
    std::string describe() const;
    std::string opName() const { return op ? op->name : std::string(); }
    std::string argText() const;
};

template <>
struct FieldCodec<OpBinding> {
    static void read(const Json& j, OpBinding& v, const LoadContext& c);
};

}  // namespace engine
