#pragma once
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/append_file.hpp"
#include "engine/sdk/beacon.hpp"

namespace engine::sdk {

/// The analytics service used when no real one is plugged in: each event becomes one JSON line
/// {"time", "event", "params": [{"name", "type", "value"}, ...]} appended to a file in the user's data
/// folder, parameters in the order given. Events sent before collection is enabled wait in memory and
/// are written, in order, once it is; disabling collection drops them.
class LocalBeacon final : public Beacon {
  public:
    /// An empty path keeps nothing (the start-up check then reports the file missing).
    explicit LocalBeacon(std::filesystem::path file);
    ~LocalBeacon() override;

    /// The installed service when it is this local one.
    static LocalBeacon* active();
    const std::filesystem::path& file() const { return file_; }
    /// Forces what the start-up check reports (tests).
    void setDependencyStatusOverride(std::optional<BeaconDependencyStatus> s) { statusOverride_ = s; }

    enum class Collection { NotSet, Enabled, Disabled };
    Collection collection() const { return collection_; }
    /// Events waiting for collection to be enabled.
    size_t pendingEvents() const { return pending_.size(); }
    /// Events written to the file in this run.
    size_t writtenEvents() const { return written_; }
    /// Events kept in memory at most while collection is not yet enabled; older ones are dropped.
    static constexpr size_t kMaxPending = 1000;

    // Beacon
    ServiceTask<BeaconDependencyStatus> checkAndFixDependenciesAsync() override;
    void setAnalyticsCollectionEnabled(bool enabled) override;
    void logEvent(std::string_view name, const std::vector<BeaconParameter>& parameters = {}) override;
    void resetAnalyticsData() override;

    /// The JSON line for an event at a given time (UTC, milliseconds), without the line break.
    static std::string eventLine(std::string_view name, const std::vector<BeaconParameter>& parameters,
                                 std::chrono::system_clock::time_point when);
    static bool validName(std::string_view name);

  private:
    bool open();
    void write(const std::string& line);

    std::filesystem::path file_;
    /// Rotated to NAME.1 past 1 MiB (some 5,000 levels of events).
    AppendFile out_{1 << 20};
    std::optional<BeaconDependencyStatus> statusOverride_;
    Collection collection_ = Collection::NotSet;
    std::vector<std::string> pending_;
    size_t written_ = 0;
    bool complained_ = false;
};

}  // namespace engine::sdk
