#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/reflect.hpp"

namespace engine {

/// A sound as mono PCM samples, -1 to 1.
struct AudioClip {
    std::string name;
    /// samples per second
    int sampleRate = 22050;
    std::vector<float> samples;
    /// seconds
    float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

/// The run's clips by name. The game ships no sound files: every clip is made by a generator that is
/// defined in code, and made on first use.
class AudioClips {
public:
    using Generator = std::function<AudioClip()>;
    /// Defines (or redefines) the clip made under a name.
    static void define(const std::string& name, Generator make);
    static bool isDefined(std::string_view name);
    /// The clip, made on first use; nullptr when no generator has that name.
    static AudioClipRef get(std::string_view name);
    static std::vector<std::string> names();
    /// Forgets the clips made so far (not the generators).
    static void clearCache();
    /// Starts making every defined clip on worker threads, so that a program that opens a window has
    /// them by the time its first scene asks (get() waits for one still being made). Where there are no
    /// threads (the browser) it does nothing and the clips are made on first use.
    static void makeAhead();
};

/// In scene files a clip is named: "click". An unknown name is a scene error.
template <>
struct FieldCodec<AudioClipRef> {
    static void read(const Json& j, AudioClipRef& v, const LoadContext& c);
};

}  // namespace engine
