/*
 * Keeps the current frame's labels in one static list: label appends, labels hands out a reference
 * to it, and newFrame empties it.
 */
#include "engine/ui/immediate_gui.hpp"

namespace engine {
namespace {
std::vector<GuiLabel>& frameLabels() {
    static std::vector<GuiLabel> l;
    return l;
}
}  // namespace

void ImmediateGui::label(const Rect& rect, std::string text, const GuiStyle& style) {
    frameLabels().push_back({rect, std::move(text), style});
}
const std::vector<GuiLabel>& ImmediateGui::labels() { return frameLabels(); }
void ImmediateGui::newFrame() { frameLabels().clear(); }

}  // namespace engine
