/*
 * Holds a label's string, size, colour and alignment, and names them for reflection.
 */
#pragma once
#include <string>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

// Runs row by row from the top, so the value divided by 3 is the row and the remainder the column:
// LowerLeft is 6, row 2, column 0.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// A text label on a canvas.
class Text : public Component {
    DELVECRAFT_COMPONENT(Text)
public:
    std::string text;
    /// canvas units
    float fontSize = 32.0f;
    Color color = Color::black();
    TextAnchor alignment = TextAnchor::MiddleCenter;

    static void reflect(Reflector<Text>& r) {
        r.field("text", &Text::text)
            .field("fontSize", &Text::fontSize)
            .field("color", &Text::color)
            .field("alignment", &Text::alignment);
    }
};

}  // namespace engine
