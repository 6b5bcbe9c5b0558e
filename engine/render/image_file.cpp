#include "engine/render/image_file.hpp"

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {

bool writePng(const std::filesystem::path& file, const RgbaImage& img, std::string& error) {
    if (img.width <= 0 || img.height <= 0) {
        error = "there is no picture to write";
        return false;
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(img.width) * img.height * 3);
    for (size_t i = 0, n = static_cast<size_t>(img.width) * img.height; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            rgb[i * 3 + k] = img.pixels[i * 4 + k];
    // The fastest compression: a screenshot is written once and read by tests and people, and the
    // default level spends far longer squeezing a few per cent out of it.
    stbi_write_png_compression_level = 1;
    if (!stbi_write_png(file.c_str(), img.width, img.height, 3, rgb.data(), img.width * 3)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace engine
