#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace testing_support {

/// A picture read back from a PNG file: RGB, top row first, as the file holds it.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    /// Column x from the left, row y from the top.
    const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

std::optional<Picture> readPng(const std::filesystem::path& file);

}  // namespace testing_support
