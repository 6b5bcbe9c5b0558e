#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// What a level's end means for the player's progress: the reward and the career unlock for a completion,
/// the freeze behind the end dialog, the analytics of the level's start and completion, the review
/// request and the end-of-level ads. A level ends once, with the first outcome raised.
class Game_EndStatus_Manager : public engine::Component {
    DELVECRAFT_COMPONENT(Game_EndStatus_Manager)
public:
    /// The level's outcome has been handled.
    bool isdone = false;

    void LevelComplete();
    void LevelFail();
    void TimesUp();

    void onEnable() override;
    void onDisable() override;
    void start() override;

    static void reflect(engine::Reflector<Game_EndStatus_Manager>& r);

private:
    void endOfLevel();
};
