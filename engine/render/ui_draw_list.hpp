#pragma once
#include <vector>

#include "engine/render/draw_list.hpp"

namespace engine {

class Font;

/// The UI as quads, in the order UIEventSystem::drawOrder() gives (so what is drawn on top is what the
/// pointer hits), then the immediate-mode labels over everything. Per element: its Image (colour,
/// sprite, horizontal fill), a Slider's fill bar, its Text. An element turned about z (a steering wheel)
/// is drawn turned about its pivot. Without a font, texts are left out.
std::vector<UIQuad> buildUIQuads(const Font* font);

}  // namespace engine
