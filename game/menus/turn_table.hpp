#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// Turns its object slowly about the vertical, as a garage's turntable shows off what stands on it.
class TurnTable : public engine::Component {
    DELVECRAFT_COMPONENT(TurnTable)
  public:
    float degreesPerSecond = 18.0f;

    void update() override;

    static void reflect(engine::Reflector<TurnTable>& r) {
        r.field("degreesPerSecond", &TurnTable::degreesPerSecond);
    }

  private:
    float angle_ = 0.0f;
};
