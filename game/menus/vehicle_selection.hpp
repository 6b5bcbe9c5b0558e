#pragma once
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/data/reflect.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

/// The garage: pages through the vehicles with their performance bars, buys them with cash, and plays
/// the one shown in free mode. The shown vehicle's index is stored for the level scene.
class vehicleSelection : public engine::Component {
    DELVECRAFT_COMPONENT(vehicleSelection)
public:
    /// Child i is vehicle i's display model; exactly one is active.
    engine::Handle<engine::GameObject> vehicle;
    engine::Handle<engine::GameObject> vehiclelock;
    engine::Handle<engine::GameObject> lockedDialoge;
    engine::Handle<engine::GameObject> Buybtn;
    engine::Handle<engine::Text> cashtext;
    engine::Handle<engine::Text> vehicleprice;
    std::vector<int> vehicleprices;
    engine::Handle<engine::GameObject> cashWaringDialoge;
    engine::Handle<engine::GameObject> ConratulationDialoge;
    engine::Handle<engine::Text> ConratulationDialoge_text;
    engine::Handle<engine::Image> SpeedBar, engineBar, SteerBar, Powerbar;
    /// Target fill (0..1) of each bar, by vehicle index.
    std::vector<float> SpeedBarValue, EngineBarValue, SteerBarValue, PowerBarValue;
    /// The name shown for each vehicle, by vehicle index, and the label that shows it.
    std::vector<std::string> vehicleNames;
    engine::Handle<engine::Text> vehicleNameText;
    int vehiclecount = 0;

    void start() override;
    void NextVehicle(engine::GameObject* obj);
    void PrevVehicle(engine::GameObject* obj);
    void BuyBtn(engine::GameObject* obj);
    void Locked();
    void lockedOKBtn(engine::GameObject* obj);
    void CashWarningBack();
    void Congrats_Ok();
    void Play(engine::GameObject* obj);
    void Back(engine::GameObject* obj);
    void ButtonReleased(engine::GameObject* btn);

    int vehicleCount() const;
    /// Whether the player owns vehicle i: bought, or free (a price of 0, the starter car).
    bool owned(int i) const;
    /// What the purchase-done dialog says after buying vehicle i, by its name.
    std::string purchaseMessage(int i) const;
    static void reflect(engine::Reflector<vehicleSelection>& r);

private:
    void SetProperties(int vehicleno);
    void resetBars();
    void setcash();
    void SetLock();
    void showName();
    void showVehicle(int index);
    engine::Routine barFill(engine::Handle<engine::Image> bar, float target);
    engine::Routine SpeedBarfill(int vehicleno);
    engine::Routine EngineBarFill(int vehicleno);
    engine::Routine SteerBarFill(int vehicleno);
    engine::Routine PowerBarFill(int vehicleno);
};
