// The game in a browser: the same session as the desktop's, with the browser's frame callback running the
// frames. The save store's folder is the browser's persistent storage, loaded before the game starts.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "app/session.hpp"
#include "app/web/web_page.hpp"
#include "engine/core/application.hpp"
#include "engine/core/log.hpp"
#include "engine/data/browser_storage.hpp"

namespace {

app::Options gOptions;
std::unique_ptr<app::Session> gSession;
double gLastMs = 0.0;
bool gStopped = false;

void stop(const std::string& why) {
    gStopped = true;
    emscripten_cancel_main_loop();
    if (gSession) gSession->shutdown();
    app::web::showEnd(why);
}

void frame() {
    if (gStopped) return;
    const double now = emscripten_get_now();
    const double dt = gLastMs > 0.0 ? (now - gLastMs) / 1000.0 : app::Session::kFixedFrameStep;
    gLastMs = now;
    try {
        // A stall (a hidden tab, a slow write to storage) moves the game on by a tenth of a second at most.
        gSession->frame(std::clamp(dt, 0.0, 0.1));
    } catch (const std::exception& e) {
        std::cerr << "delvecraft: " << e.what() << std::endl;
        stop(e.what());
        return;
    }
    if (engine::Application::quitRequested()) stop("");
}

void startGame(bool) {
    try {
        gSession = std::make_unique<app::Session>(gOptions);
        engine::Log::setEcho(true);  // the log shows in the browser's console
        app::web::installPageHooks(*gSession, frame);
        gSession->start();
    } catch (const std::exception& e) {
        std::cerr << "delvecraft: " << e.what() << std::endl;
        app::web::showEnd(e.what());
        return;
    }
    // Frames come with the display's refresh (the browser's animation frames).
    emscripten_set_main_loop(frame, 0, false);
    app::web::showStarted();
}

}  // namespace

// The page passes its address's settings as arguments: --scene N, --platform android|ios|desktop.
int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--scene") {
            try {
                gOptions.scene = std::stoi(value);
            } catch (const std::exception&) {
                std::cerr << "delvecraft: scene needs a build index, got '" << value << "'" << std::endl;
            }
        } else if (name == "--platform") {
            if (value == "android")
                engine::Application::setPlatform(engine::Platform::Android);
            else if (value == "ios")
                engine::Application::setPlatform(engine::Platform::IPhone);
            else
                engine::Application::setPlatform(engine::Platform::Desktop);
        }
    }
    gOptions.dataDir = "/data";
    gOptions.assetsDir = "/assets";
    // WebGL 2 is OpenGL ES 3.0; the window starts at the size the page gives the canvas.
    gOptions.display.api = engine::GraphicsApi::ES;
    double w = 0, h = 0;
    if (emscripten_get_element_css_size("#canvas", &w, &h) == EMSCRIPTEN_RESULT_SUCCESS && w >= 64 && h >= 64)
        gOptions.display.size = {static_cast<int>(w), static_cast<int>(h)};
    engine::BrowserStorage::open(gOptions.dataDir.string(), startGame);
    return 0;
}
