#include "game/ingame/sound_manager.hpp"

#include "engine/audio/audio_listener.hpp"
#include "engine/data/key_value_store.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/saved_keys.hpp"

void SoundManager::awake() {
    instance = this;
    applyBuses();
    // Before the sources wake: music or sound that is switched off must not start on its own (the
    // general source's own clip is the site's ambience, a sound effect).
    if (auto* music = backGroundMusicSource.get(); music && !musicOn()) {
        music->playOnAwake = false;
        music->mute = true;
    }
    if (auto* general = generalMusicSource.get(); general && !soundEffectsOn()) {
        general->playOnAwake = false;
        general->mute = true;
    }
}

void SoundManager::start() { applySettings(); }

// The main menu stores the settings; every scene's sound manager honours them.
bool SoundManager::soundEffectsOn() { return engine::Prefs::GetInt(SavedKeys::sound) != 1; }
// Only a stored 1 means off; every other value counts as on.
bool SoundManager::musicOn() { return engine::Prefs::GetInt(SavedKeys::music) != 1; }

namespace {
// A source switched off stops and stays silent; switched on again it starts its clip afresh.
void follow(engine::AudioSource* source, bool on) {
    if (!source) return;
    if (!on) {
        source->stop();
        // stop() alone would not be enough: follow() restarts a source only if it finds it muted.
        source->mute = true;
    } else if (source->mute) {
        // Reached only by a muted source, so calling applySettings() repeatedly does not restart a
        // clip that is already playing.
        source->mute = false;
        source->play();
    }
}
}  // namespace

void SoundManager::applyBuses() {
    // Where the mix is made: every effect, whichever component plays it, and the music.
    engine::AudioListener::setBusVolume(engine::AudioBus::Effects, soundEffectsOn() ? 1.0f : 0.0f);
    engine::AudioListener::setBusVolume(engine::AudioBus::Music, musicOn() ? 1.0f : 0.0f);
}

void SoundManager::applySettings() {
    applyBuses();
    follow(backGroundMusicSource.get(), musicOn());
    follow(generalMusicSource.get(), soundEffectsOn());
}

void SoundManager::onDestroy() {
    // Clears the pointer only if it is still this object, since another manager's awake() may have
    // replaced it already.
    if (instance == this) instance = nullptr;
}

void SoundManager::onEnable() {
    EventManager::ClickSoundEvent.add<&SoundManager::ClickSoundPlay>(this);
    EventManager::GamePauseEvent.add<&SoundManager::StopAllSounds>(this);
}

void SoundManager::onDisable() {
    EventManager::ClickSoundEvent.remove<&SoundManager::ClickSoundPlay>(this);
    EventManager::GamePauseEvent.remove<&SoundManager::StopAllSounds>(this);
}

void SoundManager::ClickSoundPlay() {
    // The setting is checked here because a one-shot is requested directly, without passing
    // through follow().
    if (auto* s = generalMusicSource.get(); s && soundEffectsOn()) s->playOneShot(clickSound);
}

void SoundManager::OpenDoorSound() {
    if (auto* s = generalMusicSource.get(); s && soundEffectsOn()) s->playOneShot(openDoorClip);
}

void SoundManager::CloseDoorSound() {
    if (auto* s = generalMusicSource.get(); s && soundEffectsOn()) s->playOneShot(closeDoorClip);
}

void SoundManager::StopAllSounds(bool isStop) {
    auto* music = backGroundMusicSource.get();
    auto* general = generalMusicSource.get();
    if (isStop) {
        if (music) music->stop();
        if (general) general->stop();
    } else {
        // Checks the setting again, so music switched off during the pause stays off on resuming.
        // Pausing leaves the mute flag alone, as that belongs to the settings.
        if (music && musicOn()) music->play();
        if (general && soundEffectsOn()) general->play();
    }
}

void SoundManager::reflect(engine::Reflector<SoundManager>& r) {
    r.field("backGroundMusicSource", &SoundManager::backGroundMusicSource).required();
    r.field("generalMusicSource", &SoundManager::generalMusicSource).required();
    r.field("clickSound", &SoundManager::clickSound)
        .field("openDoorClip", &SoundManager::openDoorClip)
        .field("closeDoorClip", &SoundManager::closeDoorClip);
    r.op("ClickSoundPlay", &SoundManager::ClickSoundPlay)
        .op("OpenDoorSound", &SoundManager::OpenDoorSound)
        .op("CloseDoorSound", &SoundManager::CloseDoorSound)
        .op("StopAllSounds", &SoundManager::StopAllSounds)
        .op("applySettings", &SoundManager::applySettings);
}
