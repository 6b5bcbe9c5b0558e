/*
 * An analytics service that writes events to a local file, one JSON object per line. logEvent
 * checks the names, formats the line and then drops, writes or holds it, depending on the
 * collection setting. Held lines wait in pending_ until setAnalyticsCollectionEnabled decides
 * about them. File access goes through open(), which opens the file on first need.
 */
#include "engine/sdk/local_beacon.hpp"

#include <cctype>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine::sdk {
namespace {
std::string isoTime(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    long frac = static_cast<long>(ms % 1000);
    // Division truncates towards zero, so times before 1970 leave a negative remainder. For -1 ms,
    // the fraction becomes 999 and the seconds -1, giving 23:59:59.999 on the last day of 1969.
    if (frac < 0) {
        frac += 1000;
        --secs;
    }
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
    return buf;
}
}  // namespace

LocalBeacon::LocalBeacon(std::filesystem::path file) : file_(std::move(file)) {}
LocalBeacon::~LocalBeacon() = default;

LocalBeacon* LocalBeacon::active() {
    // Gives nullptr both when no service is installed and when the installed one is of another
    // type.
    return dynamic_cast<LocalBeacon*>(Beacon::current());
}

bool LocalBeacon::validName(std::string_view n) {
    if (n.empty() || n.size() > 40 || !std::isalpha(static_cast<unsigned char>(n[0]))) return false;
    // Taken as unsigned char because the character tests are undefined for negative values, which
    // bytes above 127 can be in a plain char.
    for (unsigned char c : n)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

std::string LocalBeacon::eventLine(std::string_view name, const std::vector<BeaconParameter>& parameters,
                                   std::chrono::system_clock::time_point when) {
    // The ordered type keeps the keys as inserted: time, event, params. Dumped without
    // indentation, the whole event stays on one line, as line breaks inside texts are escaped.
    nlohmann::ordered_json line;
    line["time"] = isoTime(when);
    line["event"] = std::string(name);
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const BeaconParameter& p : parameters) {
        nlohmann::ordered_json e;
        e["name"] = p.name;
        e["type"] = p.typeName();
        std::visit([&e](const auto& v) { e["value"] = v; }, p.value);
        params.push_back(std::move(e));
    }
    line["params"] = std::move(params);
    // Text that is not valid UTF-8 is written with replacement characters rather than refused.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

ServiceTask<BeaconDependencyStatus> LocalBeacon::checkAndFixDependenciesAsync() {
    BeaconDependencyStatus status = BeaconDependencyStatus::Available;
    // The override wins over the real checks. An empty path counts as missing, while a path that
    // cannot be opened counts as a permission problem.
    if (statusOverride_)
        status = *statusOverride_;
    else if (file_.empty())
        status = BeaconDependencyStatus::UnavailableMissing;
    else if (!open())
        status = BeaconDependencyStatus::UnavailablePermission;
    ServiceTask<BeaconDependencyStatus> task;
    // The answer comes in a later frame, as a device check's would.
    if (Engine* e = Engine::current())
        e->mainThread().post([task, status] { task.complete(status); });
    else
        task.complete(status);
    return task;
}

void LocalBeacon::setAnalyticsCollectionEnabled(bool enabled) {
    collection_ = enabled ? Collection::Enabled : Collection::Disabled;
    std::vector<std::string> waiting;
    // Empties the queue whichever way the choice goes: enabling writes the held lines in the order
    // they were logged, disabling discards them.
    waiting.swap(pending_);
    if (!enabled) return;
    for (const std::string& l : waiting)
        write(l);
}

void LocalBeacon::logEvent(std::string_view name, const std::vector<BeaconParameter>& parameters) {
    if (!validName(name)) {
        Log::write("analytics: dropped an event with the invalid name '" + std::string(name) + "'");
        return;
    }
    // One bad parameter name drops the whole event, not just that parameter.
    for (const BeaconParameter& p : parameters)
        if (!validName(p.name)) {
            Log::write("analytics: dropped event " + std::string(name) + ": invalid parameter name '" +
                       p.name + "'");
            return;
        }
    if (collection_ == Collection::Disabled) return;
    // Formatted now even if it has to wait, so a held event keeps the time it was logged.
    std::string line = eventLine(name, parameters, Application::now());
    if (collection_ == Collection::Enabled) {
        write(line);
        return;
    }
    // A full queue gives up its oldest line to make room for the newest.
    if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
    pending_.push_back(std::move(line));
}

void LocalBeacon::resetAnalyticsData() {
    pending_.clear();
    if (file_.empty()) return;
    // Opened first because the file may hold lines from before although nothing has been written
    // through this object yet.
    if (open()) out_.truncate();
}

bool LocalBeacon::open() {
    if (out_.isOpen()) return true;
    if (file_.empty()) return false;
    return out_.open(file_);
}

void LocalBeacon::write(const std::string& line) {
    if (!open()) {
        // Logged once, not for every event. The line is lost, but the next write tries to open the
        // file again.
        if (!complained_) Log::write("analytics: cannot write " + file_.string());
        complained_ = true;
        return;
    }
    // Flushed at once, so that nothing is lost when the game is killed.
    out_.append(line);
    ++written_;
}

}  // namespace engine::sdk
