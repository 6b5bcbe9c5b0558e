#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// Class-wide steering flags: which source the driving input takes steering from. They keep the last
/// choice for the whole run; nothing stores them.
class Constants : public engine::Component {
    DELVECRAFT_COMPONENT(Constants)
public:
    static inline float PlayerDefaultTiltPosition = 0.0f;
    static inline bool isSteeringWheel = false;
    static inline bool isSteerButton = false;
    static inline bool isSteertilt = false;

    void start() override { PlayerDefaultTiltPosition = 0.0f; }
    static void reflect(engine::Reflector<Constants>&) {}
    /// Back to the values at program start (tests).
    static void resetClassState() {
        PlayerDefaultTiltPosition = 0.0f;
        isSteeringWheel = isSteerButton = isSteertilt = false;
    }
};
