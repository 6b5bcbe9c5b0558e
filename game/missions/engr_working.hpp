#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The engineer on foot in the blasting mission: plants the bomb on the rocks (with the planting
/// animation), reaches the safe distance (which brings up the bomb button and the view of the blast
/// site), and leaves dust and crushed stones when the bomb goes off. Water fails the level. The planting
/// spot and the water are his only on foot: riding in the car he passes over them.
class EngrWorking : public engine::Component {
    DELVECRAFT_COMPONENT(EngrWorking)
public:
    /// the bomb in the engineer's hands
    engine::Handle<engine::GameObject> characterTimeBomb;
    /// the bomb planted on the rocks
    engine::Handle<engine::GameObject> FixedTimeBomb;
    /// the view of the blast site
    engine::Handle<engine::GameObject> blastCamera;
    /// the crushed stones left after the blast
    engine::Handle<engine::GameObject> crushedStones;
    /// the safe-distance trigger (tagged "bombtrigger"), off until the bomb is planted
    engine::Handle<engine::GameObject> BombTriggerPlace;
    /// the dust of the blast
    engine::Handle<engine::GameObject> dustParticles;

    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;

    void SetFixedTimeBomb();
    void RestAnimValue();
    void Blast();
    void ActiveCrushedStones();

    static void reflect(engine::Reflector<EngrWorking>& r);

private:
    /// He walks (not riding in, getting into or out of the car).
    bool onFoot() const;
    /// The bomb goes onto the rocks at the planting spot.
    void plant(engine::GameObject& spot);
};
