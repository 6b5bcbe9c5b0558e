#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// A panel of test buttons for every ad call of the ads manager, and the one listener of its rewarded
/// video event: a reward is logged with the placement name it came back with.
class TestAds : public engine::Component {
    DELVECRAFT_COMPONENT(TestAds)
  public:
    void onEnable() override;
    void onDisable() override;

    void showbanner();
    void showbanner(int index);
    void hidebanner();
    void showmRecbanner();
    void hidemRecbanner();
    void showInterstitial();
    void showInterstitial(int index);
    /// With no placement name at all (not an empty one).
    void showrewardedVideo();
    void showrewardedVideoWithparameter();

    static void reflect(engine::Reflector<TestAds>& r);

  private:
    void rewardedVideoGrant(std::string placement);
};
