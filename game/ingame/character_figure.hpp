#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// Poses the player's figure from its animator, as the clips of the character's animator controller:
/// legs and arms swing while it walks (with its speed), it breathes standing still, it reaches for the door,
/// climbs in and sits with its hands on the wheel ("Drive Car", "CarStatus" 1 to 6), and kneels to plant
/// the bomb ("BombFit"). The figure's joints are children of its model, found by name: Hips, LegL/LegR
/// with KneeL/KneeR, Chest with ArmL/ArmR and Head.
class CharacterFigure : public engine::Component {
    DELVECRAFT_COMPONENT(CharacterFigure)
public:
    /// the model whose joints are posed (a child of the character)
    engine::Handle<engine::GameObject> model;
    /// metres of one stride (two steps)
    float strideLength = 1.4f;
    /// metres the hips drop when sitting or kneeling
    float sitDrop = 0.35f;

    void start() override;
    void update() override;

    static void reflect(engine::Reflector<CharacterFigure>& r);

private:
    struct Pose {
        float legL = 0, legR = 0, kneeL = 0, kneeR = 0, armL = 0, armR = 0, armLSide = 0, armRSide = 0, chest = 0,
              drop = 0;
    };
    static Pose mix(const Pose& a, const Pose& b, float t);
    Pose walking(float speed, float dt);
    Pose driveCar(float carStatus, float t) const;
    void apply(const Pose& p);

    engine::Handle<engine::GameObject> hips_, legL_, legR_, kneeL_, kneeR_, chest_, armL_, armR_;
    float phase_ = 0.0f, breath_ = 0.0f, modelY_ = 0.0f;
    glm::vec3 lastPos_{0.0f};
    bool hasLast_ = false;
};
