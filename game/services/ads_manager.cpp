#include "game/services/ads_manager.hpp"

#include "engine/core/engine.hpp"

AdsManager* AdsManager::instance() {
    if (!Instance) {
        engine::GameObject* o = engine::Engine::get().persistentScene().createObject("Adsmanager");
        o->addComponent<AdsManager>();
    }
    return Instance;
}

void AdsManager::awake() {
    if (Instance && Instance != this) {
        destroy(&gameObject());
        return;
    }
    Instance = this;
    engine::Engine::get().dontDestroyOnLoad(&gameObject());
}

void AdsManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void AdsManager::Logs(const std::string&) {}
void AdsManager::ShowBanner() {}
void AdsManager::ShowBanner(int) {}
void AdsManager::HideBanner() {}
void AdsManager::HideBanner(int) {}
void AdsManager::HideAllBanner() {}
void AdsManager::Show_mRecBanner() {}
void AdsManager::Hide_mRecBanner() {}
void AdsManager::ShowInterstitial() {}
void AdsManager::ShowInterstitial(int) {}
void AdsManager::RateUs() {}
void AdsManager::MoreApps() {}
void AdsManager::PrivacyPolicy() {}

void AdsManager::reflect(engine::Reflector<AdsManager>&) {}
