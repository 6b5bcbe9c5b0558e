#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The area the tractor pushes the stones into: each stone that comes in counts once; with the last one
/// the tractor is sent to its parking place and the area goes, marker and all.
class StoneCollection : public engine::Component {
    DELVECRAFT_COMPONENT(StoneCollection)
public:
    void onTriggerEnter(engine::Collider& other) override;

    static void reflect(engine::Reflector<StoneCollection>&) {}
};
