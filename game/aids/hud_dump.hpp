#pragma once
#include <nlohmann/json.hpp>

/// The dump's "hud" field: the objective text, the HUD references shown, the mini objective, the parking
/// bar, the steering choice, the camera, the minimap, and the sound calls made since the last dump.
namespace HudDump {
nlohmann::json section();
/// Adds "hud" to the state dump.
void install();
}  // namespace HudDump
