#pragma once
#include <filesystem>
#include <string>

#include "engine/render/procedural_textures.hpp"

namespace engine {

/// Writes a picture (top row first) as an opaque RGB PNG file. Returns false with `error` set when the
/// file cannot be written.
bool writePng(const std::filesystem::path& file, const RgbaImage& topRowFirst, std::string& error);

}  // namespace engine
