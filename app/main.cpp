/*
 * Turns the command line into app::Options, runs one Session as a screenshot, a script or an
 * open-ended game, and maps the way it ended to an exit status. Options are read first and their
 * combinations judged afterwards; then main settles the data folder, checks the recording's file
 * against that folder, and only then builds the session. That order matters, since the recording
 * check needs the final folder. This header also has to stay above the test of __GLIBC__, because
 * the C library's own headers define that macro.
 */
#include <stdlib.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/commands.hpp"
#include "app/recorder.hpp"
#include "app/session.hpp"
#include "app/signals.hpp"
#include "engine/data/scene_error.hpp"
#include "engine/platform/window.hpp"

namespace {
// Goes to standard output with status 0 for --help, and to standard error after the message when
// the options are wrong.
const char* kUsage =
    "usage: delvecraft [--headless] [--data-dir DIR] [--scene N] [--script FILE|-] [--assets DIR] [--log-stderr]\n"
    "                  [--screenshot FILE [--frames N]] [--size WxH] [--fullscreen] [--gles]\n"
    "                  [--record FILE] [--demo [--frames N]]\n"
    "  --headless       run without a window or sound device\n"
    "  --data-dir DIR   user data folder (save store, log); default $XDG_DATA_HOME/delvecraft\n"
    "  --scene N        start at build index N instead of 0\n"
    "  --script FILE    run an input script (- reads standard input), then quit\n"
    "  --assets DIR     folder with scenes/ and prefabs/\n"
    "  --log-stderr     copy the log to standard error\n"
    "  --screenshot FILE  draw N frames (default 30) in a hidden window, write the last as a PNG, quit\n"
    "  --size WxH       window size (default 1280x720)\n"
    "  --fullscreen     start in full screen (F11 toggles)\n"
    "  --gles           draw with OpenGL ES 3.0 instead of desktop OpenGL 3.3\n"
    "  --record FILE    write every input of the session to FILE, an input script that replays it headless\n"
    "  --demo           the autopilot plays the career in the window (with --frames N, for N frames), in a\n"
    "                   data folder of its own unless --data-dir is given\n";

// Accepts the text only if all of it is a number: for "30x" stoi reads 2 characters of 3, so the
// result is false. Empty and out-of-range text makes stoi throw, which is false too. After
// trailing rubbish, out has already been changed, so callers must give up on false.
bool parseInt(const char* v, int& out) {
    try {
        size_t used = 0;
        out = std::stoi(v, &used);
        return used == std::strlen(v);
    } catch (const std::exception&) {
        return false;
    }
}

// Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because "720x2"
// is no whole number. out is written only on success.
bool parseSize(const std::string& v, glm::ivec2& out) {
    const size_t x = v.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!parseInt(v.substr(0, x).c_str(), w) || !parseInt(v.substr(x + 1).c_str(), h)) return false;
    // Both ends are allowed: 64 and 8192 pass, 63 and 8193 do not.
    if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
    out = {w, h};
    return true;
}

// On false, error says why and o may be half filled, so it must not be used. An option given twice
// keeps its last value. --help does not return from here: it ends the process.
bool parse(int argc, char** argv, app::Options& o, std::string& error) {
    bool framesGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference: taking a value moves the index on, so the loop's own step then
        // lands on the next option. The value may begin with a dash, which "--script -" needs.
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
            // An empty dataDir means "not given" to main, which would then pick the default or the
            // demo's temporary folder; an empty name is therefore refused here.
            if (!*v) {
                error = "--data-dir needs a folder, got an empty name";
                return false;
            }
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
                // Thrown to land in the handler just below, so "3x" gets the same message as text
                // that is no number at all.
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
        } else if (a == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v) return false;
            o.screenshot = v;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v) return false;
            if (!parseInt(v, o.screenshotFrames) || o.screenshotFrames < 1) {
                error = std::string("--frames needs a number of frames of at least 1, got '") + v + "'";
                return false;
            }
            // Needed beside the number, because screenshotFrames has a default and cannot show by
            // itself whether the option was given.
            framesGiven = true;
        } else if (a == "--size") {
            const char* v = value("--size");
            if (!v) return false;
            if (!parseSize(v, o.display.size)) {
                error = std::string("--size needs WIDTHxHEIGHT in pixels (64 to 8192), got '") + v + "'";
                return false;
            }
        } else if (a == "--fullscreen") {
            o.display.fullscreen = true;
        } else if (a == "--record") {
            const char* v = value("--record");
            if (!v) return false;
            o.record = v;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--gles") {
            o.display.api = engine::GraphicsApi::ES;
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // These checks wait until all the arguments are read, so the order of the options makes no
    // difference.
    if (framesGiven && o.screenshot.empty() && !o.demo) {
        error = "--frames goes with --screenshot or --demo";
        return false;
    }
    if (o.demo) {
        if (!o.screenshot.empty()) {
            error = "--demo and --screenshot do not go together";
            return false;
        }
        // --frames is parsed into the screenshot's field for both uses; without it demoFrames
        // keeps its own default.
        if (framesGiven) o.demoFrames = o.screenshotFrames;
    }
    if (!o.record.empty() && !o.screenshot.empty()) {
        error = "--record and --screenshot do not go together (a screenshot has no player)";
        return false;
    }
    if (!o.screenshot.empty()) {
        if (o.headless) {
            error = "--screenshot draws in a window; it cannot run --headless";
            return false;
        }
        if (!o.script.empty()) {
            error = "--screenshot and --script do not go together (a script can take screenshots itself)";
            return false;
        }
        // Drawn off screen, by the fixed step, as fast as the machine draws, in silence.
        o.display.hidden = true;
        o.display.vsync = false;
        o.display.sound = false;
    }
    return true;
}
}  // namespace

