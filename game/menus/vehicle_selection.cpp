/*
 * Pages through the garage's vehicles in a ring, sells them for cash and loads the neighbouring
 * scenes. NextVehicle() and PrevVehicle() work out an index and hand it to showVehicle(), which
 * swaps the active model and then refreshes the bars, the lock and the name. Cash, ownership and
 * the selected index live in Prefs, and setcash() and SetLock() read them back from there, so a
 * write has to come before the refresh. SetLock() also searches for the active model, so it has to
 * follow the swap.
 */
#include "game/menus/vehicle_selection.hpp"

#include <limits>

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
// An unset handle is skipped, so callers need no check of their own.
void setActive(const engine::Handle<GameObject>& o, bool on) {
    if (o) o->setActive(on);
}
// Reads a per-vehicle list that may be shorter than the row of models. An index outside it gives
// T{}: a price of 0, a bar target of 0 or an empty name. With three vehicles and two prices,
// at(vehicleprices, 2) is 0, so start() grants vehicle 2 as a free one.
template <class T>
T at(const std::vector<T>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : T{};
}
}  // namespace

int vehicleSelection::vehicleCount() const { return vehicle ? static_cast<int>(vehicle->childCount()) : 0; }

// A stored 1 is the one value that counts as owned; start() and BuyBtn() write it.
bool vehicleSelection::owned(int i) const { return Prefs::GetInt(SavedKeys::vehicleLock(i)) == 1; }

void vehicleSelection::start() {
    // A vehicle that costs nothing (the starter car) is the player's from a fresh install on.
    for (int i = 0; i < vehicleCount(); ++i)
        if (at(vehicleprices, i) == 0 && !owned(i)) Prefs::SetInt(SavedKeys::vehicleLock(i), 1);
    // The stored choice goes back to 0 to agree with vehiclecount, which starts at 0. No model is
    // activated here, so the scene has to come with child 0 as the active one.
    Prefs::SetInt(SavedKeys::vehicle, 0);
    SetProperties(0);
    AdsManager::instance()->ShowInterstitial();
    // The garage as first shown matches vehicle 0 and the stored cash.
    setcash();
    SetLock();
    showName();
}

// The name list is not a required field and may be empty or short, so the index is checked before
// the read.
void vehicleSelection::showName() {
    if (vehicleNameText && vehiclecount >= 0 && vehiclecount < static_cast<int>(vehicleNames.size()))
        vehicleNameText->text = vehicleNames[static_cast<size_t>(vehiclecount)];
}

// Restarts the four bars for a vehicle. The old fills are stopped first: one left running would
// add its own 0.02 to the same bar and go on towards the previous vehicle's target.
void vehicleSelection::SetProperties(int vehicleno) {
    stopAllRoutines();
    // barFill() can only raise a bar, so without this a bar left at 0.8 would stay there for a
    // vehicle whose target is 0.5.
    resetBars();
    startRoutine(SpeedBarfill(vehicleno));
    startRoutine(EngineBarFill(vehicleno));
    startRoutine(SteerBarFill(vehicleno));
    startRoutine(PowerBarFill(vehicleno));
}

void vehicleSelection::resetBars() {
    for (auto* bar : {SpeedBar.get(), engineBar.get(), SteerBar.get(), Powerbar.get()})
        if (bar) bar->setFillAmount(0.0f);
}

// The bar and target are taken by value, so the routine keeps its own copies while it is
// suspended. A target of 0.05 goes 0.02, 0.04, 0.06 and stops; a target of 0 still takes one step,
// to 0.02.
engine::Routine vehicleSelection::barFill(engine::Handle<engine::Image> bar, float target) {
    // Rises by 0.02 a frame and stops at the first step above the target; the image keeps the fill
    // within 0..1, so a target of 1 or more waits at a full bar until the next page turn.
    while (bar && !(bar->fillAmount() > target)) {
        co_await engine::waitSeconds(0.0);
        // The image may have gone during the wait, so the handle is tested again before it is
        // used.
        if (!bar) break;
        bar->setFillAmount(bar->fillAmount() + 0.02f);
    }
}

