#pragma once
#include <glm/glm.hpp>

namespace engine {

/// Where an OpenGL renderer draws: a window's default framebuffer with a current context. The platform
/// layer provides it.
class Surface {
  public:
    virtual ~Surface() = default;
    /// Drawable size in pixels (may differ from the window's size on high-density screens).
    virtual glm::ivec2 pixelSize() const = 0;
    /// Shows the frame just drawn (swaps buffers; waits for the display when vsync is on).
    virtual void present() = 0;
    /// The context is OpenGL ES (phones, the web) rather than desktop OpenGL.
    virtual bool isGLES() const = 0;
    /// Makes the context current on the calling thread, or on none (so that another thread may take it).
    virtual void setCurrent(bool current) { (void)current; }
};

}  // namespace engine
