/*
 * Carries sound from the game's sources to the output in two steps. AudioFeed::diff compares the
 * sources with what it last reported and appends a command for each difference. AudioMixer::apply
 * turns commands into voices and target gains, and render moves the gains towards those targets
 * while summing voices into buses and buses into the limited mix. The feed owns the clips that
 * commands point to, so it must outlive their playing. Commands are to be applied in the order
 * given.
 */
#include "engine/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"

namespace engine {
namespace {
/// `value` moved towards `target` by at most `step`.
float approach(float value, float target, float step) {
    // Landing exactly on the target matters, since mixVoice frees a fading voice when its gains
    // equal 0: 0.003 towards 0 by 0.005 gives 0.
    const float d = target - value;
    if (d > step) return value + step;
    if (d < -step) return value - step;
    return target;
}

/// Peaks that get past the limiter's attack are bent towards the ceiling instead of being cut off: the
/// same slope as the signal at the knee, never reaching the ceiling.
float softClip(float x) {
    const float a = std::fabs(x);
    if (a <= AudioMixer::kKnee) return x;
    // tanh stays within 1, so the bend adds at most `room`: 1.0 comes out as 0.9 + 0.08 ×
    // tanh(1.25), about 0.968.
    constexpr float room = AudioMixer::kCeiling - AudioMixer::kKnee;
    return std::copysign(AudioMixer::kKnee + room * std::tanh((a - AudioMixer::kKnee) / room), x);
}

/// The limiter follows a rise in the peaks within about half a millisecond and lets go over 150 ms.
constexpr double kAttackSeconds = 0.0005;
constexpr double kReleaseSeconds = 0.15;
/// Changes of a source's loudness or place smaller than this are not worth a command.
constexpr float kGainTolerance = 1e-4f;
}  // namespace

// The coefficients are computed from `rate_`, which is declared before them and is at least 1, so
// nothing divides by zero. At 48000 Hz a gain moves by 1/192 a frame.
AudioMixer::AudioMixer(int sampleRate, int channels)
    : rate_(std::max(sampleRate, 1)),
      channels_(std::max(channels, 1)),
      ramp_(static_cast<float>(1.0 / (kRampSeconds * rate_))),
      attack_(static_cast<float>(1.0 - std::exp(-1.0 / (kAttackSeconds * rate_)))),
      release_(static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * rate_)))) {
    for (int b = 0; b < kAudioBusCount; ++b) {
        busTarget_[b] = 1.0f;
        busGain_[b] = kBusHeadroom[b];
    }
}

// A 44100 Hz clip at pitch 1 on a 48000 Hz output steps 0.91875 samples a frame; a negative pitch
// counts as 0.
double AudioMixer::stepFor(const AudioClip& clip, float pitch) const {
    return static_cast<double>(std::max(pitch, 0.0f)) * clip.sampleRate / rate_;
}

AudioMixer::Voice* AudioMixer::freeVoice() {
    for (Voice& v : voices_)
        if (!v.used) return &v;
    // All busy: one fading out gives way first, else the quietest.
    ++dropped_;
    Voice* quietest = &voices_[0];
    auto loudness = [](const Voice& v) { return v.releasing ? -1.0f : v.sourceVolume * v.scale; };
    for (Voice& v : voices_)
        if (loudness(v) < loudness(*quietest)) quietest = &v;
    return quietest;
}

