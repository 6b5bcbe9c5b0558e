#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.hpp"

namespace engine {
class Camera;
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
        /// What is drawn flat on the ground at the place (a pad, painted lines), as world x and z bounds;
        /// empty (min above max) when nothing is.
        glm::vec2 padMin{1.0f}, padMax{-1.0f};
        bool hasPad() const { return padMin.x <= padMax.x; }
    };
    /// A stone in sight: a solid thing that looks like stone.
    struct Stone {
        engine::Handle<engine::GameObject> object;
        /// the middle of its solid shape, world space
        glm::vec3 centre{0.0f};
        /// its shape's bounds in world x and z, halved
        glm::vec2 halfSize{0.5f};
        /// it moves when pushed (it has a body of its own)
        bool loose = false;
        /// dust rises from it
        bool dusty = false;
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
    /// The level-complete dialog offers the next level (the last level's does not).
    bool nextLevelOffered = false;
    bool adOnScreen = false;
    // The controls on screen.
    bool drivingControls = false, toolControls = false, onFootControls = false;
    std::string objective, miniObjective;
    /// The tasks the task bar shows done, or -1 while it is hidden.
    float tasksDone = -1.0f;
    /// The task places marked on the map.
    std::vector<Marker> targets;
    /// The stones in sight within kStoneSight metres of the player's vehicle or character, and those seen
    /// there in the last kStoneMemory seconds (where they were last seen).
    std::vector<Stone> stones;
    static constexpr float kStoneSight = 80.0f;
    static constexpr double kStoneMemory = 120.0;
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
    /// The sticks on the tool panel shown, with the axes each one works (its label, as it were).
    struct Stick {
        engine::Handle<engine::Joystick> stick;
        std::string horizontal, vertical;
    };
    std::vector<Stick> toolSticks;
    /// The site's other vehicles, standing where the player sees them.
    std::vector<engine::Handle<engine::GameObject>> otherVehicles;

    /// Loose stones within `radius` metres of a point (across the ground), as a player sees them lying
    /// about or riding in something: where each is, nearest first.
    std::vector<glm::vec3> stonesNear(const glm::vec3& centre, float radius) const;
    /// Another vehicle by its name (what it is), or nullptr when it is not in sight.
    engine::GameObject* otherVehicle(const std::string& name) const;

    /// Looks again (once a frame).
    void look();
    bool ended() const { return levelComplete || levelFailed || timeUp; }

private:
    void lookForStones(const engine::Camera* camera);
    struct Seen {
        Stone stone;
        /// real seconds
        double at;
    };
    std::vector<Seen> remembered_;
};
