/*
 * Opens an SDL window with an OpenGL 3.3 core or OpenGL ES 3.0 context and keeps both until the
 * window object dies. The constructor connects to the display, tries the allowed APIs in turn,
 * makes the context current and only then sets the swap interval, which applies to the current
 * context. What was obtained (the API, vsync, full screen) is noted in Impl, and the simple
 * queries answer from there, while sizes and display data are asked of SDL at each call. The
 * destructor undoes the steps in reverse and shuts SDL down as a whole.
 */
#include "engine/platform/window.hpp"

#include <SDL.h>

namespace engine {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool es = false;
    // Whether a swap interval was accepted, not whether one was asked for: it stays false when the
    // driver refuses both kinds.
    bool vsync = false;
    bool fullscreen = false;
};

namespace {
// SDL reads these attributes when it creates the window and the context, so they must be set
// before either. The reset matters on the second attempt: without it the forward-compatible flag
// of a failed desktop try would carry over into the ES request.
void setAttributes(bool es) {
    SDL_GL_ResetAttributes();
    if (es) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// Opens the window and a context of one API; on failure leaves nothing open and says why.
bool open(Window::Impl& im, const WindowOptions& o, bool es, std::string& why) {
    setAttributes(es);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    im.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.size.x,
                                 o.size.y, flags);
    if (!im.window) {
        why = SDL_GetError();
        return false;
    }
    // A window can open and still get no context of this version. The window is then destroyed
    // again, so that the next attempt starts from an empty Impl.
    im.context = SDL_GL_CreateContext(im.window);
    if (!im.context) {
        why = SDL_GetError();
        SDL_DestroyWindow(im.window);
        im.window = nullptr;
        return false;
    }
    im.es = es;
    im.fullscreen = o.fullscreen;
    return true;
}
}  // namespace

void Window::connectDisplay() {
    // SDL's own handlers would turn Ctrl-C into a quit event; the program handles its signals itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Touches are routed as touches, not as a second, synthetic mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Once connected this only counts another user of the connection; the window's SDL_Quit ends it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw WindowError(std::string("no display: ") + SDL_GetError());
}

Window::Window(const WindowOptions& o) : impl_(std::make_unique<Impl>()) {
    connectDisplay();
    std::string why;
    bool ok = false;
    // Auto tries desktop first and falls back to ES; Desktop stops after this attempt, and ES
    // skips it and goes straight to the next.
    if (o.api != GraphicsApi::ES) ok = open(*impl_, o, false, why);
    if (!ok && o.api != GraphicsApi::Desktop) {
        std::string whyEs;
        ok = open(*impl_, o, true, whyEs);
        // With ES alone the first reason is empty and the ES one stands by itself; after two
        // failures the message carries both.
        if (!ok) why = why.empty() ? whyEs : why + "; OpenGL ES 3.0: " + whyEs;
    }
    if (!ok) {
        // The destructor does not run when a constructor throws, so the connection made above is
        // given back here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowError("cannot open a window with OpenGL " +
                          std::string(o.api == GraphicsApi::ES        ? "ES 3.0"
                                      : o.api == GraphicsApi::Desktop ? "3.3"
                                                                      : "3.3 or ES 3.0") +
                          ": " + why);
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    // The game reads keys, not typed text (a phone would otherwise show its keyboard).
    SDL_StopTextInput();
    // Adaptive vsync first (a late frame shows at once rather than waiting a whole refresh), then plain.
    if (o.vsync)
        impl_->vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else
        SDL_GL_SetSwapInterval(0);
}

Window::~Window() {
    // The context goes before the window it was created for, and both before the video subsystem.
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// The drawable's size in pixels, which on a high-DPI display can be larger than size(): a 1280x720
// window at scale 2 gives 2560x1440.
glm::ivec2 Window::pixelSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return {w, h};
}

glm::ivec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return {w, h};
}

void Window::present() {
    SDL_GL_SwapWindow(impl_->window);
}
// A context can be current on one thread at a time, so a thread must release it with false before
// another takes it with true.
void Window::setCurrent(bool current) {
    SDL_GL_MakeCurrent(impl_->window, current ? impl_->context : nullptr);
}
bool Window::isGLES() const {
    return impl_->es;
}
bool Window::vsync() const {
    return impl_->vsync;
}
bool Window::isFullscreen() const {
    return impl_->fullscreen;
}
void* Window::nativeHandle() const {
    return impl_->window;
}

// The flag changes only when SDL accepts the switch, so a refused one leaves isFullscreen() as it
// was and the next call tries the same change again.
void Window::toggleFullscreen() {
    const bool want = !impl_->fullscreen;
    if (SDL_SetWindowFullscreen(impl_->window, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        impl_->fullscreen = want;
}

int Window::refreshRate() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

float Window::dpi() const {
    float ddpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    // The first value SDL gives is the diagonal DPI; the horizontal and vertical ones are not
    // asked for.
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f) return ddpi;
    return 160.0f;
}

std::string Window::describe() const {
    const glm::ivec2 px = pixelSize();
    return std::string("window: ") + SDL_GetCurrentVideoDriver() + ", " +
           (impl_->es ? "OpenGL ES" : "OpenGL") + ", " + std::to_string(px.x) + "x" + std::to_string(px.y) +
           (impl_->vsync ? ", vsync" : ", no vsync");
}

}  // namespace engine