void AudioMixer::apply(const MixCommand& c) {
    switch (c.kind) {
        // With nothing sounding there is nothing to fade: the new volume holds at once (so a voice started
        // right after a mute is not heard while the mute still fades in).
        case MixCommand::Kind::Master:
            masterTarget_ = std::clamp(c.volume, 0.0f, 1.0f);
            if (voicesPlaying() == 0) master_ = masterTarget_;
            return;
        case MixCommand::Kind::Bus: {
            const auto b = static_cast<size_t>(c.bus);
            if (b >= busTarget_.size()) return;
            busTarget_[b] = std::clamp(c.volume, 0.0f, 1.0f);
            // The gain includes the headroom: volume 0.5 on the first bus becomes 0.35. A voice
            // still fading out on the bus counts, so its tail keeps the ramp.
            if (std::none_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.used && v.bus == c.bus; }))
                busGain_[b] = busTarget_[b] * kBusHeadroom[b];
            return;
        }
        case MixCommand::Kind::Stop:
            for (Voice& v : voices_)
                if (v.used && v.source == c.source) v.releasing = true;
            return;
        case MixCommand::Kind::Set:
            for (Voice& v : voices_)
                if (v.used && !v.releasing && v.source == c.source) {
                    v.sourceVolume = std::clamp(c.volume, 0.0f, 1.0f);
                    v.left = std::clamp(c.left, 0.0f, 1.0f);
                    v.right = std::clamp(c.right, 0.0f, 1.0f);
                    v.step = stepFor(*v.clip, c.pitch);
                }
            return;
        // The old voice is released before a slot is sought, so it ranks among the first to give
        // way, and it fades even if the new clip is empty.
        case MixCommand::Kind::Play:
            for (Voice& v : voices_)
                if (v.used && v.source == c.source && !v.oneShot) v.releasing = true;
            [[fallthrough]];
        case MixCommand::Kind::OneShot: {
            if (!c.clip || c.clip->samples.empty()) return;
            Voice* v = freeVoice();
            const bool shot = c.kind == MixCommand::Kind::OneShot;
            *v = Voice{};
            v->used = true;
            v->oneShot = shot;
            v->loop = !shot && c.loop;
            // mixVoice indexes busMix_ with this unchecked, so an out of range value must not get
            // in.
            v->bus = static_cast<size_t>(c.bus) < busTarget_.size() ? c.bus : AudioBus::Effects;
            v->source = c.source;
            v->clip = c.clip;
            v->step = stepFor(*c.clip, c.pitch);
            // A one-shot's own scale may exceed 1 and is kept apart, so a later Set changes the
            // source's part alone: scale 0.5 at source volume 0.8 gives 0.4, then 0.2 after a Set
            // to 0.4.
            v->sourceVolume = std::clamp(shot ? c.sourceVolume : c.volume, 0.0f, 1.0f);
            v->scale = shot ? std::max(c.volume, 0.0f) : 1.0f;
            v->left = std::clamp(c.left, 0.0f, 1.0f);
            v->right = std::clamp(c.right, 0.0f, 1.0f);
            // It starts silent and comes up over the ramp.
            return;
        }
    }
}

int AudioMixer::voicesPlaying() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.used; }));
}

// Adds the voice to its bus's buffer. `frames` may not exceed kBlock, and the clip must have
// samples, which apply checks before it starts a voice.
void AudioMixer::mixVoice(Voice& v, int frames) {
    const std::vector<float>& s = v.clip->samples;
    const size_t n = s.size();
    const float loud = v.releasing ? 0.0f : v.sourceVolume * v.scale;
    const float toLeft = loud * v.left, toRight = loud * v.right;
    float* mix = busMix_[static_cast<size_t>(v.bus)].data();
    for (int f = 0; f < frames; ++f) {
        v.gainLeft = approach(v.gainLeft, toLeft, ramp_);
        v.gainRight = approach(v.gainRight, toRight, ramp_);
        const size_t i = static_cast<size_t>(v.position);
        const float t = static_cast<float>(v.position - static_cast<double>(i));
        // At position 2.25 the sample is s[2] plus a quarter of the way to s[3]. After the last
        // sample a loop blends into its first, another clip into silence.
        const float next = i + 1 < n ? s[i + 1] : (v.loop ? s[0] : 0.0f);
        const float sample = s[i] + (next - s[i]) * t;
        mix[2 * f] += sample * v.gainLeft;
        mix[2 * f + 1] += sample * v.gainRight;
        v.position += v.step;
        if (v.position >= static_cast<double>(n)) {
            if (!v.loop) {
                v.used = false;
                return;
            }
            // Keeping the overshoot keeps the loop in time: 1000.4 in a clip of 1000 samples goes
            // on from 0.4.
            v.position = std::fmod(v.position, static_cast<double>(n));
        }
        if (v.releasing && v.gainLeft == 0.0f && v.gainRight == 0.0f) {
            v.used = false;
            return;
        }
    }
}

void AudioMixer::renderBlock(float* out, int frames) {
    for (auto& bus : busMix_)
        std::fill(bus.begin(), bus.begin() + 2 * frames, 0.0f);
    for (Voice& v : voices_)
        if (v.used) mixVoice(v, frames);
    for (int f = 0; f < frames; ++f) {
        float left = 0.0f, right = 0.0f;
        for (size_t b = 0; b < busMix_.size(); ++b) {
            busGain_[b] = approach(busGain_[b], busTarget_[b] * kBusHeadroom[b], ramp_);
            const float l = busMix_[b][2 * f] * busGain_[b], r = busMix_[b][2 * f + 1] * busGain_[b];
            busPeak_[b] = std::max({busPeak_[b], std::fabs(l), std::fabs(r)});
            left += l;
            right += r;
        }
        master_ = approach(master_, masterTarget_, ramp_);
        left *= master_;
        right *= master_;
        float peak = std::max(std::fabs(left), std::fabs(right));
        // Written as a negation because comparisons with NaN are false. Zeroing the peak keeps it
        // out of the envelope, which carries over to later frames.
        if (!(peak < 1e30f)) {  // a clip of NaNs or infinities: silence rather than noise ever after
            left = right = peak = 0.0f;
        }
        limiterEnvelope_ = peak > limiterEnvelope_ ? limiterEnvelope_ + (peak - limiterEnvelope_) * attack_
                                                   : peak + (limiterEnvelope_ - peak) * release_;
        // An envelope of 1.7 gives a gain of 0.5. Both ears share it, so limiting does not shift
        // the sound sideways.
        limiterGain_ = limiterEnvelope_ > kLimit ? kLimit / limiterEnvelope_ : 1.0f;
        left = softClip(left * limiterGain_);
        right = softClip(right * limiterGain_);
        float* frame = out + static_cast<size_t>(f) * channels_;
        if (channels_ == 1) {
            frame[0] = 0.5f * (left + right);
            continue;
        }
        frame[0] = left;
        frame[1] = right;
        for (int ch = 2; ch < channels_; ++ch) frame[ch] = 0.0f;
    }
}

