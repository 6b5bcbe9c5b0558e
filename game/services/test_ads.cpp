/*
 * Passes each test button on to one call of the ads manager, and logs rewards when they arrive. A
 * reward does not come back from the show call: it arrives through the static
 * RewardedVideoComplete event, which is listened to only between enable and disable. The buttons
 * are registered by name through reflection.
 */
#include "game/services/test_ads.hpp"

#include "engine/core/log.hpp"
#include "game/services/ads_manager.hpp"

void TestAds::onEnable() {
    AdsManager::RewardedVideoComplete.add<&TestAds::rewardedVideoGrant>(this);
}
// The event is static and can outlive this component, so the handler has to be taken off it here
// with the same function and object it was added with.
void TestAds::onDisable() {
    AdsManager::RewardedVideoComplete.remove<&TestAds::rewardedVideoGrant>(this);
}

void TestAds::showbanner() {
    AdsManager::instance()->ShowBanner();
}
void TestAds::showbanner(int index) {
    AdsManager::instance()->ShowBanner(index);
}
void TestAds::hidebanner() {
    AdsManager::instance()->HideAllBanner();
}
void TestAds::showmRecbanner() {
    AdsManager::instance()->Show_mRecBanner();
}
void TestAds::hidemRecbanner() {
    AdsManager::instance()->Hide_mRecBanner();
}
void TestAds::showInterstitial() {
    AdsManager::instance()->ShowInterstitial();
}
void TestAds::showInterstitial(int index) {
    AdsManager::instance()->ShowInterstitial(index);
}
void TestAds::showrewardedVideo() {
    AdsManager::instance()->ShowRewardedVideo(std::nullopt);
}
void TestAds::showrewardedVideoWithparameter() {
    AdsManager::instance()->ShowRewardedVideo("giftbox");
}

void TestAds::rewardedVideoGrant(std::string placement) {
    // Always written, whatever the ads manager's debug switch says.
    engine::Log::write("Reward granted with parameter : " + placement);
}

void TestAds::reflect(engine::Reflector<TestAds>& r) {
    using T = TestAds;
    // The casts pick one overload each, as the bare name of an overloaded method is ambiguous.
    // Both overloads share one name and differ only in the int parameter.
    r.op("showbanner", static_cast<void (T::*)()>(&T::showbanner))
        .op("showbanner", static_cast<void (T::*)(int)>(&T::showbanner))
        .op("hidebanner", &T::hidebanner)
        .op("showmRecbanner", &T::showmRecbanner)
        .op("hidemRecbanner", &T::hidemRecbanner)
        .op("showInterstitial", static_cast<void (T::*)()>(&T::showInterstitial))
        .op("showInterstitial", static_cast<void (T::*)(int)>(&T::showInterstitial))
        .op("showrewardedVideo", &T::showrewardedVideo)
        .op("showrewardedVideoWithparameter", &T::showrewardedVideoWithparameter);
}
