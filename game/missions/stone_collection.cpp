#include "game/missions/stone_collection.hpp"

#include "engine/physics/collider.hpp"
#include "game/core/level_manager.hpp"
#include "game/ingame/ui_manager.hpp"
#include "game/missions/mission_places.hpp"

using engine::GameObject;

void StoneCollection::onTriggerEnter(engine::Collider& other) {
    GameObject& stone = other.gameObject();
    if (!stone.compareTag("stone")) return;
    // Counted once: a stone pushed out and back in is no longer a "stone".
    stone.tag = "Untagged";
    // Where it was pushed it stays: out of the level object, which the combined level puts away at its next
    // stage, into the world.
    stone.setParent(nullptr, true);
    UIManager* ui = UIManager::instance;
    if (LevelManager::plowedStoneCount <= LevelManager::plowTotalTasks) {
        LevelManager::plowedStoneCount += 1;
        if (ui) ui->AddTask();
    }
    if (LevelManager::plowedStoneCount == LevelManager::plowTotalTasks) {
        if (ui) ui->MiniObjective(true, "Good job! Now park the tractor.");
        LevelManager* lm = LevelManager::instance;
        if (GameObject* level = lm ? lm->currentActiveLevel.get() : nullptr)
            if (GameObject* parking = level->child(0)) parking->setActive(true);
        removeMapMarker(gameObject());
        destroy(&gameObject());
    }
}
