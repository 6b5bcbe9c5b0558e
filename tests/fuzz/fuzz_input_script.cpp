// Input scripts as testers and replays write them, run by a headless game: any text either runs or stops
// with "script line N: ...", never a crash. Every command is the real one, arguments checked as usual; to
// keep each input quick, an input runs a few frames at most (then every run of frames, wait and autoplay
// ends as a quit ends it), an input builds one scene at most (`scene N` for the scene that is on, or a
// second one, does nothing), and each scene file is read and parsed once for the whole run. Scenes, buttons,
// events and the store are the real ones.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "app/session.hpp"
#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/scene_error.hpp"
#include "engine/data/scene_files.hpp"

namespace fs = std::filesystem;

namespace {
app::Session* session = nullptr;
fs::path dataDir;
/// frames an input runs at most
constexpr int kFramesPerInput = 3;
int framesThisInput = 0;
bool builtThisInput = false;
/// each scene file's text, parsed: the files do not change while the fuzzer runs
std::map<int, engine::Json> parsed;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dataDir = fs::temp_directory_path() / ("delvecraft-fuzz-script-" + std::to_string(getpid()));
    fs::remove_all(dataDir);
    app::Options opts;
    opts.headless = true;
    opts.dataDir = dataDir;
    opts.assetsDir = DELVECRAFT_FUZZ_ASSETS;
    session = new app::Session(opts);
    session->start();
    using Args = app::ScriptRunner::Args;
    // Past the frames an input may run, the loops of frames stop as they do on a quit.
    session->setBeforeFrame([] {
        if (++framesThisInput > kFramesPerInput) engine::Application::quit();
    });
    session->engine().setSceneBuilder(
        [](engine::Scene& scene, int index) {
            engine::SceneFiles& files = *engine::SceneFiles::current();
            const std::filesystem::path file = files.scenePath(index);
            auto it = parsed.find(index);
            if (it == parsed.end()) it = parsed.emplace(index, engine::SceneFiles::readJson(file, file.string())).first;
            scene.setName(files.sceneName(index));
            files.buildJson(scene, it->second, file.string());
        },
        engine::SceneFiles::current()->sceneCount());
    session->script().add("scene", "scene N", [load = session->script().handler("scene")](const Args& a) {
        const bool on = a.size() == 1 && app::ScriptRunner::isPlainNumber(a[0], true) &&
                        engine::Engine::get().activeScene().buildIndex() == app::ScriptRunner::toInt(a[0]);
        if (on || builtThisInput) return;
        load(a);
        builtThisInput = true;
    }, app::ScriptRunner::Recorded::AsWritten);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    framesThisInput = 0;
    builtThisInput = false;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream err;
    try {
        session->script().run(in, err);
    } catch (const engine::SceneError&) {
        // A scene that cannot be built ends the program with status 2; here the next input goes on.
    }
    // The next input starts from a running game: a quit (the back button, a quit command) is undone.
    engine::Application::clearQuitRequest();
    engine::Log::clear();
    return 0;
}
