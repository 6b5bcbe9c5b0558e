#pragma once
#include <nlohmann/json.hpp>

namespace StateDump {
/// The "ads" section: which banners, MREC and ad overlays are on screen, what the ad network has
/// loaded, the retry counters, the ads manager's dialogs, and the impressions raised since the last
/// dump. Adds the section and starts recording impressions.
void addAdsSection();
nlohmann::json adsSection();
}  // namespace StateDump
