#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::synth {

/// Small building blocks for clips made in code. Times in seconds, frequencies in hertz, amplitudes -1..1.

enum class Wave { Sine, Triangle, Square, Saw };

/// Samples for a duration at a rate (at least one sample for a positive duration).
size_t sampleCount(float seconds, int sampleRate);
/// Adds a tone to `out` starting at `start` seconds; out grows as needed.
void addTone(std::vector<float>& out, int sampleRate, float start, float seconds, float frequency, float amplitude,
             Wave wave = Wave::Sine);
/// Adds a tone whose frequency glides from f0 to f1.
void addGlide(std::vector<float>& out, int sampleRate, float start, float seconds, float f0, float f1,
              float amplitude, Wave wave = Wave::Sine);
/// Adds white noise from a fixed seed, so clips are the same on every run.
void addNoise(std::vector<float>& out, int sampleRate, float start, float seconds, float amplitude,
              uint32_t seed = 1);
/// Shapes samples [start, start + seconds) with attack, then hold, then an exponential release to silence.
void envelope(std::vector<float>& out, int sampleRate, float start, float seconds, float attack, float release);
/// A one-pole low-pass over the whole buffer (cut-off in hertz).
void lowPass(std::vector<float>& out, int sampleRate, float cutoff);
/// A one-pole high-pass over the whole buffer (cut-off in hertz): takes out the offset (DC) and the rumble
/// below the cut-off.
void highPass(std::vector<float>& out, int sampleRate, float cutoff);
/// A filter run over a loop as it plays, over and over: the buffer is filtered twice in a row and the second
/// pass kept, so the loop's end leads into its start as its start leads on (no seam).
void filterLoop(std::vector<float>& loop, void (*filter)(std::vector<float>&, int, float), int sampleRate,
                float cutoff);
/// Takes the mean away: a loop then averages exactly zero.
void centre(std::vector<float>& out);
/// Scales so the loudest sample has the given peak.
void normalize(std::vector<float>& out, float peak);
/// Fades the first and last `seconds` so a looping clip joins without a click.
void fadeEdges(std::vector<float>& out, int sampleRate, float seconds);

}  // namespace engine::synth
