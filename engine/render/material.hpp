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
    /// Added to the texture coordinates after scaling, in texture repeats; game code moves it (flowing
    /// water, turning tracks).
    glm::vec2 mainTextureOffset{0.0f};
    /// Texture repeats across the mesh's texture coordinates.
    glm::vec2 mainTextureScale{1.0f};
    /// Drawn at its colour, without the light's shading (markers, glowing parts).
    bool unlit = false;

    static void reflect(Reflector<Material>& r) {
        r.field("color", &Material::color)
            .field("texture", &Material::texture)
            .field("mainTextureOffset", &Material::mainTextureOffset)
            .field("mainTextureScale", &Material::mainTextureScale)
            .field("unlit", &Material::unlit);
    }
};

/// The run's materials by name, made on first use.
class Materials {
public:
    static std::shared_ptr<Material> get(const std::string& name);
    static void clear();

private:
    static std::map<std::string, std::shared_ptr<Material>>& all();
};

/// In scene files a material is named: "water" (made white on first use), or named and set up in place:
/// {"name": "water", "color": "#2a6f8fd0", "texture": "water", "mainTextureScale": [8, 8]}. Setting one up
/// changes the shared material, so one place in a scene's layout should define each.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static void read(const Json& j, std::shared_ptr<Material>& v, const LoadContext& c);
};

}  // namespace engine
