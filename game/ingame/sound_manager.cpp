#include "game/ingame/sound_manager.hpp"

#include "game/core/event_manager.hpp"

void SoundManager::awake() { instance = this; }

void SoundManager::onDestroy() {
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
    if (auto* s = generalMusicSource.get()) s->playOneShot(clickSound);
}

void SoundManager::OpenDoorSound() {
    if (auto* s = generalMusicSource.get()) s->playOneShot(openDoorClip);
}

void SoundManager::CloseDoorSound() {
    if (auto* s = generalMusicSource.get()) s->playOneShot(closeDoorClip);
}

void SoundManager::StopAllSounds(bool isStop) {
    auto* music = backGroundMusicSource.get();
    auto* general = generalMusicSource.get();
    if (isStop) {
        if (music) music->stop();
        if (general) general->stop();
    } else {
        if (music) music->play();
        if (general) general->play();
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
        .op("StopAllSounds", &SoundManager::StopAllSounds);
}
