/*
 * Pumps SDL's event queue and turns each event into calls on the input router, the window, the
 * canvas and the engine's focus state. handOver() drains the queue through handle(), reads the
 * accelerometer, and flushes the axes last, so a frame's many stick events end in one write per
 * changed axis. The post functions build SDL events and push them onto the same queue, so posted
 * input takes the same path as real devices and takes effect when the queue is next drained. Impl
 * owns the opened pads and sensor and the mapping from fingers to pointer ids.
 */
#include "engine/platform/platform_system.hpp"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <optional>

#include "engine/core/application.hpp"
#include "engine/core/input_tap.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {
namespace {

// Keys without an entry give nullopt and handle() drops them. A key added here needs its
// counterpart in scancodeOf(), or postKey() can't produce it.
std::optional<KeyCode> keyOf(SDL_Scancode s) {
    // By position on the keyboard, so WASD and IJKL stay clusters on every layout.
    switch (s) {
        case SDL_SCANCODE_Q:
            return KeyCode::Q;
        case SDL_SCANCODE_E:
            return KeyCode::E;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;  // a phone's back button
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_W:
            return KeyCode::W;
        case SDL_SCANCODE_A:
            return KeyCode::A;
        case SDL_SCANCODE_S:
            return KeyCode::S;
        case SDL_SCANCODE_D:
            return KeyCode::D;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_I:
            return KeyCode::I;
        case SDL_SCANCODE_J:
            return KeyCode::J;
        case SDL_SCANCODE_K:
            return KeyCode::K;
        case SDL_SCANCODE_L:
            return KeyCode::L;
        case SDL_SCANCODE_F11:
            return KeyCode::F11;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        default:
            return std::nullopt;
    }
}

// Buttons become the same key codes the keyboard gives, so game code that reads keys works with a
// pad unchanged.
std::optional<KeyCode> padKeyOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::Space;  // brake
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::Escape;
        case SDL_CONTROLLER_BUTTON_BACK:
            return KeyCode::Escape;
        case SDL_CONTROLLER_BUTTON_X:
            return KeyCode::Q;
        case SDL_CONTROLLER_BUTTON_Y:
            return KeyCode::E;
        case SDL_CONTROLLER_BUTTON_START:
            return KeyCode::Return;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::UpArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::DownArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::LeftArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::RightArrow;
        default:
            return std::nullopt;
    }
}

std::optional<PadAxis> padAxisOf(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return PadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return PadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return PadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return PadAxis::RightTrigger;
        default:
            return std::nullopt;
    }
}

// The way back from keyOf(), used for posted keys. Escape has two scancodes there and returns as
// the keyboard one. There is no default case, so a compiler that checks enum switches can point
// out a missing key.
SDL_Scancode scancodeOf(KeyCode k) {
    switch (k) {
        case KeyCode::Q: return SDL_SCANCODE_Q;
        case KeyCode::E: return SDL_SCANCODE_E;
        case KeyCode::Escape: return SDL_SCANCODE_ESCAPE;
        case KeyCode::Space: return SDL_SCANCODE_SPACE;
        case KeyCode::W: return SDL_SCANCODE_W;
        case KeyCode::A: return SDL_SCANCODE_A;
        case KeyCode::S: return SDL_SCANCODE_S;
        case KeyCode::D: return SDL_SCANCODE_D;
        case KeyCode::UpArrow: return SDL_SCANCODE_UP;
        case KeyCode::DownArrow: return SDL_SCANCODE_DOWN;
        case KeyCode::LeftArrow: return SDL_SCANCODE_LEFT;
        case KeyCode::RightArrow: return SDL_SCANCODE_RIGHT;
        case KeyCode::I: return SDL_SCANCODE_I;
        case KeyCode::J: return SDL_SCANCODE_J;
        case KeyCode::K: return SDL_SCANCODE_K;
        case KeyCode::L: return SDL_SCANCODE_L;
        case KeyCode::F11: return SDL_SCANCODE_F11;
        case KeyCode::Return: return SDL_SCANCODE_RETURN;
        case KeyCode::Count: break;
    }
    return SDL_SCANCODE_UNKNOWN;
}

