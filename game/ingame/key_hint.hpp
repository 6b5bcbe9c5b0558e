#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// A label that says what a control does in the player's own terms: on a phone what the finger does
/// (`touch`), on the desktop the keys that do the same (`desktop`). It writes the text label on its object.
class KeyHint : public engine::Component {
    DELVECRAFT_COMPONENT(KeyHint)
public:
    std::string touch;
    std::string desktop;

    /// The text for the platform the game runs on now.
    const std::string& wanted() const;

    void onEnable() override;
    /// The platform can change under a running scene (a script, the web page's choice).
    void update() override;

    static void reflect(engine::Reflector<KeyHint>& r) {
        r.field("touch", &KeyHint::touch).field("desktop", &KeyHint::desktop);
    }

private:
    void show();
};
