/*
 * Keeps the pointer to the installed ad-mediation service and translates positions, formats and
 * error codes to and from text. Position and format names sit in arrays indexed by the enum's
 * value, while error codes are searched for in a table that also carries their messages. The
 * from-name lookups ignore case and write their output only on success; the settings codecs and
 * FrequencyCap::covers are built on them.
 */
#include "engine/sdk/mediary.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace engine::sdk {
namespace {
// Not owned: use() only stores it, and the destructor of the installed service clears it.
Mediary* g_mediary = nullptr;

bool sameText(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold, hence the
               // casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool parseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be the number: "7x" stops at the x and gives false, though out already
    // holds 7 by then. Empty text gives false too.
    return ec == std::errc() && p == s.data() + s.size();
}

// Indexed by AdPosition's value, so the order must follow the enum: "Centered" is 3 and comes
// before "CenterLeft".
constexpr const char* kPositionNames[kAdPositionCount] = {"TopLeft",    "TopCenter",    "TopRight",
                                                          "Centered",   "CenterLeft",   "CenterRight",
                                                          "BottomLeft", "BottomCenter", "BottomRight"};
// Indexed by AdFormat's value, in the enum's order.
constexpr const char* kFormatNames[kAdFormatCount] = {"banner", "mrec", "interstitial", "rewarded",
                                                      "appopen"};

struct CodeText {
    MediaryErrorCode code;
    const char* name;
    const char* message;
};
// Unspecified must stay first, because errorCodeMessage() falls back to the first entry for a code
// it does not find.
constexpr CodeText kCodes[] = {
    {MediaryErrorCode::Unspecified, "Unspecified", "The ad request failed for an unknown reason."},
    {MediaryErrorCode::NoFill, "NoFill", "No ad is available for this ad unit right now."},
    {MediaryErrorCode::NetworkError, "NetworkError", "The ad request failed because of a network error."},
    {MediaryErrorCode::NetworkTimeout, "NetworkTimeout", "The ad request timed out."},
    {MediaryErrorCode::NoNetwork, "NoNetwork", "The device is not connected to the internet."},
    {MediaryErrorCode::InvalidAdUnit, "InvalidAdUnit", "The ad unit id is empty or unknown."},
    {MediaryErrorCode::FullscreenAdAlreadyShowing, "FullscreenAdAlreadyShowing",
     "Another full-screen ad is already on screen."},
    {MediaryErrorCode::FullscreenAdNotReady, "FullscreenAdNotReady",
     "The ad was shown before it had loaded."},
    {MediaryErrorCode::DisplayFailed, "DisplayFailed", "The ad could not be displayed."},
};
}  // namespace

Mediary::~Mediary() {
    if (g_mediary == this) g_mediary = nullptr;
}

Mediary* Mediary::current() {
    return g_mediary;
}
Mediary& Mediary::get() {
    if (!g_mediary) throw std::logic_error("no ad-mediation service is installed");
    return *g_mediary;
}
void Mediary::use(Mediary* m) {
    g_mediary = m;
}

const char* adPositionName(AdPosition p) {
    const int i = static_cast<int>(p);
    // A value cast from an arbitrary int may lie outside the array, so it is checked before
    // indexing: 9 gives "?".
    return i >= 0 && i < kAdPositionCount ? kPositionNames[i] : "?";
}

bool adPositionFromName(std::string_view name, AdPosition& out) {
    int n = -1;
    // Text that parses as a number is settled here and is not tried as a name: "7" gives
    // BottomCenter, while "9" and "-1" fail at once.
    if (parseInt(name, n)) {
        if (n < 0 || n >= kAdPositionCount) return false;
        out = static_cast<AdPosition>(n);
        return true;
    }
    for (int i = 0; i < kAdPositionCount; ++i)
        if (sameText(name, kPositionNames[i])) {
            out = static_cast<AdPosition>(i);
            return true;
        }
    return false;
}

const char* adFormatName(AdFormat f) {
    const int i = static_cast<int>(f);
    return i >= 0 && i < kAdFormatCount ? kFormatNames[i] : "?";
}

// Takes names only, unlike the position and error code lookups: "2" matches nothing and gives
// false.
bool adFormatFromName(std::string_view name, AdFormat& out) {
    for (int i = 0; i < kAdFormatCount; ++i)
        if (sameText(name, kFormatNames[i])) {
            out = static_cast<AdFormat>(i);
            return true;
        }
    return false;
}

const char* errorCodeName(MediaryErrorCode c) {
    for (const auto& t : kCodes)
        if (t.code == c) return t.name;
    return "Unspecified";
}

const char* errorCodeMessage(MediaryErrorCode c) {
    for (const auto& t : kCodes)
        if (t.code == c) return t.message;
    return kCodes[0].message;
}

bool errorCodeFromName(std::string_view name, MediaryErrorCode& out) {
    int n = 0;
    // Decides how the whole table is searched. "3" is compared with the code values and finds
    // NetworkError, "networknetwork" would be compared with the names and find nothing, and "0" or
    // "10" equals no code, so the result is false.
    const bool numeric = parseInt(name, n);
    for (const auto& t : kCodes)
        if (numeric ? static_cast<int>(t.code) == n : sameText(name, t.name)) {
            out = t.code;
            return true;
        }
    return false;
}

}  // namespace engine::sdk
