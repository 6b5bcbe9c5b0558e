#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/data/reflect.hpp"

/// Career or free mode. Career goes on to the level selection, free mode to the garage.
class ModeSelection : public engine::Component {
    DELVECRAFT_COMPONENT(ModeSelection)
public:
    engine::Handle<engine::GameObject> loading;
    /// Shown on the card of the chosen mode: career's and free mode's.
    engine::Handle<engine::GameObject> careerChosen, freeChosen;
    bool free = false;

    void start() override;
    void Career();
    void Free();
    void Back();
    void Play();
    void OpenOtherLink(const std::string& url);

    static void reflect(engine::Reflector<ModeSelection>& r);

private:
    engine::Routine SceneChange(int num);
    void showChoice();
};
