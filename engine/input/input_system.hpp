#pragma once
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"

namespace engine {

/// Makes the key presses of the last frame visible at the start of each frame.
class InputSystem : public EngineSystem {
public:
    void beginFrame() override { Input::newFrame(); }
};

}  // namespace engine
