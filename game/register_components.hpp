#pragma once

namespace game {
/// Registers every component class of the game (scene files name them) and the vehicles' input block.
void registerComponents();
/// Puts every class-wide field of the game back to its value at program start (tests).
void resetClassState();
}  // namespace game
