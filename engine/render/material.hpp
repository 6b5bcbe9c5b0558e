#pragma once
#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/color.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// How a surface looks. Shared: every renderer that names the same material sees its changes
/// (moving the texture offset makes all water flow together).
struct Material {
    std::string name;
    Color color = Color::white();
    /// Name of a texture made in code ("tracks", "water", "road", "rock"); empty for a plain colour.
    std::string texture;
    glm::vec2 mainTextureOffset{0.0f};
    glm::vec2 mainTextureScale{1.0f};
};

/// The run's materials by name, made on first use.
class Materials {
public:
    static std::shared_ptr<Material> get(const std::string& name);
    static void clear();

private:
    static std::map<std::string, std::shared_ptr<Material>>& all();
};

/// In scene files a material is named: "water".
template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static void read(const Json& j, std::shared_ptr<Material>& v, const LoadContext& c) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) failExpected(c, "a material name", j);
        v = Materials::get(j.get<std::string>());
    }
};

}  // namespace engine
