#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.hpp"

namespace engine {
class GameObject;
class Joystick;
}  // namespace engine

/// What a player sees of the running level, and nothing more: the HUD's dialogs, panels and texts, the
/// places marked on the map, and where their own vehicle or character is, which way it faces and how fast
/// it goes. The autopilot decides from this alone.
struct PlayerView {
    struct Marker {
        /// world x and z
        glm::vec2 at{0.0f};
        std::string icon;
        engine::Handle<engine::GameObject> object;
    };
    struct Pose {
        bool seen = false;
        glm::vec3 position{0.0f};
        /// degrees from +z towards +x
        float heading = 0.0f;
        /// metres per second along its heading (negative backwards)
        float forwardSpeed = 0.0f;
        float speed = 0.0f;
    };

    bool inLevel = false;
    // Dialogs over the game.
    bool objectiveOpen = false, howToPlayOpen = false, helpOpen = false, pauseOpen = false;
    bool levelComplete = false, levelFailed = false, timeUp = false, loading = false;
    bool adOnScreen = false;
    // The controls on screen.
    bool drivingControls = false, toolControls = false, onFootControls = false;
    std::string objective, miniObjective;
    /// The task places marked on the map.
    std::vector<Marker> targets;
    /// The vehicle the player has now, its name (what it is), and the character.
    engine::Handle<engine::GameObject> vehicle;
    std::string vehicleName;
    Pose vehiclePose;
    engine::Handle<engine::GameObject> character;
    Pose characterPose;
    /// The zone by the driver's door of the player's vehicle, where the get-in button comes up.
    engine::Handle<engine::GameObject> doorZone;
    /// The on-screen stick that walks the character.
    engine::Handle<engine::Joystick> walkStick;
    /// degrees: which way the game's camera looks
    float cameraHeading = 0.0f;

    /// Looks again (once a frame).
    void look();
    bool ended() const { return levelComplete || levelFailed || timeUp; }
};
