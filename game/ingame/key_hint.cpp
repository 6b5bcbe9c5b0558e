/*
 * Keeps the object's text label on the current platform's wording, checked on enabling and every
 * frame.
 */
#include "game/ingame/key_hint.hpp"

#include "engine/core/application.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/text.hpp"

const std::string& KeyHint::wanted() const { return engine::Application::isMobilePlatform() ? touch : desktop; }

void KeyHint::show() {
    auto* label = gameObject().getComponent<engine::Text>();
    // Written only on a difference, so unchanged frames leave the label alone.
    if (label && label->text != wanted()) label->text = wanted();
}

void KeyHint::onEnable() { show(); }
void KeyHint::update() { show(); }
