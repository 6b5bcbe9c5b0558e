#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// A frame-time readout in the top-left corner, drawn as an immediate-mode label every frame.
class FPSDisplay : public engine::Component {
    DELVECRAFT_COMPONENT(FPSDisplay)
public:
    /// seconds, smoothed over recent frames
    float smoothedFrameTime() const { return deltaTime_; }
    /// "16.7 ms (60 fps)"
    static std::string format(float frameSeconds);

    void update() override;

    static void reflect(engine::Reflector<FPSDisplay>&) {}

private:
    float deltaTime_ = 0.0f;
};
