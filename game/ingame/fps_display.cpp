/*
 * Smooths the real frame time and draws it as milliseconds and frames per second.
 */
#include "game/ingame/fps_display.hpp"

#include <cstdio>

#include "engine/core/engine.hpp"
#include "engine/ui/immediate_gui.hpp"

std::string FPSDisplay::format(float frameSeconds) {
    const float ms = frameSeconds * 1000.0f;
    // A frame time of 0 reads as 0 fps instead of dividing by zero.
    const float fps = frameSeconds > 0.0f ? 1.0f / frameSeconds : 0.0f;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", ms, fps);
    return buf;
}

// Each frame closes a tenth of the gap, starting from 0: steady 20 ms frames read 2.0, then 3.8.
void FPSDisplay::update() {
    // Real frame time: the readout measures frames, also while game time is stopped.
    deltaTime_ += (engine::Time::unscaledDeltaTime() - deltaTime_) * 0.1f;

    const glm::vec2 screen = engine::Canvas::screenSize();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    engine::GuiStyle style;
    style.alignment = engine::TextAnchor::UpperLeft;
    // Whole-number maths: a height of 1080 gives 64.
    style.fontSize = h * 6 / 100;
    style.textColor = {0.0f, 0.0f, 0.5f, 1.0f};
    const engine::Rect rect{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h * 2 / 100)};
    engine::ImmediateGui::label(rect, format(deltaTime_), style);
}
