#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The game's gateway to the ad network. One lives for the whole run and survives scene changes.
/// (Placeholder: the calls are accepted and do nothing yet.)
class AdsManager : public engine::Component {
    DELVECRAFT_COMPONENT(AdsManager)
public:
    /// The live manager; made when there is none yet.
    static AdsManager* instance();

    void awake() override;
    void onDestroy() override;

    void Logs(const std::string& log);
    void ShowBanner();
    void ShowBanner(int index);
    void HideBanner();
    void HideBanner(int index);
    void HideAllBanner();
    void Show_mRecBanner();
    void Hide_mRecBanner();
    void ShowInterstitial();
    void ShowInterstitial(int index);
    void RateUs();
    void MoreApps();
    void PrivacyPolicy();

    static void reflect(engine::Reflector<AdsManager>& r);
    static void resetClassState() { Instance = nullptr; }

private:
    static inline AdsManager* Instance = nullptr;
};
