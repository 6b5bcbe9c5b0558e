#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The dumper truck's body in its missions: it counts the stones the excavator drops onto it (each once),
/// grows the sand heap in its body when the excavator pours, answers its parking place (the delivery, or
/// the place where the load is to be tipped: the truck stands still there and its tool panel comes up) and
/// water, and switches its load objects on the hub's requests.
class DumperTruckTasks : public engine::Component {
    DELVECRAFT_COMPONENT(DumperTruckTasks)
public:
    /// the sand heap in the body
    engine::Handle<engine::GameObject> DumperSand;
    /// the heap's scale step while it fills
    float fillingSpeedCounter = 0.01f;
    /// progress of the running fill; 0 between fills
    float counter = 0.0f;
    /// a collider above the body, while the excavator loads
    engine::Handle<engine::GameObject> UperCollider;
    /// the body's load of stones; its children are the stone models shown in the body
    engine::Handle<engine::GameObject> stones;
    /// the loading of stones has ended
    bool isDonewithStones = false;

    /// Heap growth per pour: the fill steps until it reaches this.
    static constexpr float kFillTarget = 0.3f;

    void onEnable() override;
    void onDisable() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider& other) override;

    // Hub handlers.
    void DumperSandFilling();
    void DumperUpperCollider(bool isActive);
    void DumperSandScale();
    void DumperStones(bool isActive);
    /// The body counts as loaded with stones.
    void ActiveStones();

    static void reflect(engine::Reflector<DumperTruckTasks>& r);

private:
    engine::Routine fill(float target);
};
