#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/sdk/service_task.hpp"

namespace engine::sdk {

/// What the analytics service's start-up check found on the device.
enum class BeaconDependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableOther
};
/// The status's name as the service writes it ("Available", "UnavailableOther", ...).
const char* dependencyStatusName(BeaconDependencyStatus s);

/// One parameter of an analytics event: a name and a text, a 64-bit integer or a double.
struct BeaconParameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;

    BeaconParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    BeaconParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    BeaconParameter(std::string n, std::int64_t v) : name(std::move(n)), value(v) {}
    BeaconParameter(std::string n, int v) : name(std::move(n)), value(static_cast<std::int64_t>(v)) {}
    BeaconParameter(std::string n, double v) : name(std::move(n)), value(v) {}
    /// "string", "int64" or "double".
    const char* typeName() const;
};

/// The analytics service's own event and parameter names.
namespace BeaconNames {
inline constexpr const char* EventLevelStart = "level_start";
inline constexpr const char* EventLevelUp = "level_up";
inline constexpr const char* EventLevelEnd = "level_end";
inline constexpr const char* EventPostScore = "post_score";
inline constexpr const char* EventAppOpen = "app_open";
inline constexpr const char* ParameterLevel = "level";
inline constexpr const char* ParameterLevelName = "level_name";
inline constexpr const char* ParameterScore = "score";
}  // namespace BeaconNames

/// The analytics service: a start-up check of what it needs on the device, collection on or off,
/// events with typed parameters, and a reset of what it has gathered.
class Beacon {
  public:
    virtual ~Beacon();

    static Beacon* current();
    /// Throws std::logic_error when no implementation is installed.
    static Beacon& get();
    static void use(Beacon* b);

    /// Checks (and fixes where it can) what the service needs; completes asynchronously.
    virtual ServiceTask<BeaconDependencyStatus> checkAndFixDependenciesAsync() = 0;
    virtual void setAnalyticsCollectionEnabled(bool enabled) = 0;
    /// Event names and parameter names: a letter, then letters, digits and '_', at most 40 characters.
    virtual void logEvent(std::string_view name, const std::vector<BeaconParameter>& parameters = {}) = 0;
    virtual void resetAnalyticsData() = 0;
};

}  // namespace engine::sdk
