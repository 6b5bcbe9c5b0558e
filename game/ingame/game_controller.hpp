#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The driving controller's pedal and steering-button handlers, by name, so the HUD's buttons can bind
/// to them. (Stand-in: the driving input fills these in.)
class GameController : public engine::Component {
    DELVECRAFT_COMPONENT(GameController)
public:
    static inline GameController* gameControllers = nullptr;

    void RacePressed() {}
    void RaceRelease() {}
    void ReversePressed() {}
    void ReverseRelease() {}
    void BreakPressed() {}
    void BreakReleased() {}
    void LeftTurn() {}
    void RightTurn() {}
    void Turnreleased() {}
    void resetInputs() {}
    void GetInVehicle() {}
    void GetOutVehicle() {}

    void start() override { gameControllers = this; }
    void onDestroy() override {
        if (gameControllers == this) gameControllers = nullptr;
    }

    static void reflect(engine::Reflector<GameController>& r) {
        using G = GameController;
        r.op("RacePressed", &G::RacePressed)
            .op("RaceRelease", &G::RaceRelease)
            .op("ReversePressed", &G::ReversePressed)
            .op("ReverseRelease", &G::ReverseRelease)
            .op("BreakPressed", &G::BreakPressed)
            .op("BreakReleased", &G::BreakReleased)
            .op("LeftTurn", &G::LeftTurn)
            .op("RightTurn", &G::RightTurn)
            .op("Turnreleased", &G::Turnreleased)
            .op("resetInputs", &G::resetInputs)
            .op("GetInVehicle", &G::GetInVehicle)
            .op("GetOutVehicle", &G::GetOutVehicle);
    }
};
