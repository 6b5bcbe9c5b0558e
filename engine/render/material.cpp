/*
 * Hands out one shared material per name from a map filled on first request, and reads a scene
 * file's material as null, a name, or an object whose settings change the shared entry.
 */
#include "engine/render/material.hpp"

namespace engine {

std::map<std::string, std::shared_ptr<Material>>& Materials::all() {
    static std::map<std::string, std::shared_ptr<Material>> m;
    return m;
}

std::shared_ptr<Material> Materials::get(const std::string& name) {
    auto& m = all();
    auto it = m.find(name);
    if (it != m.end()) return it->second;
    auto mat = std::make_shared<Material>();
    mat->name = name;
    m[name] = mat;
    return mat;
}

// Holders keep the materials they have; a later get() of the same name makes a new, separate one.
void Materials::clear() { all().clear(); }

}  // namespace engine

namespace engine {

void FieldCodec<std::shared_ptr<Material>>::read(const Json& j, std::shared_ptr<Material>& v,
                                                  const LoadContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (j.is_string()) {
        v = Materials::get(j.get<std::string>());
        return;
    }
    if (!j.is_object()) failExpected(c, "a material name or {\"name\": ..., settings}", j);
    auto name = j.find("name");
    if (name == j.end() || !name->is_string() || name->get<std::string>().empty())
        c.fail("a material set up in place needs a \"name\"");
    // A new name enters the map here, before its settings are read, and stays there if they fail.
    v = Materials::get(name->get<std::string>());
    // Read into a copy, so a bad setting leaves the shared material as it was.
    Material settings = *v;
    readFields(recordFields<Material>(), &settings, j, c, "name");
    *v = settings;
}

}  // namespace engine
