#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

/// The game's state as one JSON object, for the input script's dump command and for tests.
/// Fields are a public interface: add new ones, never rename them.
namespace StateDump {
using Section = std::function<nlohmann::json()>;
/// Adds (or replaces) a top-level section, filled each time the dump is taken.
void addSection(const std::string& name, Section fill);
nlohmann::json take();
/// The core sections: frame, scene, timeScale, audioVolume, prefs, level, vehicle, log.
void addCoreSections();
}  // namespace StateDump
