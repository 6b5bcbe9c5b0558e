// Input scripts as testers and replays write them, run by a headless game: any text either runs or stops
// with "script line N: ...", never a crash. Runs of frames are cut to a few frames so that each input
// stays quick; scenes, buttons, events and the store are the real ones.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/session.hpp"
#include "engine/core/application.hpp"
#include "engine/core/log.hpp"
#include "engine/data/scene_error.hpp"

namespace fs = std::filesystem;

namespace {
app::Session* session = nullptr;
fs::path dataDir;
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
    // The same commands with their arguments checked as usual, then at most a few frames run.
    session->script().add("frames", "frames N", [](const Args& a) {
        app::ScriptRunner::expectArgs(a, 1, "frames N");
        const int n = app::ScriptRunner::toInt(a[0]);
        if (n < 0) throw app::ScriptError("frames N needs N >= 0");
        for (int i = 0; i < std::min(n, 3) && !app::Session::stopping(); ++i) session->frame();
    });
    session->script().add("wait", "wait SECONDS", [](const Args& a) {
        app::ScriptRunner::expectArgs(a, 1, "wait SECONDS");
        app::ScriptRunner::toNumber(a[0], 0, 86400, "wait SECONDS");
        session->frame();
    });
    // The autopilot plays for a moment only, after its arguments are checked as usual.
    session->script().add("autoplay", "autoplay [SECONDS] [until active PATH]",
                          [play = session->script().handler("autoplay")](const Args& a) {
                              Args cut = a;
                              if (cut.empty() || cut[0] == "until") {
                                  cut.insert(cut.begin(), "0.05");
                              } else {
                                  const double s = app::ScriptRunner::toNumber(cut[0]);
                                  if (s > 0.0 && s <= 86400.0) cut[0] = "0.05";
                              }
                              play(cut);
                          });
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
