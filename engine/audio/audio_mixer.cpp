/*
 * Carries the state of the game's audio sources to the output samples in two halves joined by
 * MixCommand. AudioFeed::diff() compares the sources with what it saw at its last call and emits
 * only the differences. AudioMixer::apply() turns each command into changes on a fixed pool of
 * voices, which render() advances and sums. Nothing is locked here, so apply() and render() must
 * not overlap on one mixer. Voices read samples through raw clip pointers, so the feed that keeps
 * those clips has to outlive their use.
 */
#include "engine/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_source.hpp"

namespace engine {

AudioMixer::AudioMixer(int sampleRate, int channels) : rate_(std::max(sampleRate, 1)), channels_(std::max(channels, 1)) {}

double AudioMixer::stepFor(const AudioClip& clip, float pitch) const {
    // A 22050 Hz clip on a 44100 Hz output steps 0.5 samples per frame at pitch 1 and 1.0 at pitch
    // 2. A negative pitch counts as 0, which holds the voice in place.
    return static_cast<double>(std::max(pitch, 0.0f)) * clip.sampleRate / rate_;
}

AudioMixer::Voice* AudioMixer::freeVoice() {
    for (Voice& v : voices_)
        if (!v.used) return &v;
    // All busy: the quietest gives way.
    ++dropped_;
    Voice* quietest = &voices_[0];
    // The global volume is left out because it scales all voices alike. A voice at 0.5 × 0.4 = 0.2
    // gives way before one at 0.3 × 1; on a tie the earlier slot goes.
    for (Voice& v : voices_)
        if (v.sourceVolume * v.scale < quietest->sourceVolume * quietest->scale) quietest = &v;
    return quietest;
}

void AudioMixer::apply(const MixCommand& c) {
    switch (c.kind) {
        case MixCommand::Kind::Master:
            master_ = std::clamp(c.volume, 0.0f, 1.0f);
            return;
        case MixCommand::Kind::Stop:
            for (Voice& v : voices_)
                if (v.used && v.source == c.source) v.used = false;
            return;
        case MixCommand::Kind::Set:
            for (Voice& v : voices_)
                if (v.used && v.source == c.source) {
                    // The scale stays untouched, so a one-shot keeps its own loudness relative to
                    // the source: scale 0.8 under a new volume of 0.5 sounds at 0.4.
                    v.sourceVolume = std::clamp(c.volume, 0.0f, 1.0f);
                    v.step = stepFor(*v.clip, c.pitch);
                }
            return;
        case MixCommand::Kind::Play:
            // Only the source's own clip is replaced; its one-shots play on. This happens before
            // the clip is checked, so playing an empty clip still silences the old one.
            for (Voice& v : voices_)
                if (v.used && v.source == c.source && !v.oneShot) v.used = false;
            [[fallthrough]];
        case MixCommand::Kind::OneShot: {
            // render() reads s[i] without a check, so a voice must never hold an empty clip.
            if (!c.clip || c.clip->samples.empty()) return;
            Voice* v = freeVoice();
            const bool shot = c.kind == MixCommand::Kind::OneShot;
            *v = Voice{};
            v->used = true;
            v->oneShot = shot;
            v->loop = !shot && c.loop;
            v->source = c.source;
            v->clip = c.clip;
            v->step = stepFor(*c.clip, c.pitch);
            v->sourceVolume = std::clamp(shot ? c.sourceVolume : c.volume, 0.0f, 1.0f);
            v->scale = shot ? std::max(c.volume, 0.0f) : 1.0f;
            return;
        }
    }
}

int AudioMixer::voicesPlaying() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.used; }));
}