engine::Routine vehicleSelection::SpeedBarfill(int n) { return barFill(SpeedBar, at(SpeedBarValue, n)); }
engine::Routine vehicleSelection::EngineBarFill(int n) { return barFill(engineBar, at(EngineBarValue, n)); }
engine::Routine vehicleSelection::SteerBarFill(int n) { return barFill(SteerBar, at(SteerBarValue, n)); }
engine::Routine vehicleSelection::PowerBarFill(int n) { return barFill(Powerbar, at(PowerBarValue, n)); }

// Expects an index in 0..vehicleCount()-1, which the two paging methods ensure. The old model is
// hidden first, while vehiclecount still names it.
void vehicleSelection::showVehicle(int index) {
    if (GameObject* shown = vehicle ? vehicle->child(static_cast<size_t>(vehiclecount)) : nullptr)
        shown->setActive(false);
    vehiclecount = index;
    if (GameObject* next = vehicle ? vehicle->child(static_cast<size_t>(vehiclecount)) : nullptr)
        next->setActive(true);
    // Browsing stores the index of a locked vehicle too; the ownership test is left to Play().
    Prefs::SetInt(SavedKeys::vehicle, vehiclecount);
    SetProperties(vehiclecount);
    SetLock();
    showName();
}

void vehicleSelection::NextVehicle(GameObject* obj) {
    EventManager::ClickSoundEvent.raise();
    setButtonScale(obj, 0.8f);
    const int n = vehicleCount();
    if (n == 0) return;
    // Past the last vehicle it wraps to the first: with four, 3 goes to 0. With a single vehicle
    // the same one is shown again and its bars refill.
    showVehicle(vehiclecount + 1 >= n ? 0 : vehiclecount + 1);
}

void vehicleSelection::PrevVehicle(GameObject* obj) {
    EventManager::ClickSoundEvent.raise();
    setButtonScale(obj, 0.8f);
    const int n = vehicleCount();
    if (n == 0) return;
    // Wraps the other way: with four vehicles, 0 goes to 3.
    showVehicle(vehiclecount - 1 < 0 ? n - 1 : vehiclecount - 1);
}

void vehicleSelection::BuyBtn(GameObject*) {
    EventManager::ClickSoundEvent.raise();
    const int price = at(vehicleprices, vehiclecount);
    const int cash = Prefs::GetInt(SavedKeys::cash);
    // Cash equal to the price is enough: 500 for a price of 500 leaves 0. With less, the warning
    // opens and nothing is written.
    if (cash < price) {
        setActive(cashWaringDialoge, true);
        return;
    }
    {
        // The cash and the vehicle change hands together or not at all.
        Prefs::Transaction purchase;
        // With a balance of 2147483647 and a price of -1 the difference does not fit an int, so
        // the balance stays at the maximum.
        int left = 0;
        // A negative price (a designer's slip) must not wrap a large balance round.
        if (__builtin_sub_overflow(cash, price, &left)) left = std::numeric_limits<int>::max();
        Prefs::SetInt(SavedKeys::cash, left);
        Prefs::SetInt(SavedKeys::vehicleLock(vehiclecount), 1);
    }
    // The transaction object is gone by now, its block having closed, and both refreshes read the
    // new values from Prefs.
    setcash();
    SetLock();
    setActive(ConratulationDialoge, true);
    if (ConratulationDialoge_text) ConratulationDialoge_text->text = purchaseMessage(vehiclecount);
}

std::string vehicleSelection::purchaseMessage(int i) const {
    const std::string name = at(vehicleNames, i);
    if (name.empty()) return "Congratulations! The vehicle is yours: drive it in free mode.";
    return "Congratulations! " + name + " unlocked: drive it in free mode.";
}

void vehicleSelection::setcash() {
    if (cashtext) cashtext->text = std::to_string(Prefs::GetInt(SavedKeys::cash));
}

// Ownership is judged by the first active model, the price text by vehiclecount; showVehicle()
// keeps the two in step. With no model active, shown stays -1 and the garage shows as locked.
// Hiding the buy button on an owned vehicle keeps it from being bought again.
void vehicleSelection::SetLock() {
    int shown = -1;
    for (int i = 0; i < vehicleCount(); ++i)
        if (vehicle->child(static_cast<size_t>(i))->activeSelf()) {
            shown = i;
            break;
        }
    if (shown >= 0 && owned(shown)) {
        setActive(Buybtn, false);
        setActive(vehiclelock, false);
    } else {
        setActive(Buybtn, true);
        setActive(vehiclelock, true);
        if (vehicleprice) vehicleprice->text = std::to_string(at(vehicleprices, vehiclecount));
    }
}

