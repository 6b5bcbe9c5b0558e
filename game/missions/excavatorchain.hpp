#pragma once
#include <memory>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/render/material.hpp"

/// The crawler tracks run with the excavator: their texture's offset along the tracks is set to the
/// vehicle's speed every frame.
class Excavatorchain : public engine::Component {
    DELVECRAFT_COMPONENT(Excavatorchain)
public:
    /// the tracks' material (shared by name)
    std::shared_ptr<engine::Material> chainMaterial;

    void update() override;

    static void reflect(engine::Reflector<Excavatorchain>& r) {
        r.field("chainMaterial", &Excavatorchain::chainMaterial);
    }
};