// 600 frames go as 256, 256 and 88; gains and positions are members, so each block carries on from
// the last.
void AudioMixer::render(float* out, int frames) {
    while (frames > 0) {
        const int n = std::min(frames, kBlock);
        renderBlock(out, n);
        out += static_cast<size_t>(n) * channels_;
        frames -= n;
    }
}

Listening Listening::now() {
    Listening l;
    l.master = AudioListener::volume();
    l.buses = AudioListener::busVolumes();
    l.pose = AudioListener::pose();
    return l;
}

// Nothing is taken out of kept_, so the raw pointer in a command stays valid as long as the feed
// lives.
const AudioClip* AudioFeed::keep(const AudioClipRef& clip) {
    if (!clip) return nullptr;
    kept_.emplace(clip.get(), clip);
    return clip.get();
}

void AudioFeed::diff(const std::vector<AudioSource*>& sources, const Listening& listening,
                     std::vector<MixCommand>& out) {
    // master_ and buses_ start at -1, outside the listener's 0 to 1, so the first call reports
    // them all.
    if (listening.master != master_) {
        master_ = listening.master;
        MixCommand c;
        c.kind = MixCommand::Kind::Master;
        c.volume = listening.master;
        out.push_back(c);
    }
    for (size_t b = 0; b < buses_.size(); ++b) {
        if (listening.buses[b] == buses_[b]) continue;
        buses_[b] = listening.buses[b];
        MixCommand c;
        c.kind = MixCommand::Kind::Bus;
        c.bus = static_cast<AudioBus>(b);
        c.volume = listening.buses[b];
        out.push_back(c);
    }
    for (auto& [id, s] : seen_)
        s.live = false;
    for (const AudioSource* src : sources) {
        const float volume = src->mute ? 0.0f : std::clamp(src->volume, 0.0f, 1.0f);
        const float pitch = std::max(src->pitch, 0.0f);
        const StereoGains place = src->placement(listening.pose);
        auto [it, fresh] = seen_.try_emplace(src->id());
        Seen& s = it->second;
        s.live = true;
        MixCommand c;
        c.source = src->id();
        c.bus = src->bus;
        c.volume = volume;
        c.pitch = pitch;
        c.left = place.left;
        c.right = place.right;
        // Several calls between two updates come down to the last state: stop then play gives one
        // Play, play then stop one Stop. A source first seen idle needs neither.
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
        } else if (volume != s.volume || pitch != s.pitch || std::fabs(place.left - s.left) > kGainTolerance ||
                   std::fabs(place.right - s.right) > kGainTolerance) {
            // Places are compared with what was last sent: an ear drifting by 0.00006 a frame is
            // 0.00012 off on the second frame, and a Set goes out.
            c.kind = MixCommand::Kind::Set;
            out.push_back(c);
        } else {
            // Kept as last sent, so that slow drift adds up to a command in the end.
            c.left = s.left;
            c.right = s.right;
        }
        s.volume = volume;
        s.pitch = pitch;
        s.left = c.left;
        s.right = c.right;
        for (const AudioSource::OneShot& o : src->oneShots()) {
            // A one-shot stays in the source's list until it ends, so later frames meet it again;
            // the growing serial lets it through once.
            if (o.serial <= s.lastOneShot) continue;
            MixCommand shot = c;
            shot.kind = MixCommand::Kind::OneShot;
            shot.clip = keep(o.clip);
            shot.loop = false;
            shot.volume = o.volume;
            shot.sourceVolume = volume;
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
        // A source that returns after this counts as fresh. onDisable clears its one-shots, so
        // starting over from serial 0 replays none.
        MixCommand c;
        c.kind = MixCommand::Kind::Stop;
        c.source = it->first;
        out.push_back(c);
        it = seen_.erase(it);
    }
}

}  // namespace engine
