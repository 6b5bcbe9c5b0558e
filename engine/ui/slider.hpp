#pragma once
#include <algorithm>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// A bar with a value kept between its minimum and maximum.
class Slider : public Component {
    DELVECRAFT_COMPONENT(Slider)
public:
    /// The colour of the bar's filled part (the element's Image is its background).
    Color fillColor{0.24f, 0.78f, 0.39f, 1.0f};

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    float value() const { return value_; }
    void setMinValue(float m) {
        min_ = m;
        setValue(value_);
    }
    void setMaxValue(float m) {
        max_ = m;
        setValue(value_);
    }
    void setValue(float v) { value_ = std::clamp(v, min_, std::max(min_, max_)); }
    /// Fill of the bar, 0 to 1.
    float normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

    static void reflect(Reflector<Slider>& r) {
        r.field("minValue", &Slider::min_)
            .field("maxValue", &Slider::max_)
            .field("value", &Slider::value_)
            .field("fillColor", &Slider::fillColor);
    }

private:
    float min_ = 0.0f;
    float max_ = 1.0f;
    float value_ = 0.0f;
};

}  // namespace engine