void vehicleSelection::Locked() { setActive(lockedDialoge, true); }

void vehicleSelection::lockedOKBtn(GameObject*) {
    EventManager::ClickSoundEvent.raise();
    setActive(lockedDialoge, false);
}

void vehicleSelection::CashWarningBack() {
    EventManager::ClickSoundEvent.raise();
    setActive(cashWaringDialoge, false);
}

void vehicleSelection::Congrats_Ok() {
    EventManager::ClickSoundEvent.raise();
    setActive(ConratulationDialoge, false);
}

void vehicleSelection::Play(GameObject* obj) {
    EventManager::ClickSoundEvent.raise();
    setButtonScale(obj, 0.8f);
    // A vehicle not owned is not driven for free: the locked dialog says how to open it.
    if (!owned(vehiclecount)) {
        Locked();
        return;
    }
    engine::Log::write("vehicle no : " + std::to_string(Prefs::GetInt(SavedKeys::vehicle)));
    // The target depends on the build order of the scenes: a garage at index 3 opens 4 here and 2
    // in Back().
    engine::SceneManager::loadScene(engine::SceneManager::activeScene().buildIndex() + 1);
}

void vehicleSelection::Back(GameObject* obj) {
    EventManager::ClickSoundEvent.raise();
    setButtonScale(obj, 0.8f);
    engine::SceneManager::loadScene(engine::SceneManager::activeScene().buildIndex() - 1);
}

// Undoes the 0.8 scale that the paging, Play and Back buttons take when pressed.
void vehicleSelection::ButtonReleased(GameObject* btn) { setButtonScale(btn, 1.0f); }

// The strings are the names the reflector knows these members by, apart from the C++ identifiers,
// so renaming a member leaves them as they are. The lists and vehicleNameText are not marked
// required: at() and showName() cope with their absence.
void vehicleSelection::reflect(engine::Reflector<vehicleSelection>& r) {
    r.field("vehicle", &vehicleSelection::vehicle).required();
    r.field("vehiclelock", &vehicleSelection::vehiclelock).required();
    r.field("lockedDialoge", &vehicleSelection::lockedDialoge).required();
    r.field("Buybtn", &vehicleSelection::Buybtn).required();
    r.field("cashtext", &vehicleSelection::cashtext).required();
    r.field("vehicleprice", &vehicleSelection::vehicleprice).required();
    r.field("vehicleprices", &vehicleSelection::vehicleprices);
    r.field("cashWaringDialoge", &vehicleSelection::cashWaringDialoge).required();
    r.field("ConratulationDialoge", &vehicleSelection::ConratulationDialoge).required();
    r.field("ConratulationDialoge_text", &vehicleSelection::ConratulationDialoge_text).required();
    r.field("SpeedBar", &vehicleSelection::SpeedBar).required();
    r.field("engineBar", &vehicleSelection::engineBar).required();
    r.field("SteerBar", &vehicleSelection::SteerBar).required();
    r.field("Powerbar", &vehicleSelection::Powerbar).required();
    r.field("SpeedBarValue", &vehicleSelection::SpeedBarValue);
    r.field("EngineBarValue", &vehicleSelection::EngineBarValue);
    r.field("SteerBarValue", &vehicleSelection::SteerBarValue);
    r.field("PowerBarValue", &vehicleSelection::PowerBarValue);
    r.field("vehicleNames", &vehicleSelection::vehicleNames);
    r.field("vehicleNameText", &vehicleSelection::vehicleNameText);
    r.op("NextVehicle", &vehicleSelection::NextVehicle);
    r.op("PrevVehicle", &vehicleSelection::PrevVehicle);
    r.op("BuyBtn", &vehicleSelection::BuyBtn);
    r.op("Locked", &vehicleSelection::Locked);
    r.op("lockedOKBtn", &vehicleSelection::lockedOKBtn);
    r.op("CashWarningBack", &vehicleSelection::CashWarningBack);
    r.op("Congrats_Ok", &vehicleSelection::Congrats_Ok);
    r.op("Play", &vehicleSelection::Play);
    r.op("Back", &vehicleSelection::Back);
    r.op("ButtonReleased", &vehicleSelection::ButtonReleased);
}