void AudioMixer::render(float* out, int frames) {
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * channels_);
    for (Voice& v : voices_) {
        if (!v.used) continue;
        const std::vector<float>& s = v.clip->samples;
        const size_t n = s.size();
        const float gain = v.sourceVolume * v.scale * master_;
        for (int f = 0; f < frames; ++f) {
            const size_t i = static_cast<size_t>(v.position);
            const float t = static_cast<float>(v.position - static_cast<double>(i));
            // At position 2.25 the output is three quarters of sample 2 and one quarter of sample
            // 3. Past the last sample a loop blends into its first one, and other clips into
            // silence.
            const float next = i + 1 < n ? s[i + 1] : (v.loop ? s[0] : 0.0f);
            const float sample = (s[i] + (next - s[i]) * t) * gain;
            for (int ch = 0; ch < channels_; ++ch)
                out[static_cast<size_t>(f) * channels_ + ch] += sample;
            v.position += v.step;
            if (v.position >= static_cast<double>(n)) {
                if (!v.loop) {
                    v.used = false;
                    break;
                }
                // The fraction is kept so that loops do not drift: in a 10-sample clip, 9.5 plus a
                // step of 1 wraps to 0.5. fmod also copes with a step longer than the clip.
                v.position = std::fmod(v.position, static_cast<double>(n));
            }
        }
    }
    for (size_t i = 0; i < static_cast<size_t>(frames) * channels_; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

const AudioClip* AudioFeed::keep(const AudioClipRef& clip) {
    if (!clip) return nullptr;
    // Holding the reference also keeps the address from being reused by another clip, so the
    // pointer is a sound key. Naming a clip again adds nothing.
    kept_.emplace(clip.get(), clip);
    return clip.get();
}

void AudioFeed::diff(const std::vector<AudioSource*>& sources, float globalVolume, std::vector<MixCommand>& out) {
    if (globalVolume != master_) {
        master_ = globalVolume;
        MixCommand c;
        c.kind = MixCommand::Kind::Master;
        c.volume = globalVolume;
        out.push_back(c);
    }
    // Every known source is marked gone, the loop below marks those still listed, and the last
    // loop stops and forgets the rest.
    for (auto& [id, s] : seen_)
        s.live = false;
    for (const AudioSource* src : sources) {
        const float volume = src->mute ? 0.0f : std::clamp(src->volume, 0.0f, 1.0f);
        const float pitch = std::max(src->pitch, 0.0f);
        auto [it, fresh] = seen_.try_emplace(src->id());
        Seen& s = it->second;
        s.live = true;
        MixCommand c;
        c.source = src->id();
        c.volume = volume;
        c.pitch = pitch;
        // Several calls between two updates collapse into the final state: play() then stop()
        // sends just a Stop. A source first seen while silent sends neither.
        if (fresh || src->playGeneration() != s.generation) {
            s.generation = src->playGeneration();
            if (src->isPlaying()) {
                c.kind = MixCommand::Kind::Play;
                c.clip = keep(src->clip);
                c.loop = src->loop;
                out.push_back(c);
            } else if (!fresh) {
                c.kind = MixCommand::Kind::Stop;
                out.push_back(c);
            }
        } else if (volume != s.volume || pitch != s.pitch) {
            c.kind = MixCommand::Kind::Set;
            out.push_back(c);
        }
        s.volume = volume;
        s.pitch = pitch;
        for (const AudioSource::OneShot& o : src->oneShots()) {
            // Serials rise from 1, so with lastOneShot at 3 a list of 3, 4, 5 sends 4 and 5. They
            // go out after any Stop above, which would otherwise silence them.
            if (o.serial <= s.lastOneShot) continue;
            MixCommand shot;
            shot.kind = MixCommand::Kind::OneShot;
            shot.source = src->id();
            shot.clip = keep(o.clip);
            shot.volume = o.volume;
            shot.sourceVolume = volume;
            shot.pitch = pitch;
            out.push_back(shot);
            s.lastOneShot = o.serial;
        }
    }
    // Sources gone inactive or destroyed fall silent.
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (it->second.live) {
            ++it;
            continue;
        }
        MixCommand c;
        c.kind = MixCommand::Kind::Stop;
        c.source = it->first;
        out.push_back(c);
        it = seen_.erase(it);
    }
}

}  // namespace engine
