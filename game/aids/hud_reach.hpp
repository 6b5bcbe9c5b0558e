#pragma once
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace engine {
class Button;
}

/// Finding a HUD button as a finger does: by the operation it calls, only where it is active, on the
/// screen and not covered by something else. The input script's press command and the autopilot both reach
/// buttons this way.
namespace HudReach {
/// "Op" or "Op(arg)" as the script writes it.
struct Wanted {
    std::string written;
    std::string op;
    std::optional<std::string> arg;
};
/// Throws std::invalid_argument for a malformed call.
Wanted parseWanted(const std::string& written);

/// Which of a button's call lists count: its click only, or press and release too (what a tap does).
enum class Lists { Click, Any };
/// Whether the button makes the wanted call.
bool calls(const engine::Button& b, const Wanted& w, Lists lists);
/// The button's centre on the screen (pixels, origin bottom-left).
glm::vec2 centreOf(const engine::Button& b);
/// The topmost active, interactable button that makes the wanted call, checked to be where a finger can
/// reach it. Throws std::invalid_argument with what a player would understand ("no active button calls
/// OP", "... is covered by 'PATH'", "... is off the screen").
engine::Button& reachable(const Wanted& w, Lists lists);
/// The same, or nullptr when no finger can reach it now.
engine::Button* tryReach(const Wanted& w, Lists lists);
}  // namespace HudReach
