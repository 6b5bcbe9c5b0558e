#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "game/aids/mission_skill.hpp"
#include "game/aids/player_hands.hpp"
#include "game/aids/player_view.hpp"
#include "game/aids/progress_watch.hpp"
#include "game/aids/route_planner.hpp"

/// Plays the running level as a player would, from what a player sees (PlayerView) with what a player's
/// hands do (PlayerHands): it closes the dialogs, walks to the car and gets in, drives to the places the
/// map marks, gets out where the level asks for it, and presses the buttons the level brings up. It holds
/// no pointer into mission code and raises no hub event.
///
/// It is made of skills, each a small steering loop over the view: driving a route, walking to a place,
/// getting in, pressing a button. A skill that makes no progress for a while backs off and tries again.
/// A vehicle's own work (the drill, the plow, the arm) comes from its MissionSkill, which uses the skills
/// below. Over them all a watch notices when nothing has moved on for a while (see ProgressWatch): the
/// autopilot then plans everything afresh, and, still stuck, backs off (out of a tool's panel, to where
/// its skill would rather work or a few metres away) and tries again.
class Autopilot {
public:
    Autopilot();
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    /// Looks at the level and sets the player's inputs for the coming frame. Call once before each frame.
    void step();
    /// The level's end dialog is up (complete, failed or time up).
    bool finished() const { return view_.ended(); }
    const PlayerView& view() const { return view_; }
    /// The skill at work and its target, for the state dump.
    nlohmann::json describe() const;
    /// Whether name is one of the skills describe() can give ("drive to place", "close dialog: ObjectiveOk").
    static bool isSkillName(const std::string& name);
    /// Lets go of everything (the run is over, or a new scene starts).
    void stop();
    /// Takes its hands off the controls for a while, remembering what it was doing (the script looks
    /// at something, then lets it play on).
    void pause();

    // What mission skills use.
    PlayerHands& hands() { return hands_; }
    /// Names the skill at work and its target for the dump.
    void doing(const std::string& skill, const glm::vec2* target = nullptr, const std::string& targetName = "");
    /// Drives the vehicle to goal by a planned route; true once within arrive and stopped.
    bool driveTo(const glm::vec2& goal, float arrive);
    /// Drives the vehicle at goal in a straight line at speed (negative: backwards), no route planned:
    /// for pushing and the last metres to a stone. True once within arrive.
    bool driveStraight(const glm::vec2& goal, float speed, float arrive);
    /// Drives at speed (m/s, negative: backwards) with the wheel held at steer (-1 left to 1 right): for
    /// turning on the spot in a few goes.
    void driveWithWheel(float steer, float speed);
    /// Brakes to a stop with the wheel straight.
    void stopVehicle();
    /// Holds the pedals for a wanted forward speed (m/s, 0 brakes), given the speed now.
    void pedals(float wantedSpeed, float speed);
    /// Taps op's button unless the same tap was made within the last second; false when not tapped.
    bool tapOnce(const std::string& op);
    /// The nearest marked place to from, if any.
    const PlayerView::Marker* nearestTarget(const glm::vec2& from) const;
    /// Real seconds (the autopilot's clock for being stuck and taps).
    double now() const;

private:
    struct Follow {
        std::vector<glm::vec2> route;
        size_t along = 0;
        glm::vec2 goal{0.0f};
        double plannedAt = -1e9;
        float bestDistance = 1e30f;
        double progressAt = 0.0;
        double backUntil = -1.0;
        int side = 1;
        void clear() {
            route.clear();
            along = 0;
            plannedAt = -1e9;
            bestDistance = 1e30f;
        }
    };

    bool closeDialogs();
    /// The frame's play: the level's buttons, on foot, driving or at a tool's panel.
    void play();
    /// Tells the watch what the frame's skill is after; when nothing has moved on for a while, plans
    /// again, or starts backing off.
    void watch();
    /// Backing off after a stall, while it takes the frame.
    bool recover();
    /// Gives up what the skills and routes were after: they plan afresh.
    void forgetPlans();
    void onFoot();
    void driving();
    /// With a tool's panel on screen: the vehicle's mission skill works it.
    void working();
    /// The first mission skill with work here takes the frame.
    bool skillsTakeFrame();
    /// Walks to goal; true once within arrive.
    bool walkTo(const glm::vec2& goal, float arrive);
    /// A route for the follower, planned again when the goal moved or the old one grew stale.
    void plan(Follow& f, const glm::vec2& from, const glm::vec2& goal, bool walking);
    /// The point `ahead` metres along the route from the traveller's place.
    glm::vec2 lookAhead(Follow& f, const glm::vec2& at, float ahead);

    PlayerView view_;
    PlayerHands hands_;
    RoutePlanner planner_;
    Follow drive_, walk_;
    std::string skill_ = "idle";
    std::string targetName_;
    glm::vec2 target_{0.0f};
    bool hasTarget_ = false;
    /// The camera's heading when the walking stick was pushed: the stick's "up" until it is let go.
    float stickFrame_ = 0.0f;
    bool stickHeld_ = false;
    /// real time of the last tap: the game gets a moment to answer before the next one
    double lastTap_ = -1e9;
    std::string lastTapOp_;
    bool wasDriving_ = false;
    bool wasWorking_ = false;
    std::vector<std::unique_ptr<MissionSkill>> skills_;
    ProgressWatch watch_;
    /// Backing off after a stall: out of the tool's panel, a move, back to the panel.
    struct Recovery {
        enum class Step { None, LeavePanel, Move, BackToPanel } step = Step::None;
        bool fromPanel = false;
        bool goalSet = false;
        glm::vec2 goal{0.0f};
        /// game seconds the step began
        double since = 0.0;
    } recovery_;
    /// back-offs so far: each goes the other way from the last
    int backOffs_ = 0;
};
