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

void Materials::clear() { all().clear(); }

}  // namespace engine
