#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

class Inputs;

/// Owns the level's vehicles (its children, by index) and the player character: makes a vehicle the
/// driven one, switches between driving and walking, and holds a vehicle by its brake while its tool works.
class VehicleManager : public engine::Component {
    DELVECRAFT_COMPONENT(VehicleManager)
public:
    static inline VehicleManager* instance = nullptr;

    engine::Handle<engine::GameObject> chracterPlayer;
    engine::Handle<engine::GameObject> currentVehicle;
    int activeVehicleNo = 0;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void ChangeVehicle(int index);
    void ChangeVehicleAndTps(bool temp);
    void FreezeVehicle(bool temp);

    /// The input block of a vehicle, or nullptr when it has no controller.
    static Inputs* inputsOf(engine::GameObject* vehicle);
    static void reflect(engine::Reflector<VehicleManager>& r);
};
