#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_maps.hpp"

namespace engine {

/// How one alphamap layer of a terrain looks: a repeating texture made in code, tinted. The renderer draws
/// the texture's mean colour times the tint, with the texture's light and shade over it (TerrainDetail).
struct TerrainLayer {
    /// a texture name ("ground", "dirt", "gravel", "grass", "rock", "road"); empty for the plain colour
    std::string texture;
    Color color = Color::white();
    /// metres of ground one repeat of the texture covers
    float tileSize = 8.0f;

    static void reflect(Reflector<TerrainLayer>& r) {
        r.field("texture", &TerrainLayer::texture)
            .field("color", &TerrainLayer::color)
            .field("tileSize", &TerrainLayer::tileSize);
    }
};

/// The ground of a scene. Its object's position is the terrain's corner (sample 0, 0); the heights come
/// from a heightmap file the level tools made, or else from the designer's settings: a flat height plus,
/// if wanted, rolling hills from a seeded noise. An alphamap file, when given, sets the layers' weights.
/// A TerrainCollider on the same object gets the data, so the ground collides.
class Terrain : public Component {
    DELVECRAFT_COMPONENT(Terrain)
public:
    /// metres: width along x, height range along y, length along z
    glm::vec3 size{500.0f, 40.0f, 500.0f};
    /// samples per side; 2^n + 1 keeps cells square with power-of-two maps
    int heightmapResolution = 513;
    int alphamapResolution = 512;
    int alphamapLayers = 2;
    /// 0..1 of size.y
    float flatHeight = 0.25f;
    /// 0..1 of size.y: how far the hills rise above and sink below the flat height
    float noiseAmplitude = 0.0f;
    /// metres across one hill
    float noiseScale = 60.0f;
    int seed = 1;
    /// How each alphamap layer is drawn, in layer order (the first four are drawn); a layer without an
    /// entry is drawn in a plain earth colour.
    std::vector<TerrainLayer> layers;
    /// Heights made by the level tools (assets/terrain/NAME.heights); its resolution wins over the
    /// settings above.
    TerrainHeightsFile heightmap;
    /// Layer weights made by the level tools (assets/terrain/NAME.alpha); its size and layer count win.
    TerrainAlphaFile alphamap;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Made before the first frame; shared with the collider and with whatever edits the ground.
    const std::shared_ptr<TerrainData>& terrainData() const { return data_; }
    /// Replaces the data (its collider follows).
    void setTerrainData(std::shared_ptr<TerrainData> d);
    /// World height of the ground at a world point's x and z (clamped to the terrain), in metres.
    float sampleHeight(const glm::vec3& world) const;
    /// The terrain the scene uses: the one enabled last, or nullptr.
    static Terrain* activeTerrain() { return active_.get(); }

    /// Normalised height of the generator at a sample (the designer settings above).
    static float generatedHeight(int x, int z, int resolution, const glm::vec3& size, float flat, float amplitude,
                                 float scale, int seed);

    static void reflect(Reflector<Terrain>& r) {
        r.field("size", &Terrain::size)
            .field("heightmapResolution", &Terrain::heightmapResolution)
            .field("alphamapResolution", &Terrain::alphamapResolution)
            .field("alphamapLayers", &Terrain::alphamapLayers)
            .field("flatHeight", &Terrain::flatHeight)
            .field("noiseAmplitude", &Terrain::noiseAmplitude)
            .field("noiseScale", &Terrain::noiseScale)
            .field("seed", &Terrain::seed)
            .field("layers", &Terrain::layers)
            .field("heightmap", &Terrain::heightmap)
            .field("alphamap", &Terrain::alphamap);
    }

private:
    void build();
    void handToCollider();
    std::shared_ptr<TerrainData> data_;
    static inline Handle<Terrain> active_;
};

}  // namespace engine
