/*
 * Lets a script or test raise the hub's events by name from text, and keeps a trace of what was
 * raised. A small factory per payload type builds a catalog entry holding two closures: one checks
 * and converts the arguments and raises the event, the other switches a recording listener on or
 * off. Those listeners write to one shared log, which takeEventTrace() hands over and empties. The
 * closures refer to the hub's static events directly, so an entry stays usable for the whole run.
 */
#include "game/core/event_catalog.hpp"

#include <charconv>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "game/core/event_manager.hpp"

namespace {
using Args = std::vector<std::string>;
using nlohmann::json;

json& traceLog() {
    static json t = json::array();
    return t;
}
constexpr size_t kMaxTrace = 500;

// Enums are recorded as their numbers, the same form in which a raise takes them, and objects as
// their scene path or null. Other payloads go to the JSON library unchanged.
template <class T>
json toJson(const T& v) {
    if constexpr (std::is_enum_v<T>) return static_cast<int>(v);
    else if constexpr (std::is_same_v<T, engine::GameObject*>) return v ? json(v->path()) : json(nullptr);
    else return v;
}

void record(const char* name, json args) {
    json& t = traceLog();
    // Only a repeat of the very last entry is folded; the same event with other arguments, or with
    // another event in between, gets a new entry. "count" is missing until the first repeat:
    // value() then supplies 1 and 2 is stored, and the next repeat makes it 3.
    if (!t.empty() && t.back()["event"] == name && t.back()["args"] == args) {
        t.back()["count"] = t.back().value("count", 1) + 1;
        return;
    }
    // At 500 entries the oldest makes room. Folded repeats have returned by now, so a long run of
    // one event pushes nothing out.
    if (t.size() >= kMaxTrace) t.erase(t.begin());
    t.push_back({{"event", name}, {"args", std::move(args)}});
}

// The leading + turns the captureless lambda into a plain function pointer, so the event's name
// has to travel as the context pointer. It must therefore outlive the subscription, which the
// string literals in the catalog do. Context and function together identify the listener; removing
// it before adding keeps a second trace(true) from recording each raise twice.
template <class... A>
std::function<void(bool)> tracer(const char* name, engine::Event<A...>& e) {
    return [name, &e](bool on) {
        auto fn = +[](void* ctx, A... a) { record(static_cast<const char*>(ctx), json::array({toJson(a)...})); };
        void* ctx = const_cast<char*>(name);
        e.removeRaw(ctx, fn);
        if (on) e.prependRaw(ctx, fn);
    };
}

// Runs before any argument is read, so the raise closures can index a[0] and a[1] freely. For
// "BOOL TEXT" the message reads "takes BOOL TEXT (2 arguments)".
void arity(const Args& a, size_t n, const char* payload) {
    if (a.size() != n) {
        throw std::invalid_argument(n == 0 ? std::string("takes no arguments")
                                           : std::string("takes ") + payload + " (" + std::to_string(n) +
                                                 " argument" + (n > 1 ? "s" : "") + ")");
    }
}
bool toBool(const std::string& s) {
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
    throw std::invalid_argument("expected true or false, got '" + s + "'");
}
int toInt(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be used up, so "12x" fails although 12 was read. from_chars also
    // refuses an empty string, a leading space, a plus sign and a number beyond int's range.
    if (ec != std::errc() || p != s.data() + s.size()) throw std::invalid_argument("expected an integer, got '" + s + "'");
    return v;
}
float toFloat(const std::string& s) {
    try {
        size_t used = 0;
        float v = std::stof(s, &used);
        // stof stops at the first character it cannot use, so "1.5x" is caught by the length. This
        // throw and stof's own, for no number or one out of range, end in the catch below, which
        // gives them one message.
        if (used != s.size()) throw std::invalid_argument("");
        return v;
    } catch (const std::exception&) {
        throw std::invalid_argument("expected a number, got '" + s + "'");
    }
}
engine::GameObject* toObject(const std::string& s) {
    engine::GameObject* o = engine::Engine::get().find(s);
    if (!o) throw std::invalid_argument("no object at path '" + s + "'");
    return o;
}

EventCatalogEntry none(const char* name, engine::Event<>& e) {
    return {name, "",
            [&e](const Args& a) {
                arity(a, 0, "");
                e.raise();
            },
            tracer(name, e)};
}
EventCatalogEntry boolean(const char* name, engine::Event<bool>& e) {
    return {name, "BOOL",
            [&e](const Args& a) {
                arity(a, 1, "BOOL");
                e.raise(toBool(a[0]));
            },
            tracer(name, e)};
}
EventCatalogEntry integer(const char* name, engine::Event<int>& e) {
    return {name, "INT",
            [&e](const Args& a) {
                arity(a, 1, "INT");
                e.raise(toInt(a[0]));
            },
            tracer(name, e)};
}
// The script writes the enumerator's number: "2" for an eModeState event raises Advanced.
template <class E>
EventCatalogEntry enumeration(const char* name, engine::Event<E>& e) {
    return {name, "INT",
            [&e](const Args& a) {
                arity(a, 1, "INT");
                e.raise(static_cast<E>(toInt(a[0])));
            },
            tracer(name, e)};
}
EventCatalogEntry real(const char* name, engine::Event<float>& e) {
    return {name, "NUMBER",
            [&e](const Args& a) {
                arity(a, 1, "NUMBER");
                e.raise(toFloat(a[0]));
            },
            tracer(name, e)};
}
EventCatalogEntry object(const char* name, engine::Event<engine::GameObject*>& e) {
    return {name, "PATH",
            [&e](const Args& a) {
                arity(a, 1, "PATH");
                e.raise(toObject(a[0]));
            },
            tracer(name, e)};
}
}  // namespace

