#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "game/ingame/pedal_keys.hpp"

class Inputs;

/// The level's driving controls: what the on-screen pedals and steering buttons do to the active
/// vehicle's input block (the keyboard's and a pad's pedals work the same operations, see PedalKeys),
/// the get-in and get-out requests (with a 3-second lock-out), and the link to the vehicle the vehicle
/// manager announces.
class GameController : public engine::Component {
    DELVECRAFT_COMPONENT(GameController)
public:
    /// The active vehicle's controller; its input block is what the handlers write.
    engine::Handle<engine::VehicleController> carControls;
    /// seconds of lock-out left after a get-in or get-out request
    float drivingTimer = 0.0f;
    /// The player asked to drive (true) or to walk (false).
    static inline bool driving = false;
    static inline GameController* gameControllers = nullptr;

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void RacePressed();
    void RaceRelease();
    void ReversePressed();
    void ReverseRelease();
    void BreakPressed();
    void BreakReleased();
    void LeftTurn();
    void RightTurn();
    void Turnreleased();
    void resetInputs();
    void GetInVehicle();
    void GetOutVehicle();
    /// A get-in or get-out request would be taken now (the scene's controller is there and its lock-out
    /// is over): the get-in and get-out buttons show only then, so that a tap on either always counts.
    static bool takesRequests() { return gameControllers && gameControllers->drivingTimer == 0.0f; }
    void Restart();
    void SetVehicleControls(engine::GameObject* vehicle);

    static void resetClassState() {
        driving = false;
        gameControllers = nullptr;
    }
    static void reflect(engine::Reflector<GameController>& r);

private:
    /// The announced vehicle's input block, or nullptr before the first announcement.
    Inputs* inputs() const;
    PedalKeys pedalKeys_;
};
