#pragma once
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// Plays the background music and the interface sounds (button clicks, car doors), and stops and
/// restarts the music with a pause.
class SoundManager : public engine::Component {
    DELVECRAFT_COMPONENT(SoundManager)
public:
    static inline SoundManager* instance = nullptr;

    engine::Handle<engine::AudioSource> backGroundMusicSource;
    /// Plays the interface sounds over its own clip; stopped and started with the music.
    engine::Handle<engine::AudioSource> generalMusicSource;
    engine::AudioClipRef clickSound;
    engine::AudioClipRef openDoorClip;
    engine::AudioClipRef closeDoorClip;

    void ClickSoundPlay();
    void OpenDoorSound();
    void CloseDoorSound();
    /// true: stops the music, then the general source; false: starts both from the beginning of their clips.
    void StopAllSounds(bool isStop);

    /// Follows the player's settings: no sound effects while "sound" is 1, no music while "music" is 1. The
    /// settings switch the mixer's effects and music buses (so every effect is silenced, whatever plays
    /// it), and this manager's own sources stop and stay stopped while theirs is off.
    void applySettings();
    /// Only the buses (before the scene's sources wake).
    void applyBuses();
    static bool soundEffectsOn();
    static bool musicOn();

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect(engine::Reflector<SoundManager>& r);
};