// Built once, on the first call, and never changed afterwards, so pointers to its entries stay
// valid. An event added to the hub must also be listed here, or it can be neither raised by name
// nor traced.
const std::vector<EventCatalogEntry>& eventCatalog() {
    using E = EventManager;
    static const std::vector<EventCatalogEntry> all = {
        none("fillUpDumperSandEvent", E::fillUpDumperSandEvent),
        integer("VehicleChangeEvent", E::VehicleChangeEvent),
        boolean("SwitchToolControlsEvent", E::SwitchToolControlsEvent),
        boolean("SwitchTpsAndVehicleControlsEvent", E::SwitchTpsAndVehicleControlsEvent),
        integer("ToolSelectEvent", E::ToolSelectEvent),
        enumeration("VehicleTransmitionTypeEvent", E::VehicleTransmitionTypeEvent),
        boolean("StartEngineEvent", E::StartEngineEvent),
        object("SwitchVehicleControlsEvent", E::SwitchVehicleControlsEvent),
        enumeration("SwitchSteerControlEvent", E::SwitchSteerControlEvent),
        boolean("ManualGearChangeEvent", E::ManualGearChangeEvent),
        enumeration("SpeedoMeterEvent", E::SpeedoMeterEvent),
        object("MiniMapTargetEvent", E::MiniMapTargetEvent),
        enumeration("SetModeStateEvent", E::SetModeStateEvent),
        integer("CameraSettingEvent", E::CameraSettingEvent),
        boolean("GamePauseEvent", E::GamePauseEvent),
        none("GameCompleteEvent", E::GameCompleteEvent),
        none("GameFailEvent", E::GameFailEvent),
        none("GameTimeUpEvent", E::GameTimeUpEvent),
        none("RateUSEvent", E::RateUSEvent),
        none("RateUSLikeitEvent", E::RateUSLikeitEvent),
        none("RateUSNotNowEvent", E::RateUSNotNowEvent),
        {"ObjectiveDialogeEvent", "BOOL TEXT",
         [](const Args& a) {
             // Written out by hand because it is the one event with two payload values. The text
             // counts as a single argument, so words separated by spaces must arrive already
             // joined in one string.
             arity(a, 2, "BOOL TEXT");
             E::ObjectiveDialogeEvent.raise(toBool(a[0]), a[1]);
         },
         tracer("ObjectiveDialogeEvent", E::ObjectiveDialogeEvent)},
        boolean("HowToplayDialogeEvent", E::HowToplayDialogeEvent),
        none("ClickSoundEvent", E::ClickSoundEvent),
        boolean("ParkingBarActiveEvent", E::ParkingBarActiveEvent),
        real("ParkingBarProgressEvent", E::ParkingBarProgressEvent),
        boolean("CheckPointsCompleteStatusEvent", E::CheckPointsCompleteStatusEvent),
        none("SetDumperPositionEvent", E::SetDumperPositionEvent),
        boolean("DumperUpperColliderEvent", E::DumperUpperColliderEvent),
        none("DumperSandScaleEvent", E::DumperSandScaleEvent),
        boolean("DumperStonesEvent", E::DumperStonesEvent),
        boolean("ShowHelpScreenEvent", E::ShowHelpScreenEvent),
        boolean("GetInTheCarBtnEvent", E::GetInTheCarBtnEvent),
        boolean("GetOutTheCarBtnEvent", E::GetOutTheCarBtnEvent),
        none("DetonateBombEvent", E::DetonateBombEvent),
        boolean("DrillerStatusEvent", E::DrillerStatusEvent),
    };
    return all;
}

// Compares the text exactly, capitals included, and returns null for an unknown name.
const EventCatalogEntry* findEvent(const std::string& name) {
    for (auto& e : eventCatalog())
        if (name == e.name) return &e;
    return nullptr;
}

json takeEventTrace() {
    json out = json::array();
    // The swap leaves an empty array behind, so a repeat raised after this call starts a new entry
    // instead of adding to one already handed over.
    out.swap(traceLog());
    return out;
}

void traceAllEvents(bool on) {
    for (auto& e : eventCatalog()) e.trace(on);
    // Switching off also drops entries nobody has taken; switching on leaves the log as it is.
    if (!on) traceLog() = json::array();
}
