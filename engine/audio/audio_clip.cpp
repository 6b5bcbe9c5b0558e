/*
 * Keeps one table of clip generators by name and turns an entry into a shared clip when it is
 * first asked for. makeAhead() can start that work early on worker threads, and get() then
 * collects the result instead of running the generator again. The scene codec resolves names
 * through the same table. The table has no lock: workers get copies of the generator and the name,
 * so only the callers touch it, and they must do so one at a time.
 */
#include "engine/audio/audio_clip.hpp"

#include <future>
#include <map>

namespace engine {
namespace {
struct Entry {
    AudioClips::Generator make;
    AudioClipRef made;
    /// being made on a worker thread (makeAhead)
    std::shared_future<AudioClipRef> ahead;
};

AudioClipRef makeClip(const AudioClips::Generator& make, const std::string& name) {
    auto clip = std::make_shared<AudioClip>(make());
    clip->name = name;
    return clip;
}
std::map<std::string, Entry, std::less<>>& entries() {
    static std::map<std::string, Entry, std::less<>> e;
    return e;
}
}  // namespace

// Replacing the whole entry also drops a clip already made, so the next get() uses the new
// generator; references handed out earlier keep the old clip.
void AudioClips::define(const std::string& name, Generator make) { entries()[name] = Entry{std::move(make), nullptr, {}}; }

bool AudioClips::isDefined(std::string_view name) { return entries().find(name) != entries().end(); }

AudioClipRef AudioClips::get(std::string_view name) {
    auto it = entries().find(name);
    if (it == entries().end()) return nullptr;
    Entry& e = it->second;
    if (!e.made) {
        if (e.ahead.valid()) {
            e.made = e.ahead.get();
            e.ahead = {};
        } else {
            e.made = makeClip(e.make, it->first);
        }
    }
    return e.made;
}

std::vector<std::string> AudioClips::names() {
    std::vector<std::string> out;
    for (auto& [n, e] : entries()) out.push_back(n);
    return out;
}

void AudioClips::clearCache() {
    for (auto& [n, e] : entries()) {
        // Wait first, so that no worker is still running a generator once its entry is reset.
        if (e.ahead.valid()) e.ahead.wait();
        e.ahead = {};
        e.made.reset();
    }
}

void AudioClips::makeAhead() {
#ifndef __EMSCRIPTEN__
    for (auto& [n, e] : entries())
        if (!e.made && !e.ahead.valid())
            e.ahead = std::async(std::launch::async, makeClip, e.make, n).share();
#endif
}

void FieldCodec<AudioClipRef>::read(const Json& j, AudioClipRef& v, const LoadContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) failExpected(c, "a clip name", j);
    const std::string name = j.get<std::string>();
    if (!AudioClips::isDefined(name)) {
        std::string known;
        for (auto& n : AudioClips::names()) known += (known.empty() ? "" : ", ") + n;
        c.fail("no audio clip named '" + name + "' (known: " + (known.empty() ? "none" : known) + ")");
    }
    v = AudioClips::get(name);
}

}  // namespace engine
