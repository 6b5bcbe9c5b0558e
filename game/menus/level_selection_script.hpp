#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The ten career levels: locks those past the highest open one, lets the player pick an open one and
/// starts it. Opening it always selects level 1.
class LevelSelectionScript : public engine::Component {
    DELVECRAFT_COMPONENT(LevelSelectionScript)
public:
    /// Child i is the button of level i + 1; each button's first child is its highlight.
    engine::Handle<engine::GameObject> levels;
    /// Child i covers level i + 1; all start inactive.
    engine::Handle<engine::GameObject> levelsLock;
    /// Child i shows level i + 1; the scene starts with level 1's picture shown.
    engine::Handle<engine::GameObject> levelImages;
    engine::Handle<engine::GameObject> lockDialog;
    engine::Handle<engine::GameObject> loading;
    engine::Handle<engine::GameObject> prevLevelImage;
    int prevlevelNum = 1;

    void start() override;
    void LevelSelect(int levelnum);
    void LockClicked();
    void LockDialogeOkBtn(engine::GameObject* obj);
    void Start(engine::GameObject* obj);
    void BackClicked(engine::GameObject* obj);
    void ButtonReleased(engine::GameObject* obj);

    /// Whether level n (1-based) shows its lock.
    bool isLocked(int n) const;
    static void reflect(engine::Reflector<LevelSelectionScript>& r);

private:
    void SetLock();
    engine::GameObject* highlight(int levelnum) const;
};
