#pragma once
#include <string>
#include <vector>

#include "engine/data/reflect.hpp"
#include "engine/sdk/mediary.hpp"
#include "engine/sdk/mediary_fields.hpp"

namespace engine::sdk {

/// What a load of the local test-ad network ends in.
enum class AdLoadOutcome { Fill, NoFill, Fail };
const char* loadOutcomeName(AdLoadOutcome o);

}  // namespace engine::sdk

namespace engine {
// Scene files write it by name ("fill", "nofill", "fail").
template <>
struct FieldCodec<sdk::AdLoadOutcome> {
    static void read(const Json& j, sdk::AdLoadOutcome& v, const LoadContext& c);
};
}  // namespace engine

namespace engine::sdk {

/// How the local network answers the loads of one ad format.
struct AdFormatBehaviour {
    AdLoadOutcome outcome = AdLoadOutcome::Fill;
    /// The code a failing load reports (NoFill loads always report NoFill).
    MediaryErrorCode errorCode = MediaryErrorCode::NetworkError;
    /// Empty: the code's own message.
    std::string errorMessage;

    static void reflect(Reflector<AdFormatBehaviour>& r) {
        r.field("outcome", &AdFormatBehaviour::outcome)
            .field("errorCode", &AdFormatBehaviour::errorCode)
            .field("errorMessage", &AdFormatBehaviour::errorMessage);
    }
};

/// At most `impressions` shows of one full-screen ad unit in any `perSeconds` of real time; loads of a
/// capped unit end in no fill until the oldest show leaves the window. 0 impressions: no cap.
struct FrequencyCap {
    int impressions = 0;
    float perSeconds = 0.0f;
    /// The formats it caps, by name ("interstitial", "rewarded", "appopen"); empty: every full-screen one.
    std::vector<std::string> formats;

    bool covers(AdFormat f) const;

    static void reflect(Reflector<FrequencyCap>& r) {
        r.field("impressions", &FrequencyCap::impressions)
            .field("perSeconds", &FrequencyCap::perSeconds)
            .field("formats", &FrequencyCap::formats);
    }
};

/// The local test-ad network's behaviour, as an ad network's dashboard would set it.
struct LocalMediarySettings {
    /// real seconds from initializeSdk() to its completion callback
    float initDelay = 0.3f;
    /// real seconds a load takes before its callback
    float loadDelay = 0.5f;
    /// real seconds before a banner or MREC whose load failed tries again
    float viewRetryDelay = 10.0f;
    /// real seconds a rewarded video plays before it grants its reward
    float rewardedVideoLength = 5.0f;
    ConsentDialogState consentDialogState = ConsentDialogState::DoesNotApply;
    /// How the consent dialog is answered when there is no player to ask (headless runs).
    bool headlessConsentAnswer = true;
    std::string rewardLabel = "reward";
    int rewardAmount = 1;
    AdFormatBehaviour banner, mrec, interstitial, rewarded, appOpen;
    FrequencyCap frequencyCap;

    const AdFormatBehaviour& behaviour(AdFormat f) const;
    AdFormatBehaviour& behaviour(AdFormat f);

    static void reflect(Reflector<LocalMediarySettings>& r);
};

/// The settings block of the local test-ad network, kept with the ads manager's scene object. It hands
/// its block to the network when it wakes; with a real network installed it does nothing.
class MediaryTestSettings : public Component {
    DELVECRAFT_COMPONENT(MediaryTestSettings)
  public:
    LocalMediarySettings network;

    void awake() override;
    static void reflect(Reflector<MediaryTestSettings>& r) {
        r.field("network", &MediaryTestSettings::network);
    }
};

}  // namespace engine::sdk
