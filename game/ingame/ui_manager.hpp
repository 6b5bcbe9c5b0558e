#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/ui/slider.hpp"

/// The level's heads-up display: driving and tool panels, the task bar and the dialogs.
class UIManager : public engine::Component {
    DELVECRAFT_COMPONENT(UIManager)
public:
    static inline UIManager* instance = nullptr;

    engine::Handle<engine::Slider> taskBar;
    engine::Handle<engine::GameObject> switchControlsBtn;
    engine::Handle<engine::GameObject> GetOutTheCarBtn;
    engine::Handle<engine::GameObject> drillerOnBtn;
    engine::Handle<engine::GameObject> drillerOffBtn;
    engine::Handle<engine::GameObject> VehicleControls;
    engine::Handle<engine::GameObject> VehicleToolControls;

    void awake() override;
    void onDestroy() override;

    /// One finished task: the task bar goes up by one.
    void AddTask();

    static void reflect(engine::Reflector<UIManager>& r);
};
