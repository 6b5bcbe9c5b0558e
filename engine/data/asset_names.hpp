#pragma once
#include <string_view>

namespace engine {

/// Whether a name that a file gives for another asset (a prefab, a scene in the build list) stays inside
/// its folder: one or more plain parts separated by '/', none of them empty, "." or "..", no leading '/',
/// no backslash and no control characters.
inline bool isAssetName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '/') return false;
    size_t partStart = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            const std::string_view part = name.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..") return false;
            partStart = i + 1;
            continue;
        }
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    }
    return true;
}

}  // namespace engine
