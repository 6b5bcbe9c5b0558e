#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "app/session.hpp"
#include "engine/data/scene_error.hpp"

namespace {
volatile bool g_interrupted = false;
void onSignal(int) { g_interrupted = true; }

const char* kUsage =
    "usage: delvecraft [--headless] [--data-dir DIR] [--scene N] [--script FILE|-] [--assets DIR] [--log-stderr]\n"
    "  --headless       run without a window or sound device\n"
    "  --data-dir DIR   user data folder (save store, log); default $XDG_DATA_HOME/delvecraft\n"
    "  --scene N        start at build index N instead of 0\n"
    "  --script FILE    run an input script (- reads standard input), then quit\n"
    "  --assets DIR     folder with scenes/ and prefabs/\n"
    "  --log-stderr     copy the log to standard error\n";

bool parse(int argc, char** argv, app::Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir") {
            const char* v = value("--data-dir");
            if (!v) return false;
            o.dataDir = v;
        } else if (a == "--assets") {
            const char* v = value("--assets");
            if (!v) return false;
            o.assetsDir = v;
        } else if (a == "--scene") {
            const char* v = value("--scene");
            if (!v) return false;
            try {
                size_t used = 0;
                o.scene = std::stoi(v, &used);
                if (used != std::strlen(v)) throw std::invalid_argument(v);
            } catch (const std::exception&) {
                error = std::string("--scene needs a build index, got '") + v + "'";
                return false;
            }
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) return false;
            o.script = v;
        } else if (a == "--log-stderr") {
            o.logToStderr = true;
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    app::Options opts;
    std::string error;
    if (!parse(argc, argv, opts, error)) {
        std::cerr << "delvecraft: " << error << "\n" << kUsage;
        return 2;
    }
    if (!opts.headless) {
        std::cout << "delvecraft: the game window is not built yet; run it headless for now:\n"
                     "  delvecraft --headless [--script FILE]   (see README.md)\n";
        return 0;
    }
    opts.assetsDir = app::findAssetsDir(opts.assetsDir, argv[0]);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    try {
        app::Session session(opts);
        session.start();
        int status = 0;
        if (!opts.script.empty()) status = session.runScript();
        else session.runUntilQuit(g_interrupted);
        session.shutdown();
        return status;
    } catch (const engine::SceneError& e) {
        std::cerr << "delvecraft: bad scene file: " << e.what() << std::endl;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "delvecraft: " << e.what() << std::endl;
        return 1;
    }
}
