#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine::sdk {

/// Sits on the local ad network's overlay canvas; its operations are what the overlays' buttons call
/// (and what the script's press command finds them by).
class MediaryOverlay : public Component {
    DELVECRAFT_COMPONENT(MediaryOverlay)
  public:
    void closeAd();
    void clickAd();
    void allowConsent();
    void denyConsent();
    void closeDebugger();

    static void reflect(Reflector<MediaryOverlay>& r) {
        r.op("closeAd", &MediaryOverlay::closeAd)
            .op("clickAd", &MediaryOverlay::clickAd)
            .op("allowConsent", &MediaryOverlay::allowConsent)
            .op("denyConsent", &MediaryOverlay::denyConsent)
            .op("closeDebugger", &MediaryOverlay::closeDebugger);
    }
};

}  // namespace engine::sdk
