// Scene files as the loader reads them: any bytes either build a scene or are refused with a SceneError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/data/scene_files.hpp"
#include "engine/register_components.hpp"
#include "game/register_components.hpp"

namespace {
engine::SceneFiles* files = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::registerComponents();
    game::registerComponents();
    // The real prefabs and meshes, so that copies of them are built too.
    files = new engine::SceneFiles(DELVECRAFT_FUZZ_ASSETS);
    engine::SceneFiles::use(files);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const engine::Json doc = engine::SceneFiles::parseJson(text, "scenes/fuzz.json");
        engine::Scene scene("fuzz", 0);
        files->buildJson(scene, doc, "scenes/fuzz.json");
    } catch (const engine::SceneError&) {
    }
    engine::Log::clear();
    return 0;
}
