#pragma once
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {

struct GuiStyle {
    /// pixels
    int fontSize = 12;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color textColor = Color::black();
};

/// One label drawn this frame. The rectangle is in screen pixels with the origin at the top-left corner,
/// as immediate-mode overlays lay themselves out.
struct GuiLabel {
    Rect rect;
    std::string text;
    GuiStyle style;
};

/// Overlays drawn in code every frame (frame-time readouts, developer labels), on top of every canvas.
class ImmediateGui {
public:
    static void label(const Rect& rect, std::string text, const GuiStyle& style);
    /// The labels drawn since the frame began.
    static const std::vector<GuiLabel>& labels();
    static void newFrame();
};

/// Starts each frame with no labels.
class ImmediateGuiSystem : public EngineSystem {
public:
    void beginFrame() override { ImmediateGui::newFrame(); }
};

}  // namespace engine