// Returns 2 for bad options, a refused recording or a bad scene file, 1 for a missing window and
// other failures, 128 plus the signal's number after a stop signal, and otherwise what the script
// or screenshot reported, or 0.
int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Each thread that allocates (the loading done ahead, the renderer's build, the software driver's
    // rasterisers) would get a heap of its own, and what it frees stays with the process: two heaps keep
    // the resident memory near what is in use (about 5 MiB less at a level's peak, frames no slower).
    mallopt(M_ARENA_MAX, 2);
#endif
    app::Options opts;
    std::string error;
    if (!parse(argc, argv, opts, error)) {
        std::cerr << "delvecraft: " << error << "\n" << kUsage;
        return 2;
    }
    opts.assetsDir = app::findAssetsDir(opts.assetsDir, argv[0]);
    // The demo plays the career from its start: in a folder of its own, so the player's progress stays.
    std::filesystem::path demoData;
    if (opts.demo && opts.dataDir.empty()) {
        // mkdtemp replaces the X characters in place, so it needs a writable string, and
        // afterwards tmpl holds the real folder's path.
        std::string tmpl = (std::filesystem::temp_directory_path() / "delvecraft-demo-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) {
            std::cerr << "delvecraft: cannot make a data folder for the demo in " << tmpl << std::endl;
            return 1;
        }
        // demoData is set nowhere else: a folder the user named with --data-dir leaves it empty
        // and so is never removed.
        demoData = opts.dataDir = tmpl;
    }
    // Declared outside the try block, so it is destroyed after the Session inside it, whether that
    // ends normally or by an exception caught below. The early return for a refused recording
    // removes the folder as well.
    struct RemoveDemoData {
        const std::filesystem::path& dir;
        ~RemoveDemoData() {
            // The overload with an error code keeps a failed removal from throwing out of a
            // destructor.
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } removeDemoData{demoData};
    // Checked before anything runs: a recording must not replace a file, least of all the store's.
    if (!opts.record.empty()) {
        // Compared with the folder the session will use: the one given, the demo's temporary one
        // set above, or the default.
        const std::string why = app::refuseRecording(
            opts.record, opts.dataDir.empty() ? app::defaultDataDir() : opts.dataDir, opts.script);
        if (!why.empty()) {
            std::cerr << "delvecraft: --record " << why << std::endl;
            return 2;
        }
    }
    app::installStopSignals();
    try {
        app::Session session(opts);
        // The demo has no branch of its own below: it is hooked in before each frame and plays
        // under whichever loop runs.
        if (opts.demo) app::startDemo(session);
        int status = 0;
        if (!opts.screenshot.empty()) status = session.screenshot(opts.screenshot, opts.screenshotFrames);
        else if (!opts.script.empty()) status = session.runScript();
        else session.runUntilQuit();
        // Kept inside the try block so that anything it throws still becomes a message and an exit
        // status.
        session.shutdown();
        // Stopped by SIGINT or SIGTERM: the game is shut down and its store closed; say so as shells do.
        if (const int sig = app::stopSignal()) return 128 + sig;
        // Not reached after a stop signal: SIGINT is 2 and ends with 130, SIGTERM is 15 and ends
        // with 143.
        return status;
    } catch (const engine::WindowError& e) {
        std::cerr << "delvecraft: " << e.what() << "\n  run headless instead: delvecraft --headless [--script FILE]"
                  << std::endl;
        return 1;
    } catch (const app::RecordingRefused& e) {
        // Reached when the file appeared after the check above but before the recorder created it;
        // the status is the same as for that check.
        std::cerr << "delvecraft: --record " << e.what() << std::endl;
        return 2;
    } catch (const engine::SceneError& e) {
        std::cerr << "delvecraft: bad scene file: " << e.what() << std::endl;
        return 2;
    } catch (const std::exception& e) {
        // Must stay the last handler: they are tried in order, and this one would take the more
        // special errors derived from std::exception.
        std::cerr << "delvecraft: " << e.what() << std::endl;
        return 1;
    }
}
