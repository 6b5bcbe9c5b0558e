// The demo (--demo): the autopilot plays the career from the start-up screen on, before each frame, with
// a caption on the screen that says what it does.
#include <memory>

#include "app/commands.hpp"
#include "app/session.hpp"
#include "engine/ui/immediate_gui.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/aids/demo_player.hpp"
#include "game/aids/state_dump.hpp"

namespace app {
namespace {
/// Draws the demo's caption along the bottom of the screen each frame (after the labels of the last
/// frame are cleared, before the frame is drawn).
class DemoCaption final : public engine::EngineSystem {
public:
    explicit DemoCaption(std::shared_ptr<DemoPlayer> demo) : demo_(std::move(demo)) {}
    void beginFrame() override {
        const glm::vec2 screen = engine::Canvas::screenSize();
        engine::GuiStyle style;
        style.alignment = engine::TextAnchor::MiddleCenter;
        style.fontSize = std::max(12, static_cast<int>(screen.y * 0.032f));
        const float h = static_cast<float>(style.fontSize) * 1.6f;
        // Below the pedals' row, clear of the map: a dark copy a pixel or two off makes it readable anywhere.
        const engine::Rect at{screen.x * 0.25f, screen.y - h * 1.1f, screen.x * 0.5f, h};
        const std::string text = demo_->caption();
        const float off = std::max(1.0f, style.fontSize / 12.0f);
        style.textColor = {0.0f, 0.0f, 0.0f, 0.85f};
        engine::ImmediateGui::label({at.x + off, at.y + off, at.width, at.height}, text, style);
        style.textColor = {1.0f, 0.86f, 0.2f, 1.0f};
        engine::ImmediateGui::label(at, text, style);
    }

private:
    std::shared_ptr<DemoPlayer> demo_;
};
}  // namespace

void startDemo(Session& session) {
    auto demo = std::make_shared<DemoPlayer>();
    // An attract mode: after the last level it goes round again.
    demo->startOverAtTheEnd(true);
    session.setBeforeFrame([demo] { demo->step(); });
    session.addSystem(std::make_unique<DemoCaption>(demo));
    // The dump's autopilot is the demo's, with its caption.
    StateDump::addSection("autopilot", [demo] {
        nlohmann::json j = demo->autopilot().describe();
        j["caption"] = demo->caption();
        j["career"] = nullptr;  // what autoplay career played
        return j;
    });
}

}  // namespace app
