#include "app/web/web_page.hpp"

#include <emscripten/emscripten.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/session.hpp"
#include "engine/data/browser_storage.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/input_router.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/aids/state_dump.hpp"

namespace app::web {
namespace {
Session* gSession = nullptr;
void (*gRunFrame)() = nullptr;
std::string gReply;

engine::ScreenOrientation orientationOf(int degrees) {
    // The angle the screen's content is turned by, counter-clockwise: 90 has the device's right side up.
    switch (((degrees % 360) + 360) % 360) {
        case 90:
            return engine::ScreenOrientation::Landscape;
        case 180:
            return engine::ScreenOrientation::PortraitFlipped;
        case 270:
            return engine::ScreenOrientation::LandscapeFlipped;
        default:
            return engine::ScreenOrientation::Portrait;
    }
}

/// "Op" or "Op(arg)", as the input scripts write a button's call.
bool calls(const std::vector<engine::OpBinding>& list, const std::string& wanted) {
    const size_t open = wanted.find('(');
    const bool withArg = open != std::string::npos && wanted.back() == ')';
    const std::string op = withArg ? wanted.substr(0, open) : wanted;
    for (const engine::OpBinding& b : list)
        if (b.opName() == op &&
            (!withArg || b.argText() == wanted.substr(open + 1, wanted.size() - open - 2)))
            return true;
    return false;
}

// After SDL's own listener (added when the window opened), so the page's hiding is in its queue already.
// clang-format off
EM_JS(void, listenForHiding, (), {
    document.addEventListener("visibilitychange", function() {
        if (document.visibilityState === "hidden") _delvecraft_page_hidden();
    });
});
// clang-format on

// clang-format off
EM_JS(void, pageStarted, (), {
    if (Module.gameStarted) Module.gameStarted();
});
EM_JS(void, pageEnded, (const char* why), {
    if (Module.gameEnded) Module.gameEnded(UTF8ToString(why));
});
// clang-format on
}  // namespace

void installPageHooks(Session& session, void (*runFrame)()) {
    gSession = &session;
    gRunFrame = runFrame;
    listenForHiding();
}

void showStarted() {
    pageStarted();
}

void showEnd(const std::string& why) {
    pageEnded(why.c_str());
}

}  // namespace app::web

using app::web::gReply;
using app::web::gSession;

extern "C" {

/// The motion sensor's acceleration including gravity (metres per second squared, the device's axes, as the
/// sensor reads the push that holds the device up) and the screen's angle in degrees.
EMSCRIPTEN_KEEPALIVE void delvecraft_device_motion(double x, double y, double z, int screenAngle) {
    const glm::vec3 d{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    engine::Input::setAcceleration(
        engine::InputRouter::accelerationInG(d, app::web::orientationOf(screenAngle)));
}

/// The page was hidden: one frame runs at once so that the game takes in the lost focus (pauses, goes quiet)
/// before the browser stops the frames; not while a write is on its way to storage (the game waits then).
EMSCRIPTEN_KEEPALIVE void delvecraft_page_hidden() {
    if (gSession && app::web::gRunFrame && !engine::BrowserStorage::busy()) app::web::gRunFrame();
}

/// The game's state as the input scripts' `dump` prints it.
EMSCRIPTEN_KEEPALIVE const char* delvecraft_dump() {
    gReply = gSession ? StateDump::take().dump() : "null";
    return gReply.c_str();
}

/// Runs input-script lines (the desktop's commands); returns the exit status (0, or 2 for a bad line, the
/// message on the console).
EMSCRIPTEN_KEEPALIVE int delvecraft_script(const char* text) {
    if (!gSession) return 1;
    std::istringstream in(text ? text : "");
    return gSession->script().run(in, std::cerr);
}

/// Where the topmost active button that calls `op` ("Op" or "Op(arg)"; on press, release or click) is: its
/// centre (x, y) in the drawing's pixels from the top-left, its size (w, h) and the drawing's (width,
/// height), as JSON; null when no such button is shown.
EMSCRIPTEN_KEEPALIVE const char* delvecraft_button(const char* op) {
    gReply = "null";
    const std::string wanted = op ? op : "";
    const auto order = engine::UIEventSystem::drawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* b = (*it)->gameObject().getComponent<engine::Button>();
        if (!b || !b->isActiveAndEnabled() || !b->interactable) continue;
        if (!app::web::calls(b->onPress, wanted) && !app::web::calls(b->onClick, wanted) &&
            !app::web::calls(b->onRelease, wanted))
            continue;
        const engine::Rect r = (*it)->screenRect();
        const glm::vec2 screen = engine::Canvas::screenSize();
        gReply = nlohmann::json{{"x", r.center().x}, {"y", screen.y - r.center().y},
                                {"w", r.width},      {"h", r.height},
                                {"width", screen.x}, {"height", screen.y}}
                     .dump();
        break;
    }
    return gReply.c_str();
}

EMSCRIPTEN_KEEPALIVE double delvecraft_frame_count() {
    return gSession ? gSession->engine().frameCount() : 0;
}
}
