/*
 * Runs the level menu from three parents kept in step, where the child at index i of each belongs
 * to level i + 1. On opening, level 1 goes into the save store and lock overlays are switched on
 * from the stored unlock number. From then on the overlays themselves are the record of what is
 * locked: a pick is refused when its overlay is active. An accepted pick moves the highlight and
 * the picture to the new level and stores its number, so starting the game only has to load a
 * scene.
 */
#include "game/menus/level_selection_script.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/key_value_store.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/saved_keys.hpp"
#include "game/menus/menu_animation.hpp"
#include "game/services/ads_manager.hpp"

using engine::GameObject;
using engine::Prefs;

namespace {
// The sign is tested before the cast: level 0 gives index -1, which would become a huge number as
// a size_t.
GameObject* childOf(const engine::Handle<GameObject>& parent, int i) {
    return parent && i >= 0 ? parent->child(static_cast<size_t>(i)) : nullptr;
}
void setActive(GameObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

// Null when the level has no button; setActive() accepts that, so callers need no check of their
// own.
GameObject* LevelSelectionScript::highlight(int levelnum) const {
    GameObject* button = childOf(levels, levelnum - 1);
    return button ? button->child(0) : nullptr;
}

void LevelSelectionScript::start() {
    // Stored at once, so pressing Start without a pick still has a level that matches the screen.
    // It also replaces the free mode number that ModeSelection::Free() may have left.
    Prefs::SetInt(SavedKeys::levelno, 1);
    // Only remembered, not switched on, so that the first pick has a picture to hide.
    prevLevelImage = childOf(levelImages, 0);
    setActive(highlight(1), true);
    SetLock();
    AdsManager::instance()->ShowInterstitial();
}

void LevelSelectionScript::SetLock() {
    // On a first run only level 1 is open.
    if (!Prefs::HasKey(SavedKeys::unlocklevelno)) Prefs::SetInt(SavedKeys::unlocklevelno, 1);
    prevlevelNum = 1;
    // With 3 stored, the loop below runs i = 3 to 9 and locks levels 4 to 10. With 10 or more it
    // makes no pass, and with 0 or less it locks level 1 too.
    const int unlocked = Prefs::GetInt(SavedKeys::unlocklevelno);
    engine::Log::write("Unlock levelnumber : " + std::to_string(unlocked));
    // Levels past the highest open one show their lock; overlays are never switched off here.
    for (int i = std::max(unlocked, 0); i <= 9; ++i) setActive(childOf(levelsLock, i), true);
}

bool LevelSelectionScript::isLocked(int n) const {
    // A level without an overlay counts as open.
    GameObject* lock = childOf(levelsLock, n - 1);
    return lock && lock->activeSelf();
}

void LevelSelectionScript::LevelSelect(int levelnum) {
    EventManager::ClickSoundEvent.raise();
    if (levelnum < 1 || !childOf(levels, levelnum - 1)) {
        engine::Log::write("no level button " + std::to_string(levelnum));
        return;
    }
    if (isLocked(levelnum)) return;
    // Off comes before on, so picking the level already selected leaves its highlight and picture
    // showing; the other order would turn them dark.
    setActive(highlight(prevlevelNum), false);
    setActive(highlight(levelnum), true);
    setActive(prevLevelImage.get(), false);
    prevLevelImage = childOf(levelImages, levelnum - 1);
    setActive(prevLevelImage.get(), true);
    Prefs::SetInt(SavedKeys::levelno, levelnum);
    prevlevelNum = levelnum;
}

void LevelSelectionScript::LockClicked() { EventManager::ClickSoundEvent.raise(); }

void LevelSelectionScript::LockDialogeOkBtn(GameObject* obj) {
    EventManager::ClickSoundEvent.raise();
    setButtonScale(obj, 0.8f);
    setActive(lockDialog.get(), false);
}

void LevelSelectionScript::Start(GameObject* obj) {
    EventManager::ClickSoundEvent.raise();
    setActive(loading.get(), true);
    setButtonScale(obj, 0.8f);
    // Two scenes on passes over the garage, which ModeSelection reaches directly in free mode.
    engine::SceneManager::loadScene(engine::SceneManager::activeScene().buildIndex() + 2);
}

void LevelSelectionScript::BackClicked(GameObject* obj) {
    EventManager::ClickSoundEvent.raise();
    setButtonScale(obj, 0.8f);
    engine::SceneManager::loadScene(engine::SceneManager::activeScene().buildIndex() - 1);
}

void LevelSelectionScript::ButtonReleased(GameObject* obj) { setButtonScale(obj, 1.0f); }

void LevelSelectionScript::reflect(engine::Reflector<LevelSelectionScript>& r) {
    r.field("levels", &LevelSelectionScript::levels).required();
    r.field("levelsLock", &LevelSelectionScript::levelsLock).required();
    r.field("levelImages", &LevelSelectionScript::levelImages).required();
    r.field("lockDialog", &LevelSelectionScript::lockDialog).required();
    r.field("loading", &LevelSelectionScript::loading).required();
    r.op("LevelSelect", &LevelSelectionScript::LevelSelect);
    r.op("LockClicked", &LevelSelectionScript::LockClicked);
    r.op("LockDialogeOkBtn", &LevelSelectionScript::LockDialogeOkBtn);
    r.op("Start", &LevelSelectionScript::Start);
    r.op("BackClicked", &LevelSelectionScript::BackClicked);
    r.op("ButtonReleased", &LevelSelectionScript::ButtonReleased);
}
