#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// An enterable car's parts that the player character uses to get in and out: where the character
/// stands to open the door, the door on its hinge, the seat, and the door zone beside the door. While the
/// player sits in it, it shows the get-out button whenever the car is slow enough to leave and a request
/// would be taken; a car nobody sits in leaves the button alone (a parked car must not put it up over
/// another vehicle's controls).
class CarComponents : public engine::Component {
    DELVECRAFT_COMPONENT(CarComponents)
public:
    /// where the character stands to open the door, facing the way it faces
    engine::Handle<engine::GameObject> handleTrigger;
    /// the door; it turns about its local vertical axis to open (45 degrees) and close (0)
    engine::Handle<engine::GameObject> door;
    /// the seat; the character rides on it while inside
    engine::Handle<engine::GameObject> sitPoint;
    /// the door zone: a trigger volume tagged "HandleTrigger" beside the door
    engine::Handle<engine::GameObject> DoorTrigger;
    /// The car's own driver is at the wheel (cleared as the player climbs in).
    bool driving = true;

    /// metres per second up to which the get-out button shows
    static constexpr float kGetOutSpeed = 2.0f;

    void update() override;
    void onDisable() override;

    /// The player character sits in this car (from the moment the driving controls come on until he
    /// starts to get out).
    void setSeated(bool seated) { seated_ = seated; }

    static void reflect(engine::Reflector<CarComponents>& r);

private:
    /// Lets go of the get-out button if this car put it up.
    void hideGetOut();
    bool seated_ = false;
    bool showsGetOut_ = false;
};
