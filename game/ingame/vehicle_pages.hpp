#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// Shows one of its children, the one for the vehicle being driven (child k for vehicle k, as the tool
/// panels are laid out), and hides the others: a help page per vehicle.
class VehiclePages : public engine::Component {
    DELVECRAFT_COMPONENT(VehiclePages)
public:
    void onEnable() override;
    /// The driven vehicle can change while it is shown.
    void update() override;

    static void reflect(engine::Reflector<VehiclePages>&) {}

private:
    void show();
    int shown_ = -2;
};
