#pragma once
#include <functional>
#include <vector>

#include "engine/render/draw_list.hpp"
#include "engine/render/ui_view.hpp"

namespace engine {

class Font;

/// The UI as quads, in the order UIEventSystem::drawOrder() gives (so what is drawn on top is what the
/// pointer hits), then the immediate-mode labels over everything. Per element: its Image (colour,
/// sprite, horizontal fill), a Slider's fill bar, its Text. An element turned about z (a steering wheel)
/// is drawn turned about its pivot. Without a font, texts are left out.
///
/// An element with a UIView attached shows its view over its image: `addTarget` is asked for the view's
/// picture (UIView::uiPicture) and returns its index in the frame's targets (or -1); the view's overlay
/// follows.
using UITargetMaker = std::function<int(const UIPicture& picture)>;
std::vector<UIQuad> buildUIQuads(const Font* font, const UITargetMaker& addTarget = {});

}  // namespace engine
