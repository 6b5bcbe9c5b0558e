#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/procedural_textures.hpp"
#include "engine/terrain/terrain.hpp"

namespace engine {

/// A terrain's four layers as one picture, so that the ground costs one texture read a pixel however many
/// layers meet there (a software renderer pays for every read over most of the screen). Channel k holds
/// the brightness of layer k's texture about its mean (128 is the mean; the shader doubles it), repeated
/// a whole number of times across one tile of the widest layer; each layer's colour becomes its tint
/// times its texture's mean colour, so that a layer keeps the hue and tone it had drawn on its own.
struct TerrainDetail {
    static constexpr int kLayers = 4;
    static constexpr int kMaxSize = 1024;
    RgbaImage picture;
    /// metres of ground one repeat of the picture covers
    float tileSize = 8.0f;
    /// per layer: the colour to multiply the doubled channel by (linear 0..1)
    std::array<glm::vec3, kLayers> colors{};
    /// per layer: how many times its texture repeats across the picture
    std::array<int, kLayers> repeats{};

    using Textures = std::array<std::shared_ptr<const RgbaImage>, kLayers>;

    /// What the picture is made from, to tell when the layers changed.
    static std::string signature(const std::vector<TerrainLayer>& layers);
    /// The layers' textures (none where a layer has none, or it names no picture), looked up in
    /// ProceduralTextures: on the thread that owns its cache.
    static Textures texturesOf(const std::vector<TerrainLayer>& layers);
    /// Layers past the fourth are left out; a missing layer or texture reads as flat (128) in `fallback`.
    static TerrainDetail make(const std::vector<TerrainLayer>& layers,
                              const std::array<glm::vec3, kLayers>& fallback);
    /// The same from textures looked up already (texturesOf), so that it may run on any thread.
    static TerrainDetail make(const std::vector<TerrainLayer>& layers,
                              const std::array<glm::vec3, kLayers>& fallback, const Textures& textures);
    /// Per layer the colour make() gives it (`colors`), alone: cheap beside the picture.
    static std::array<glm::vec3, kLayers> colorsOf(const std::vector<TerrainLayer>& layers,
                                                   const std::array<glm::vec3, kLayers>& fallback,
                                                   const Textures& textures);
};

}  // namespace engine
