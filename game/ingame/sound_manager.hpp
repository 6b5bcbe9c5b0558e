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

    /// Follows the player's settings: no sound effects (the clicks, the doors and the site's ambience on the
    /// general source) while "sound" is 1, no music while "music" is 1.
    void applySettings();
    static bool soundEffectsOn();
    static bool musicOn();

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect(engine::Reflector<SoundManager>& r);
};
