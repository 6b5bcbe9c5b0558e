#include "game/missions/engr_working.hpp"

#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/animator.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/game_end_status_manager.hpp"
#include "game/ingame/drive_vehicle.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/ingame/ui_manager.hpp"
#include "game/missions/mission_places.hpp"

using engine::GameObject;

namespace {
void setActive(engine::Handle<GameObject>& h, bool on) {
    if (GameObject* o = h.get()) o->setActive(on);
}
}  // namespace

// The component must be enabled when the bomb goes off, or neither dust nor crushed stones appear.
void EngrWorking::onEnable() { EventManager::DetonateBombEvent.add<&EngrWorking::Blast>(this); }
void EngrWorking::onDisable() { EventManager::DetonateBombEvent.remove<&EngrWorking::Blast>(this); }

bool EngrWorking::onFoot() const {
    // Getting in, sitting and getting out he rides with the car: the places he walks to are not for him.
    const DriveVehicle* dv = gameObject().getComponent<DriveVehicle>();
    return !dv || !dv->gettingOnCar;
}

void EngrWorking::onTriggerStay(engine::Collider& other) {
    // He may have got out of the car inside the spot: it takes the bomb as soon as he stands there.
    GameObject& o = other.gameObject();
    if (o.compareTag("timebomb") && onFoot()) plant(o);
}

void EngrWorking::plant(GameObject& spot) {
    spot.tag = "Untagged";  // the spot is used: it goes at the end of the frame
    setActive(characterTimeBomb, true);
    auto* anim = gameObject().getComponent<engine::Animator>();
    // As long as the clips playing now: one clip, one second; none, at once.
    const float d = anim ? static_cast<float>(anim->clipCount(0)) : 0.0f;
    if (anim) anim->setBool("BombFit", true);
    invoke(&EngrWorking::SetFixedTimeBomb, 1.5f);
    invoke(&EngrWorking::RestAnimValue, d);
    removeMapMarker(spot);
    destroy(&spot);
}

void EngrWorking::onTriggerEnter(engine::Collider& other) {
    GameObject& o = other.gameObject();
    if (o.compareTag("timebomb") && onFoot()) plant(o);
    if (o.compareTag("bombtrigger")) {
        if (auto* rb = gameObject().getComponent<engine::RigidBody>()) rb->setConstraints(engine::RigidbodyConstraints::FreezeAll);
        EventManager::ObjectiveDialogeEvent.raise(true, "Detonate the bomb: tap BLAST.");
        if (GameController* gc = GameController::gameControllers) gc->GetOutVehicle();
        if (UIManager* ui = UIManager::instance)
            if (GameObject* btn = ui->BombTriggerBtn.get()) btn->setActive(true);
        setActive(blastCamera, true);
        removeMapMarker(o);
        destroy(&o);
    }
    // Riding, the car meets the water for him.
    if (o.compareTag("water") && onFoot())
        Game_EndStatus_Manager::failLevel("The engineer walked into the water.");
}

void EngrWorking::SetFixedTimeBomb() {
    setActive(characterTimeBomb, false);
    setActive(FixedTimeBomb, true);
    // The trigger branch only sets BombFit, so it has to be cleared here.
    if (auto* anim = gameObject().getComponent<engine::Animator>()) anim->setBool("BombFit", false);
}

void EngrWorking::RestAnimValue() {
    setActive(BombTriggerPlace, true);
    EventManager::ObjectiveDialogeEvent.raise(
        true, "Go back to the car and follow the map to a safe distance to detonate the bomb.");
}

void EngrWorking::Blast() {
    // The dust starts at once and the crushed stones follow 0.3 s later. EngrCarWorking hides the
    // whole rocks on the same event, and neither handler depends on which runs first.
    invoke(&EngrWorking::ActiveCrushedStones, 0.3f);
    setActive(dustParticles, true);
}

void EngrWorking::ActiveCrushedStones() {
    // The task shows as done well before the level's outcome, which EngrCarWorking settles 3 s
    // after the blast.
    if (UIManager* ui = UIManager::instance) ui->AddTask();
    setActive(crushedStones, true);
}

void EngrWorking::reflect(engine::Reflector<EngrWorking>& r) {
    r.field("characterTimeBomb", &EngrWorking::characterTimeBomb)
        .field("FixedTimeBomb", &EngrWorking::FixedTimeBomb)
        .field("blastCamera", &EngrWorking::blastCamera)
        .field("crushedStones", &EngrWorking::crushedStones)
        .field("BombTriggerPlace", &EngrWorking::BombTriggerPlace)
        .field("dustParticles", &EngrWorking::dustParticles);
    r.op("SetFixedTimeBomb", &EngrWorking::SetFixedTimeBomb)
        .op("RestAnimValue", &EngrWorking::RestAnimValue)
        .op("Blast", &EngrWorking::Blast)
        .op("ActiveCrushedStones", &EngrWorking::ActiveCrushedStones);
}
