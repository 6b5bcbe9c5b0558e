#pragma once

namespace engine {
/// Registers every component class of the engine with the component registry (scene files name them).
void registerComponents();
}  // namespace engine
