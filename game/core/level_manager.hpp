#pragma once
#include <iterator>
#include <string>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// Turns the stored level number into a running level: pauses play, clears the task counters, brings
/// out the level's object and vehicle, sets the task totals and raises the first objective. Holds the
/// class-wide counters the missions count into, and moves the combined level from stage to stage.
///
/// Its own children are the level objects, in level order; each has a "vehiclepos" child (the start
/// pose of the level's vehicle) and levels 5, 7 and 8 a "dumperpos" child.
class LevelManager : public engine::Component {
    DELVECRAFT_COMPONENT(LevelManager)
public:
    // Class-wide counters and totals; cleared at every level start and stage change.
    static inline int EngineerTasks = 0;
    static inline int dumperStonesTasks = 0;
    static inline int dumperTasks = 0;
    static inline int excavatorTasks = 0;
    static inline int plowedStoneCount = 0;
    static inline int dumperTotalTasks = 0;
    static inline int dumperStonesTotalTasks = 0;
    static inline int excavatorTotalTasks = 0;
    static inline int drillerTotalTasks = 0;
    static inline int plowTotalTasks = 0;
    static inline int EngineerTotalTasks = 0;
    static inline int totalTasks = 0;
    static inline LevelManager* instance = nullptr;
    /// Whether a vehicle change puts the new vehicle on the stage's start marker.
    static inline bool isChangePos = true;
    /// The level the player started; stays 9 while the combined level runs its stages.
    static inline int ActuallLevel = 0;

    engine::Handle<engine::GameObject> DrillerBtn;
    engine::Handle<engine::GameObject> vehicles;
    engine::Handle<engine::GameObject> currentActiveLevel;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void onDestroy() override;

    /// Switches the combined level to the stage of level levelnum.
    void ResetValues(int levelnum);
    void GetVehiclePos(engine::GameObject* vehicle);
    void DelaySwitchControls();
    void FreezeDumper();
    void DelayInSwitching();

    int levelCount() const { return static_cast<int>(gameObject().childCount()); }
    /// The combined level's stages, in the order it plays them (the level numbers whose places they use).
    static constexpr int kCombinedStages[] = {1, 2, 3, 5, 6};
    static constexpr int kCombinedStageCount = static_cast<int>(std::size(kCombinedStages));
    /// Where the combined level is: its running stage's place in the chain (1 to kCombinedStageCount), or
    /// 0 in any other level (and for a stage the chain does not play).
    int stage() const { return stage_; }
    /// Level object of level n (1-based), or nullptr.
    engine::GameObject* levelObject(int n) const;

    /// The class-wide state as at program start (tests).
    static void resetClassState();
    static void clearCounters();

    static void reflect(engine::Reflector<LevelManager>& r);

private:
    void setUpLevel(int n);
    void setUpStage(int levelnum);
    void dumperSetUp();
    void moveDumperToMarker();
    /// The vehicle chosen in the garage, or vehicle 0 when the saved index names none.
    int chosenVehicle() const;
    /// The vehicle's tool panel has sticks to work its tool with (the excavator's arm, the dumper's body).
    bool hasToolSticks(int vehicleIndex) const;
    static constexpr int kDriller = 1;
    void sumTotals();
    int childCountOf(int childIndex) const;
    void objective(const std::string& text);
    void vehicle(int index);
    void activate(engine::Handle<engine::GameObject>& h, bool on);
    /// Children of the active level object tagged so.
    int taggedChildren(const char* tag) const;
    void noteStage(int levelnum);
    int stage_ = 0;
};
