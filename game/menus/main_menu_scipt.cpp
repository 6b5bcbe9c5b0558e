/*
 * Keeps three settings in the save store and mirrors each with a pair of objects, one for each
 * value, switched together. The button handlers write the new value and flip the pair, while
 * DefaultSet() rebuilds the pairs from the store. Leaving is done in two steps: PlayClicked() and
 * SettingDialogeClose() start an animation, and a delayed call then loads the scene or hides the
 * dialog. SettingBtn() can call off that delayed hiding, and settingClosing_ tells both sides
 * whether it is pending.
 */
#include "game/menus/main_menu_scipt.hpp"

#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/key_value_store.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/saved_keys.hpp"
#include "game/ingame/sound_manager.hpp"
#include "game/menus/menu_animation.hpp"
#include "game/services/ads_manager.hpp"

using engine::GameObject;
using engine::Prefs;

namespace {
// Flips a two-object toggle. Each handle is checked by itself, so with one of them empty the other
// is still set.
void show(engine::Handle<GameObject>& on, engine::Handle<GameObject>& off) {
    if (on) on->setActive(true);
    if (off) off->setActive(false);
}
void click() { EventManager::ClickSoundEvent.raise(); }
}  // namespace

void MainMenuScipt::start() {
    // Defaults are written only where the key is absent, so a player's earlier choice survives.
    // They come before DefaultSet(), which reads them. Transmission starts at 1, automatic; sound
    // and music start at 0, which means on.
    if (!Prefs::HasKey(SavedKeys::traction)) Prefs::SetInt(SavedKeys::traction, 1);
    if (!Prefs::HasKey(SavedKeys::sound)) Prefs::SetInt(SavedKeys::sound, 0);
    if (!Prefs::HasKey(SavedKeys::music)) Prefs::SetInt(SavedKeys::music, 0);
    DefaultSet();
    invoke(&MainMenuScipt::Showbanner, 0.5f);
}

void MainMenuScipt::DefaultSet() {
    // Only exactly 2 shows manual, only exactly 1 shows sound or music off.
    if (Prefs::GetInt(SavedKeys::traction) == 2) show(TManual, TAuto);
    else show(TAuto, TManual);
    // The stored value works as an "off" flag: 0 is on and 1 is off, for sound and music alike.
    if (Prefs::GetInt(SavedKeys::sound) == 1) show(soundOff, soundOn);
    else show(soundOn, soundOff);
    if (Prefs::GetInt(SavedKeys::music) == 1) show(musicOff, musicOn);
    else show(musicOn, musicOff);
}

void MainMenuScipt::Showbanner() { AdsManager::instance()->ShowBanner(); }

void MainMenuScipt::PlayClicked(GameObject* obj) {
    setButtonScale(obj, 0.8f);
    click();
    // The "out" state only starts on the animator's next update: wait for the state it is in now.
    MenuAnimation::setBool(&gameObject(), "out", true);
    // Read after the boolean is set but still the length of the state now playing. A state of 0.5
    // s gives a scene change after 0.6 s; without an animator the length is 0 and the change comes
    // after 0.1 s.
    const float length = MenuAnimation::currentStateLength(&gameObject());
    invoke(&MainMenuScipt::SceneChange, length + 0.1f);
}

void MainMenuScipt::SceneChange() {
    // Goes by build order: from index 0 this loads index 1. Putting another scene between the two
    // changes where Play leads.
    engine::SceneManager::loadScene(engine::SceneManager::activeScene().buildIndex() + 1);
}

// Undoes the 0.8 scale that PlayClicked(), MoreApps() and feedBack() leave on the button; none of
// them restores it.
void MainMenuScipt::buttonUnPress(GameObject* obj) { setButtonScale(obj, 1.0f); }

void MainMenuScipt::SettingBtn() {
    click();
    // Opened again while on its way out: it stays.
    cancelInvoke(&MainMenuScipt::DisableSettingDialoge);
    // Has to be cleared along with the cancelled call. Left true, SettingDialogeClose() would
    // return at once and the reopened dialog could not be closed.
    settingClosing_ = false;
    if (SettingDialoge) SettingDialoge->setActive(true);
    // Gives back the taps that the last close took away; the buttons keep that state while the
    // dialog is hidden.
    setButtonsTakeTaps(SettingDialoge.get(), true);
    MenuAnimation::setBool(SettingDialoge.get(), "in", true);
    MenuAnimation::setBool(SettingDialoge.get(), "out", false);
}

void MainMenuScipt::SettingDialogeClose() {
    // A second close during the animation would click again and schedule another hiding.
    if (settingClosing_) return;
    click();
    settingClosing_ = true;
    // A dialog on its way out takes no taps: a tap meant for the menu behind must not flip a setting.
    setButtonsTakeTaps(SettingDialoge.get(), false);
    MenuAnimation::setBool(SettingDialoge.get(), "in", false);
    MenuAnimation::setBool(SettingDialoge.get(), "out", true);
    // Gone as soon as its own shrink-away is over (not after the menu's idle loop, a second and more).
    invoke(&MainMenuScipt::DisableSettingDialoge, MenuAnimation::stateLength(SettingDialoge.get(), "Out"));
}

// The delayed end of SettingDialogeClose(). If the dialog has no animator or no "Out" state, the
// delay is 0 and there is no animation to wait for.
void MainMenuScipt::DisableSettingDialoge() {
    settingClosing_ = false;
    if (SettingDialoge) SettingDialoge->setActive(false);
}

