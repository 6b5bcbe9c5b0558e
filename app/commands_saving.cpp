// Whether the player's progress reaches the disk: a notice on the screen while it cannot (the disk is full,
// the save file can only be read), and the dump's "saving" field.
#include <memory>

#include "app/commands.hpp"
#include "app/session.hpp"
#include "engine/data/key_value_store.hpp"
#include "engine/ui/immediate_gui.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/aids/state_dump.hpp"

namespace app {
namespace {
using Saving = engine::KeyValueStore::Saving;

/// What the player is told while what the game stores does not reach the disk; empty while it does.
std::string noticeFor(const engine::KeyValueStore& store) {
    switch (store.saving()) {
        case Saving::OnDisk:
            return {};
        case Saving::Waiting:
            return store.diskFull() ? "Progress cannot be saved now: the disk is full" : "Progress cannot be saved now";
        case Saving::SessionOnly:
            break;
    }
    return store.readOnly() ? "Progress cannot be saved: the save file can only be read"
                            : "Progress cannot be saved: the save file cannot be opened";
}

/// Draws the notice near the top of the screen in every scene, each frame it holds.
class SavingNotice final : public engine::EngineSystem {
public:
    void beginFrame() override {
        const engine::KeyValueStore* store = engine::Prefs::current();
        const std::string text = store ? noticeFor(*store) : std::string();
        if (text.empty()) return;
        const glm::vec2 screen = engine::Canvas::screenSize();
        engine::GuiStyle style;
        style.alignment = engine::TextAnchor::MiddleCenter;
        style.fontSize = std::max(12, static_cast<int>(screen.y * 0.03f));
        const float h = static_cast<float>(style.fontSize) * 1.6f;
        // Below the menus' title bars and the level's bars along the top, clear of the map and the buttons.
        const engine::Rect at{screen.x * 0.2f, screen.y * 0.17f, screen.x * 0.6f, h};
        // A dark copy a pixel or two off keeps it readable over anything.
        const float off = std::max(1.0f, style.fontSize / 12.0f);
        style.textColor = {0.0f, 0.0f, 0.0f, 0.85f};
        engine::ImmediateGui::label({at.x + off, at.y + off, at.width, at.height}, text, style);
        style.textColor = {1.0f, 0.45f, 0.3f, 1.0f};
        engine::ImmediateGui::label(at, text, style);
    }
};
}  // namespace

void registerSavingNotice(Session& session) {
    session.addSystem(std::make_unique<SavingNotice>());
    StateDump::addSection("saving", [] {
        const engine::KeyValueStore* store = engine::Prefs::current();
        if (!store) return nlohmann::json(nullptr);
        const char* state = store->saving() == Saving::OnDisk    ? "on disk"
                            : store->saving() == Saving::Waiting ? "waiting"
                                                                 : "session only";
        const std::string notice = noticeFor(*store);
        return nlohmann::json{{"state", state},
                              {"waiting", store->keptWrites()},
                              {"notice", notice.empty() ? nlohmann::json(nullptr) : nlohmann::json(notice)}};
    });
}

}  // namespace app
