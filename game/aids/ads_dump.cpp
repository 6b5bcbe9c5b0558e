/*
 * Builds the ads part of a state dump as JSON. addAdsSection hooks recordImpression to the ads
 * manager's impression event and registers adsSection. Between dumps the labels gather in one
 * static list, which adsSection copies out and then empties; the rest is read afresh from the
 * mediary and the ads manager on each call.
 */
#include "game/aids/ads_dump.hpp"

#include <string>
#include <vector>

#include "engine/sdk/local_mediary.hpp"
#include "game/aids/state_dump.hpp"
#include "game/services/ads_manager.hpp"
#include "game/services/mediary_custom_events.hpp"

using nlohmann::json;

namespace StateDump {
namespace {
std::vector<std::string>& impressions() {
    static std::vector<std::string> list;
    return list;
}
void recordImpression(void*, std::string label) {
    impressions().push_back(std::move(label));
}

// Null means there is no such object, which the dump keeps apart from false for an inactive one.
json activeOf(const engine::GameObject* o) {
    return o ? json(o->activeInHierarchy()) : json(nullptr);
}
}  // namespace

json adsSection() {
    json j = json::object();
    using engine::sdk::AdFormat;
    using engine::sdk::LocalMediary;
    engine::sdk::Mediary* m = engine::sdk::Mediary::current();
    j["initialized"] = m ? m->isInitialized() : false;
    json banners = json::array(), mrec = json::array(), overlays = json::array();
    json loaded = json::object();
    // Each format starts with an empty array, so a format with nothing loaded still appears in the
    // dump.
    for (int f = 0; f < engine::sdk::kAdFormatCount; ++f)
        loaded[engine::sdk::adFormatName(static_cast<AdFormat>(f))] = json::array();
    if (LocalMediary* lm = LocalMediary::active()) {
        for (const auto& u : lm->units()) {
            // A visible unit of any format other than Banner is listed under mrec.
            if (u.visible) (u.format == AdFormat::Banner ? banners : mrec).push_back(u.id);
            if (u.load == LocalMediary::LoadState::Ready)
                loaded[engine::sdk::adFormatName(u.format)].push_back(u.id);
        }
        for (const std::string& o : lm->overlays())
            overlays.push_back(o);
        if (auto fs = lm->fullscreen()) {
            j["fullscreen"] = {{"format", engine::sdk::adFormatName(fs->format)},
                               {"unit", fs->unit},
                               {"placement", fs->placement ? json(*fs->placement) : json(nullptr)},
                               {"rewardGranted", fs->rewardGranted}};
        } else {
            // The key is written only while a LocalMediary is active; null then means no
            // full-screen ad is showing.
            j["fullscreen"] = nullptr;
        }
    }
    j["banners"] = banners;
    j["mrec"] = mrec;
    j["overlays"] = overlays;
    j["loaded"] = loaded;

    AdsManager* ads = AdsManager::existing();
    const MediaryCustomEvents* events = ads ? ads->gameObject().getComponent<MediaryCustomEvents>() : nullptr;
    j["retries"] = events ? json{{"interstitialRetryAttempt", events->interstitialRetryAttempt},
                                 {"rewardedRetryAttempt", events->rewardedRetryAttempt}}
                          : json(nullptr);
    j["dialogs"] =
        ads ? json{{"internetStatusDialoge", activeOf(ads->internetStatusDialoge.get())},
                   {"LoadingAd_Splash", activeOf(ads->LoadingAd_Splash.get())},
                   {"bannerBack", activeOf(ads->bannerBack ? &ads->bannerBack->gameObject() : nullptr)},
                   {"mRecBack", activeOf(ads->mRecBack ? &ads->mRecBack->gameObject() : nullptr)}}
            : json(nullptr);
    j["impressions"] = impressions();
    // Reading the section uses the impressions up: a second call straight after lists none.
    impressions().clear();
    return j;
}

void addAdsSection() {
    // Once per process, however many runs add the section.
    void* context = &impressions();  // a listener needs a context that is not null
    // Removing before adding leaves one registration after repeated calls, so an impression is not
    // recorded twice.
    AdsManager::AdImpression_BeaconEvent.removeRaw(context, &recordImpression);
    AdsManager::AdImpression_BeaconEvent.addRaw(context, &recordImpression);
    impressions().clear();
    addSection("ads", adsSection);
}

}  // namespace StateDump
