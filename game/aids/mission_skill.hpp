#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

class Autopilot;

/// A vehicle's work that the autopilot knows beyond driving to the map's places: the drill, the plow, the
/// excavator's arm, tipping a body. Each frame the autopilot drives, it asks its mission skills in turn;
/// the first that takes the frame sets the inputs (through the autopilot's hands) and the others wait.
/// A skill sees only what a player sees (the autopilot's view) and acts only through its hands.
class MissionSkill {
public:
    virtual ~MissionSkill() = default;
    /// Takes this frame when the skill has work to do here: returns false to leave the frame to the
    /// autopilot's own driving (to the nearest place on the map).
    virtual bool drive(Autopilot& pilot) = 0;
    /// Forgets what it was doing (the run is over, a new scene starts).
    virtual void reset() {}
    /// Nothing has moved on for a while: gives up what it was after for now and plans afresh.
    virtual void stuck(Autopilot& /*pilot*/) { reset(); }
    /// Where the vehicle had better stand (world x and z) for work the skill cannot do from where it stands
    /// (a stone out of the arm's reach): the autopilot moves there when it is stuck. False: no such place.
    virtual bool placeToWork(Autopilot& /*pilot*/, glm::vec2& /*at*/) { return false; }
};

/// Every mission skill the autopilot has, in the order it asks them.
std::vector<std::unique_ptr<MissionSkill>> makeMissionSkills();
