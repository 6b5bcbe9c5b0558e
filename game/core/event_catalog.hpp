#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

/// The hub's events by name, with a way to raise each from text arguments (for the input script and
/// tests). Throws std::invalid_argument when the arguments do not fit the payload.
struct EventCatalogEntry {
    const char* name;
    /// The payload as the script writes it, e.g. "BOOL TEXT".
    const char* payload;
    std::function<void(const std::vector<std::string>& args)> raise;
    /// Subscribes (true) or unsubscribes (false) the event trace of the state dump.
    std::function<void(bool)> trace;
};

/// Every raise of a hub event since the last call: {"event": name, "args": [...]} (consecutive repeats
/// are folded into one entry with a "count"). Empty until traceAllEvents(true).
nlohmann::json takeEventTrace();
void traceAllEvents(bool on);

const std::vector<EventCatalogEntry>& eventCatalog();
const EventCatalogEntry* findEvent(const std::string& name);
