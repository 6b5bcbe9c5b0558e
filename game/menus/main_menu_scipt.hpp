#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The main menu: shows the banner, keeps the transmission, sound and music settings in the save store
/// and shows them, opens the settings and exit dialogs and outside links, and on Play moves on to mode
/// selection after the menu's leave animation.
class MainMenuScipt : public engine::Component {
    DELVECRAFT_COMPONENT(MainMenuScipt)
public:
    engine::Handle<engine::GameObject> SettingDialoge;
    engine::Handle<engine::GameObject> TAuto, TManual;
    engine::Handle<engine::GameObject> soundOn, soundOff;
    engine::Handle<engine::GameObject> musicOn, musicOff;
    engine::Handle<engine::GameObject> ExitDialoge;
    /// Store page of another game by the same maker.
    std::string proLink;

    void start() override;

    void DefaultSet();
    void PlayClicked(engine::GameObject* obj);
    void buttonUnPress(engine::GameObject* obj);
    void SettingBtn();
    void SettingDialogeClose();
    void TransmissionNext();
    void SoundBtn();
    void MusicBtn();
    void ExitBtn();
    /// The back key off the phone: closes the exit or settings dialog that is open, else opens the exit
    /// dialog as the exit button does.
    void BackPressed();
    void ExitYes();
    void ExitNo();
    void MoreApps(engine::GameObject* obj);
    void feedBack(engine::GameObject* obj);
    void PrivacyPolicy();
    void ProLink();
    void OpenOtherLink(const std::string& url);

    static void reflect(engine::Reflector<MainMenuScipt>& r);

private:
    void Showbanner();
    void SceneChange();
    void DisableSettingDialoge();
    /// The settings dialog is on its way out.
    bool settingClosing_ = false;
};
