#include "game/ingame/ui_manager.hpp"

void UIManager::awake() { instance = this; }

void UIManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void UIManager::AddTask() {
    if (auto* bar = taskBar.get()) bar->setValue(bar->value() + 1.0f);
}

void UIManager::reflect(engine::Reflector<UIManager>& r) {
    r.field("taskBar", &UIManager::taskBar).required();
    r.field("switchControlsBtn", &UIManager::switchControlsBtn).required();
    r.field("GetOutTheCarBtn", &UIManager::GetOutTheCarBtn).required();
    r.field("drillerOnBtn", &UIManager::drillerOnBtn).required();
    r.field("drillerOffBtn", &UIManager::drillerOffBtn).required();
    r.field("VehicleControls", &UIManager::VehicleControls).required();
    r.field("VehicleToolControls", &UIManager::VehicleToolControls).required();
    r.op("AddTask", &UIManager::AddTask);
}
