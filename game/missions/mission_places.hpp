#pragma once
#include "engine/core/game_object.hpp"

/// What every mission does with a task place it has used: its marker leaves the maps at once (a place
/// without one simply has none removed).
void removeMapMarker(engine::GameObject& place);
