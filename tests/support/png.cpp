/*
 * Reads a PNG file into a Picture through stb_image, whose implementation is compiled here and so
 * must not be defined in another linked source.
 */
#include "tests/support/png.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace testing_support {

std::optional<Picture> readPng(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    // The final 3 forces RGB output, so the copy below uses 3 bytes per pixel whatever channel
    // count the file reports in n.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 3);
    if (!data) return std::nullopt;
    Picture p;
    p.width = w;
    p.height = h;
    p.rgb.assign(data, data + static_cast<size_t>(w) * h * 3);
    stbi_image_free(data);
    return p;
}

}  // namespace testing_support