// Asks for the first display on each call, so a turn of the device shows in the next accelerometer
// reading. An unknown orientation counts as Portrait, which leaves the device axes as they are.
ScreenOrientation orientation() {
    switch (SDL_GetDisplayOrientation(0)) {
        case SDL_ORIENTATION_LANDSCAPE:
            return ScreenOrientation::Landscape;
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            return ScreenOrientation::LandscapeFlipped;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            return ScreenOrientation::PortraitFlipped;
        default:
            return ScreenOrientation::Portrait;
    }
}

}  // namespace

// Pads are keyed by SDL's instance id, which is also the id that axis, button and removal events
// carry.
struct PlatformSystem::Impl {
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    SDL_Sensor* accelerometer = nullptr;
    /// SDL's finger ids (any 64-bit number) to small pointer ids.
    std::map<SDL_FingerID, int> fingers;
    bool padsUp = false, sensorsUp = false;

    // Gives a finger the same pointer id from press to release. Only a press passes create; a move
    // or release of an unknown finger gets -1 and is ignored by the caller.
    int fingerPointer(SDL_FingerID f, bool create) {
        auto it = fingers.find(f);
        if (it != fingers.end()) return it->second;
        if (!create) return -1;
        // The lowest id no finger on the screen has.
        int id = InputRouter::kFirstFinger;
        // With 1001 and 1002 on the screen, lifting the first frees 1001 and the next finger takes
        // it, while the second keeps 1002.
        while (std::any_of(fingers.begin(), fingers.end(), [id](const auto& kv) { return kv.second == id; }))
            ++id;
        fingers[f] = id;
        return id;
    }
};

PlatformSystem::PlatformSystem(Window& window) : window_(window), impl_(std::make_unique<Impl>()) {
    // Each result is remembered on its own, so without pads or sensors the rest still works and
    // the destructor shuts down only what started.
    impl_->padsUp = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    impl_->sensorsUp = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
    // Pads already plugged in arrive as "device added" events with the first poll.
    if (impl_->sensorsUp)
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                impl_->accelerometer = SDL_SensorOpen(i);
                // A sensor that fails to open doesn't end the search; the loop goes on to the next
                // accelerometer.
                if (impl_->accelerometer) {
                    Log::write(std::string("accelerometer: ") + SDL_SensorGetName(impl_->accelerometer));
                    break;
                }
            }
    Canvas::setDpi(window_.dpi());
    // Sets the canvas size and the router's height before the first event, which pointer positions
    // depend on.
    screenChanged();
}

// Keys are released first because Input is reached through static calls, and a key left held there
// would outlast this object. Pads and sensor are closed before their subsystems quit, since their
// handles are not valid afterwards.
PlatformSystem::~PlatformSystem() {
    router_.releaseAll();
    for (auto& [id, pad] : impl_->pads)
        SDL_GameControllerClose(pad);
    if (impl_->accelerometer) SDL_SensorClose(impl_->accelerometer);
    if (impl_->padsUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (impl_->sensorsUp) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

// Canvas and router must get the same drawable pixel size; if they differed, flipped pointer
// positions would no longer line up with the UI.
void PlatformSystem::screenChanged() {
    const glm::ivec2 px = window_.pixelSize();
    Canvas::setScreenSize(glm::vec2(px));
    router_.setScreenHeight(static_cast<float>(px.y));
}

void PlatformSystem::focus(bool focused) {
    // Leaving the app can be reported twice, by a background event and by a lost window focus; the
    // second report stops here.
    if (focused == focused_) return;
    focused_ = focused;
    // Nothing stays held while the player is away (a pedal held when the window lost focus lets go).
    if (!focused) router_.releaseAll();
    // There may be no engine running, as events can arrive before it starts or after it ends.
    if (Engine* e = Engine::current()) e->setFocus(focused);
}

void PlatformSystem::beginFrame() {
    if (betweenFrames_) return;
    // Has to be a named object: it lives until handOver() returns, whereas an unnamed temporary
    // would be destroyed before the call.
    const InputTap::FromDevices devices;
    handOver();
}

void PlatformSystem::handOver() {
    SDL_Event ev;
    // Handles all waiting events, not one per frame, so input doesn't lag behind when many arrive
    // at once.
    while (SDL_PollEvent(&ev))
        handle(&ev);
    if (impl_->accelerometer) {
        float d[3] = {0, 0, 0};
        // SDL returns 0 on success. After a failed read the last acceleration stays in place,
        // rather than a false zero that would look like free fall.
        if (SDL_SensorGetData(impl_->accelerometer, d, 3) == 0)
            Input::setAcceleration(InputRouter::accelerationInG({d[0], d[1], d[2]}, orientation()));
    }
    // Must follow the event loop: padAxis() and removePad() only change stored values, and this is
    // what passes them to Input.
    router_.flushAxes();
}

// SDL_PushEvent copies the event, so a local variable is enough. The zeroed struct leaves repeat
// at 0, which handle() requires. A key without a scancode becomes SDL_SCANCODE_UNKNOWN and is
// dropped there.
void PlatformSystem::postKey(KeyCode key, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_.nativeHandle()));
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = scancodeOf(key);
    ev.key.keysym.sym = SDL_GetKeyFromScancode(ev.key.keysym.scancode);
    SDL_PushEvent(&ev);
}