void MainMenuScipt::TransmissionNext() {
    click();
    // Steps 1 to 2 and anything else to 1, so an unexpected stored value falls back to automatic
    // on the first tap.
    if (Prefs::GetInt(SavedKeys::traction) == 1) {
        show(TManual, TAuto);
        Prefs::SetInt(SavedKeys::traction, 2);
    } else {
        show(TAuto, TManual);
        Prefs::SetInt(SavedKeys::traction, 1);
    }
    engine::Log::write("traction : " + std::to_string(Prefs::GetInt(SavedKeys::traction)));
}

void MainMenuScipt::SoundBtn() {
    if (Prefs::GetInt(SavedKeys::sound) != 0) {
        show(soundOn, soundOff);
        Prefs::SetInt(SavedKeys::sound, 0);
    } else {
        show(soundOff, soundOn);
        Prefs::SetInt(SavedKeys::sound, 1);
    }
    // Called once the store holds the new value, since nothing is passed along. The manager may
    // not exist, in which case the stored setting is all that changes.
    if (SoundManager::instance) SoundManager::instance->applySettings();
    click();  // after the change: switching sound on is heard
}

void MainMenuScipt::MusicBtn() {
    click();
    if (Prefs::GetInt(SavedKeys::music) != 0) {
        show(musicOn, musicOff);
        Prefs::SetInt(SavedKeys::music, 0);
    } else {
        show(musicOff, musicOn);
        Prefs::SetInt(SavedKeys::music, 1);
    }
    if (SoundManager::instance) SoundManager::instance->applySettings();
}

void MainMenuScipt::ExitBtn() {
    if (ExitDialoge) ExitDialoge->setActive(true);
    AdsManager::instance()->ShowInterstitial();
}

void MainMenuScipt::BackPressed() {
    // The exit dialog is asked about first: with both open, one press closes it and leaves
    // settings for the next press. A settings dialog still shrinking away counts as open, so back
    // does not bring up the exit dialog then.
    if (ExitDialoge && ExitDialoge->activeSelf()) {
        ExitNo();
    } else if (SettingDialoge && SettingDialoge->activeSelf()) {
        SettingDialogeClose();  // nothing more while it is on its way out
    } else {
        ExitBtn();
    }
}

void MainMenuScipt::ExitYes() {
    click();
    engine::Application::quit();
}

void MainMenuScipt::ExitNo() {
    click();
    if (ExitDialoge) ExitDialoge->setActive(false);
}

void MainMenuScipt::MoreApps(GameObject* obj) {
    setButtonScale(obj, 0.8f);
    click();
    AdsManager::instance()->MoreApps();
}

void MainMenuScipt::feedBack(GameObject* obj) {
    setButtonScale(obj, 0.8f);
    click();
    AdsManager::instance()->RateUs();
}

void MainMenuScipt::PrivacyPolicy() { AdsManager::instance()->PrivacyPolicy(); }

void MainMenuScipt::ProLink() {
    click();
    engine::Application::openURL(proLink);
}

void MainMenuScipt::OpenOtherLink(const std::string& url) {
    click();
    engine::Application::openURL(url);
}

void MainMenuScipt::reflect(engine::Reflector<MainMenuScipt>& r) {
    // The names in quotes are separate from the C++ identifiers, so renaming a member does not
    // rename its entry. Of the fields, proLink alone is not marked required.
    r.field("SettingDialoge", &MainMenuScipt::SettingDialoge).required();
    r.field("TAuto", &MainMenuScipt::TAuto).required();
    r.field("TManual", &MainMenuScipt::TManual).required();
    r.field("soundOn", &MainMenuScipt::soundOn).required();
    r.field("soundOff", &MainMenuScipt::soundOff).required();
    r.field("musicOn", &MainMenuScipt::musicOn).required();
    r.field("musicOff", &MainMenuScipt::musicOff).required();
    r.field("ExitDialoge", &MainMenuScipt::ExitDialoge).required();
    r.field("proLink", &MainMenuScipt::proLink);
    r.op("DefaultSet", &MainMenuScipt::DefaultSet);
    r.op("PlayClicked", &MainMenuScipt::PlayClicked);
    r.op("buttonUnPress", &MainMenuScipt::buttonUnPress);
    r.op("SettingBtn", &MainMenuScipt::SettingBtn);
    r.op("SettingDialogeClose", &MainMenuScipt::SettingDialogeClose);
    r.op("TransmissionNext", &MainMenuScipt::TransmissionNext);
    r.op("SoundBtn", &MainMenuScipt::SoundBtn);
    r.op("MusicBtn", &MainMenuScipt::MusicBtn);
    r.op("ExitBtn", &MainMenuScipt::ExitBtn);
    r.op("BackPressed", &MainMenuScipt::BackPressed);
    r.op("ExitYes", &MainMenuScipt::ExitYes);
    r.op("ExitNo", &MainMenuScipt::ExitNo);
    r.op("MoreApps", &MainMenuScipt::MoreApps);
    r.op("feedBack", &MainMenuScipt::feedBack);
    r.op("PrivacyPolicy", &MainMenuScipt::PrivacyPolicy);
    r.op("ProLink", &MainMenuScipt::ProLink);
    r.op("OpenOtherLink", &MainMenuScipt::OpenOtherLink);
}
