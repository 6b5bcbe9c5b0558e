#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/render/surface.hpp"

namespace engine {

/// The window could not be opened: no display, or no OpenGL context of a version the game can use.
struct WindowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class GraphicsApi {
    /// desktop OpenGL 3.3 core, else OpenGL ES 3.0
    Auto,
    Desktop,
    ES,
};

struct WindowOptions {
    std::string title;
    /// window size in screen coordinates
    glm::ivec2 size{1280, 720};
    /// not shown (screenshots: the frame is drawn off screen and read back)
    bool hidden = false;
    bool fullscreen = false;
    /// wait for the display between frames
    bool vsync = true;
    GraphicsApi api = GraphicsApi::Auto;
};

/// An SDL window with an OpenGL (or OpenGL ES) context, current on the calling thread. The renderer draws
/// to it through Surface.
class Window final : public Surface {
  public:
    /// Throws WindowError.
    explicit Window(const WindowOptions& options);
    /// Connects to the display, as opening a window does first: the part of it that may start a helper
    /// process (the desktop bus's launcher), so that a program can do it before it starts worker threads
    /// and open the window itself while they run. The window closing disconnects. Throws WindowError.
    static void connectDisplay();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    glm::ivec2 pixelSize() const override;
    void present() override;
    bool isGLES() const override;
    void setCurrent(bool current) override;

    /// Size in screen coordinates (what mouse positions are given in).
    glm::ivec2 size() const;
    void toggleFullscreen();
    bool isFullscreen() const;
    /// Whether presenting waits for the display.
    bool vsync() const;
    /// The display's refresh rate, frames per second (60 when it does not say).
    int refreshRate() const;
    /// Dots per inch of the display (160 when it does not say).
    float dpi() const;
    /// A line for the log: video driver, API and size.
    std::string describe() const;

    /// The platform library's window (for the platform module's own code).
    void* nativeHandle() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