// The position is in window coordinates from the top-left, not drawable pixels, because handle()
// scales it like a real click. The zeroed which field keeps it from being taken for a touch.
void PlatformSystem::postMouseButton(glm::ivec2 at, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_.nativeHandle()));
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    ev.button.x = at.x;
    ev.button.y = at.y;
    SDL_PushEvent(&ev);
}

void PlatformSystem::postMouseMotion(glm::ivec2 at, bool leftHeld) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_.nativeHandle()));
    // handle() ignores motion without the left button bit, so a posted move drags only when
    // leftHeld is set.
    ev.motion.state = leftHeld ? SDL_BUTTON_LMASK : 0;
    ev.motion.x = at.x;
    ev.motion.y = at.y;
    SDL_PushEvent(&ev);
}

// Takes SDL's axis names, such as "leftx" or "lefttrigger", and returns false for an unknown one
// without posting. SDL's directions apply: 1 on "lefty" means down and reaches the game as -1 on
// "Vertical".
bool PlatformSystem::postPadAxis(const std::string& axis, float value) {
    const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(axis.c_str());
    if (a == SDL_CONTROLLER_AXIS_INVALID) return false;
    SDL_Event ev{};
    ev.type = SDL_CONTROLLERAXISMOTION;
    // Needs no opened pad behind it, since handle() passes axis and button events on without
    // looking the id up in pads.
    ev.caxis.which = kPostedPad;
    ev.caxis.axis = static_cast<Uint8>(a);
    // Scaled to SDL's raw range, so the dead zone applies again on arrival: 0.5 is sent as 16383
    // and a stick then reads about 0.41, not 0.5.
    ev.caxis.value = static_cast<Sint16>(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
    SDL_PushEvent(&ev);
    return true;
}

// Takes SDL's button names: "a" arrives as the Space key through padKeyOf(). True means the event
// was posted, even if that button has no key assigned.
bool PlatformSystem::postPadButton(const std::string& button, bool down) {
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(button.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) return false;
    SDL_Event ev{};
    ev.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    ev.cbutton.which = kPostedPad;
    ev.cbutton.button = static_cast<Uint8>(b);
    ev.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&ev);
    return true;
}

