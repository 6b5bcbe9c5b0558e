/*
 * Reads the local test-ad network's settings from scene data and answers questions about them. The
 * field codecs check the JSON type, turn names or numbers into enum values with the lookup
 * functions of the mediary code, and report a bad value through the LoadContext. Once loaded, the
 * settings give out one behaviour block per ad format and tell which formats the frequency cap
 * applies to. The scene component passes its whole block on when it wakes.
 */
#include "engine/sdk/local_mediary_settings.hpp"

#include "engine/sdk/local_mediary.hpp"

namespace engine {
namespace {
/// A setting given by name or by number, as the name's text.
std::string nameOrNumber(const Json& j, const LoadContext& c, const char* expected) {
    if (j.is_string()) return j.get<std::string>();
    // An integer becomes decimal text so that one lookup serves both spellings: 7 and "7" both
    // reach adPositionFromName as "7" and give BottomCenter.
    if (!j.is_number_integer()) failExpected(c, expected, j);
    return std::to_string(j.get<long long>());
}
}  // namespace

void FieldCodec<sdk::AdLoadOutcome>::read(const Json& j, sdk::AdLoadOutcome& v, const LoadContext& c) {
    if (!j.is_string()) failExpected(c, "\"fill\", \"nofill\" or \"fail\"", j);
    const std::string s = j.get<std::string>();
    // The match is exact, so "Fill" is refused, while error code and position names are compared
    // without regard to case.
    if (s == "fill")
        v = sdk::AdLoadOutcome::Fill;
    else if (s == "nofill")
        v = sdk::AdLoadOutcome::NoFill;
    else if (s == "fail")
        v = sdk::AdLoadOutcome::Fail;
    else
        c.fail("expected \"fill\", \"nofill\" or \"fail\", got \"" + s + "\"");
}

void FieldCodec<sdk::MediaryErrorCode>::read(const Json& j, sdk::MediaryErrorCode& v, const LoadContext& c) {
    const std::string s = nameOrNumber(j, c, "an error code name or number");
    if (!sdk::errorCodeFromName(s, v)) c.fail("unknown error code '" + s + "'");
}

void FieldCodec<sdk::AdPosition>::read(const Json& j, sdk::AdPosition& v, const LoadContext& c) {
    const std::string s =
        nameOrNumber(j, c, "a screen position (0 to 8, or a name such as \"BottomCenter\")");
    if (!sdk::adPositionFromName(s, v))
        c.fail("unknown screen position '" + s + "' (0 to 8, or a name such as \"BottomCenter\")");
}

void FieldCodec<sdk::ConsentDialogState>::read(const Json& j, sdk::ConsentDialogState& v,
                                               const LoadContext& c) {
    int x = 0;
    FieldCodec<int>::read(j, x, c);
    // The range is checked before the cast because static_cast would accept a number such as 3
    // that names no state.
    if (x < 0 || x > 2) c.fail("a consent dialog state is 0 (unknown), 1 (applies) or 2 (does not apply)");
    v = static_cast<sdk::ConsentDialogState>(x);
}

}  // namespace engine

namespace engine::sdk {

const char* loadOutcomeName(AdLoadOutcome o) {
    switch (o) {
        case AdLoadOutcome::Fill:
            return "fill";
        case AdLoadOutcome::NoFill:
            return "nofill";
        case AdLoadOutcome::Fail:
            return "fail";
    }
    return "?";
}

const AdFormatBehaviour& LocalMediarySettings::behaviour(AdFormat f) const {
    // The non-const overload only picks a member and writes nothing, which is what lets this cast
    // serve const settings. Keep it free of side effects.
    return const_cast<LocalMediarySettings*>(this)->behaviour(f);
}

AdFormatBehaviour& LocalMediarySettings::behaviour(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return banner;
        case AdFormat::MRec:
            return mrec;
        case AdFormat::Interstitial:
            return interstitial;
        case AdFormat::Rewarded:
            return rewarded;
        case AdFormat::AppOpen:
            return appOpen;
    }
    // Reached only by a value outside the enum, which is treated as a banner.
    return banner;
}

bool FrequencyCap::covers(AdFormat f) const {
    // This test comes before the empty-list test so that an empty list does not take in banners
    // and MRECs. Naming "banner" in the list has no effect either.
    if (isAdView(f)) return false;
    if (formats.empty()) return true;
    for (const std::string& name : formats) {
        AdFormat named{};
        // A name that matches no format is skipped without an error, so a list holding only
        // unknown names caps nothing.
        if (adFormatFromName(name, named) && named == f) return true;
    }
    return false;
}

void LocalMediarySettings::reflect(Reflector<LocalMediarySettings>& r) {
    using S = LocalMediarySettings;
    // The strings are the keys used in scene data, so a renamed key no longer matches scenes
    // already written.
    r.field("initDelay", &S::initDelay)
        .field("loadDelay", &S::loadDelay)
        .field("viewRetryDelay", &S::viewRetryDelay)
        .field("rewardedVideoLength", &S::rewardedVideoLength)
        .field("consentDialogState", &S::consentDialogState)
        .field("headlessConsentAnswer", &S::headlessConsentAnswer)
        .field("rewardLabel", &S::rewardLabel)
        .field("rewardAmount", &S::rewardAmount)
        .field("banner", &S::banner)
        .field("mrec", &S::mrec)
        .field("interstitial", &S::interstitial)
        .field("rewarded", &S::rewarded)
        .field("appOpen", &S::appOpen)
        .field("frequencyCap", &S::frequencyCap);
}

void MediaryTestSettings::awake() {
    if (auto* m = LocalMediary::active()) m->configure(network);
}

}  // namespace engine::sdk
