#include "game/aids/dumper_skill.hpp"

#include "engine/ui/joystick.hpp"
#include "game/aids/autopilot.hpp"

bool DumperSkill::drive(Autopilot& pilot) {
    const PlayerView& view = pilot.view();
    if (!view.toolControls || view.vehicleName != "DumperTruck") return false;
    for (const PlayerView::Stick& s : view.toolSticks)
        if (engine::Joystick* stick = s.stick.get(); stick && s.vertical == "Vertical1") {
            // Up all the way: the body rises as long as the stick is held, and stops at its highest.
            pilot.hands().push(*stick, {0.0f, 1.0f});
            pilot.doing("tip body");
            return true;
        }
    return false;
}