void PlatformSystem::handle(const void* raw) {
    const SDL_Event& ev = *static_cast<const SDL_Event*>(raw);
    // Mouse positions are in window coordinates; the UI works in drawable pixels.
    auto mouse = [this](int x, int y) {
        // The two sizes differ on high-density screens. With a window 800 wide and 1600 pixels
        // drawn, x = 100 becomes (100 + 0.5) * 2 = 201, the middle of the two pixels it covers.
        // The lower bound of 1 prevents division by zero when the window has no size.
        const glm::vec2 k =
            glm::vec2(window_.pixelSize()) / glm::max(glm::vec2(window_.size()), glm::vec2(1.0f));
        return (glm::vec2(static_cast<float>(x), static_cast<float>(y)) + 0.5f) * k;
    };
    // SDL reports fingers as 0..1 shares of the window, so they need only the pixel size and no
    // density factor.
    auto finger = [this](float nx, float ny) { return glm::vec2(nx, ny) * glm::vec2(window_.pixelSize()); };
    switch (ev.type) {
        case SDL_QUIT:
            Application::quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            focus(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            focus(true);
            break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focus(false);
                    break;
#ifdef __EMSCRIPTEN__
                // A browser's page hidden (another tab, the phone's home screen) is the app going away.
                case SDL_WINDOWEVENT_HIDDEN:
                    focus(false);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    focus(true);
                    break;
#endif
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    screenChanged();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The system's auto-repeat is not a new press; without this check, holding F11 would
            // keep toggling fullscreen.
            if (ev.key.repeat) break;
            const bool down = ev.type == SDL_KEYDOWN;
            if (down && ev.key.keysym.scancode == SDL_SCANCODE_F11) {
                window_.toggleFullscreen();
                // Applied at once, so events later in the same queue already use the new size. F11
                // also goes on to the router below as an ordinary key.
                screenChanged();
            }
            if (auto k = keyOf(ev.key.keysym.scancode)) router_.keyboardKey(*k, down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event under SDL_TOUCH_MOUSEID. Fingers have
            // their own cases below, so letting these through would press twice for one touch.
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                router_.pointerDown(InputRouter::kMousePointer, mouse(ev.button.x, ev.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                router_.pointerUp(InputRouter::kMousePointer, mouse(ev.button.x, ev.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which != SDL_TOUCH_MOUSEID && (ev.motion.state & SDL_BUTTON_LMASK))
                router_.pointerMove(InputRouter::kMousePointer, mouse(ev.motion.x, ev.motion.y));
            break;
        case SDL_FINGERDOWN:
            router_.pointerDown(impl_->fingerPointer(ev.tfinger.fingerId, true),
                                finger(ev.tfinger.x, ev.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            // The id lives only inside this if, and -1 marks a finger whose press was never seen.
            if (int id = impl_->fingerPointer(ev.tfinger.fingerId, false); id >= 0)
                router_.pointerMove(id, finger(ev.tfinger.x, ev.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (int id = impl_->fingerPointer(ev.tfinger.fingerId, false); id >= 0) {
                router_.pointerUp(id, finger(ev.tfinger.x, ev.tfinger.y));
                // Frees the id only after the release has used it. If releaseAll() already let
                // this pointer go, the router ignores the release, but the entry still has to be
                // removed here.
                impl_->fingers.erase(ev.tfinger.fingerId);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
                // In an added event, which is a device index that can shift as pads come and go,
                // so the lasting instance id is read from the opened pad. Removed events carry the
                // instance id itself.
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (impl_->pads.count(id)) {
                    // SDL counts opens of the same pad, so this gives back only the extra one and
                    // the stored handle stays valid.
                    SDL_GameControllerClose(pad);  // already open (announced twice)
                } else {
                    impl_->pads[id] = pad;
                    const char* name = SDL_GameControllerName(pad);
                    Log::write(std::string("game controller connected: ") + (name ? name : "unnamed"));
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = impl_->pads.find(ev.cdevice.which); it != impl_->pads.end()) {
                SDL_GameControllerClose(it->second);
                impl_->pads.erase(it);
                // Clears the pad's held buttons at once and its sticks with the next flushAxes();
                // otherwise a pad unplugged at full throttle would keep driving.
                router_.removePad(ev.cdevice.which);
                Log::write("game controller disconnected");
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (auto a = padAxisOf(ev.caxis.axis)) {
                const bool isTrigger = *a == PadAxis::LeftTrigger || *a == PadAxis::RightTrigger;
                // SDL's stick y grows downwards; the game's "Vertical" grows upwards.
                const bool isY = *a == PadAxis::LeftY || *a == PadAxis::RightY;
                float v =
                    isTrigger ? InputRouter::trigger(ev.caxis.value) : InputRouter::stick(ev.caxis.value);
                // Negated after the dead zone: a stick pushed fully up reads -32768, stick()
                // clamps that to -1, and the game gets 1.
                if (isY) v = -v;
                router_.padAxis(ev.caxis.which, *a, v);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // The event's pad id is the key's source, so two pads holding the same key don't
            // release it for each other.
            if (auto k = padKeyOf(ev.cbutton.button))
                router_.padButton(ev.cbutton.which, *k, ev.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            break;
    }
}

}  // namespace engine
