/*
 * Holds the one installed analytics service, which use() sets without taking ownership, and gives
 * the text names of statuses and parameter types.
 */
#include "engine/sdk/beacon.hpp"

#include <stdexcept>

namespace engine::sdk {
namespace {
Beacon* g_beacon = nullptr;
}

Beacon::~Beacon() {
    // Clears the pointer only if this object is the installed one, so destroying a replaced
    // service does not uninstall its successor.
    if (g_beacon == this) g_beacon = nullptr;
}

Beacon* Beacon::current() {
    return g_beacon;
}
Beacon& Beacon::get() {
    if (!g_beacon) throw std::logic_error("no analytics service is installed");
    return *g_beacon;
}
void Beacon::use(Beacon* b) {
    g_beacon = b;
}

const char* dependencyStatusName(BeaconDependencyStatus s) {
    switch (s) {
        case BeaconDependencyStatus::Available:
            return "Available";
        case BeaconDependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case BeaconDependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case BeaconDependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case BeaconDependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "UnavailableOther";
}

const char* BeaconParameter::typeName() const {
    // The cases follow the order of the variant's alternatives; reordering those would mislabel
    // the values.
    switch (value.index()) {
        case 0:
            return "string";
        case 1:
            return "int64";
        default:
            return "double";
    }
}

}  // namespace engine::sdk
