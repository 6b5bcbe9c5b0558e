#pragma once
#include <algorithm>
#include <string>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// A coloured (optionally textured) rectangle on a canvas; its fill amount draws part of it (bars).
class Image : public Component {
    DELVECRAFT_COMPONENT(Image)
public:
    Color color = Color::white();
    /// Name of a picture made in code; empty for a plain colour.
    std::string sprite;
    /// Whether the pointer can hit it (and whatever handles presses above it).
    bool raycastTarget = true;
    /// Horizontal fill from the left when below 1.
    bool filled = false;

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f) { fillAmount_ = std::clamp(f, 0.0f, 1.0f); }

    static void reflect(Reflector<Image>& r) {
        r.field("color", &Image::color)
            .field("sprite", &Image::sprite)
            .field("raycastTarget", &Image::raycastTarget)
            .field("filled", &Image::filled)
            .field("fillAmount", &Image::fillAmount_);
    }

private:
    float fillAmount_ = 1.0f;
};

}  // namespace engine
