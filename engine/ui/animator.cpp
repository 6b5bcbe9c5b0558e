/*
 * Runs layered state machines that move and scale an object, and a simpler player that spins one
 * and pushes it out and back. An Animator's update goes through advance, which brings the run-time
 * lists in line with the public ones, then steps each layer's clocks and transitions and writes
 * its pose. values_ runs parallel to parameters and runs_ to layers, so an index into one serves
 * the other. Setters just store a number, which transitions read at the next step. Layers write to
 * the same object in order, so where two move or scale it, the later one wins.
 */
#include "engine/ui/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {
namespace {
// Matches the word exactly, case included, and writes v on a match alone.
template <class E, size_t N>
void readWord(const Json& j, E& v, const LoadContext& c, const std::pair<const char*, E> (&words)[N]) {
    if (!j.is_string()) failExpected(c, "a word", j);
    const std::string s = j.get<std::string>();
    for (auto& [w, e] : words)
        if (s == w) {
            v = e;
            return;
        }
    // Lists the accepted words for the error, such as "expected one of bool, float, int, got
    // "string"".
    std::string all;
    for (auto& [w, e] : words) all += std::string(all.empty() ? "" : ", ") + w;
    c.fail("expected one of " + all + ", got \"" + s + "\"");
}
}  // namespace

void FieldCodec<AnimatorParameterType, void>::read(const Json& j, AnimatorParameterType& v, const LoadContext& c) {
    static const std::pair<const char*, AnimatorParameterType> words[] = {
        {"bool", AnimatorParameterType::Bool},
        {"float", AnimatorParameterType::Float},
        {"int", AnimatorParameterType::Int}};
    readWord(j, v, c, words);
}

void FieldCodec<AnimatorConditionMode, void>::read(const Json& j, AnimatorConditionMode& v, const LoadContext& c) {
    static const std::pair<const char*, AnimatorConditionMode> words[] = {
        {"if", AnimatorConditionMode::If},         {"ifNot", AnimatorConditionMode::IfNot},
        {"greater", AnimatorConditionMode::Greater}, {"less", AnimatorConditionMode::Less},
        {"equals", AnimatorConditionMode::Equals},   {"notEqual", AnimatorConditionMode::NotEqual}};
    readWord(j, v, c, words);
}

// ------------------------------------------------------------------ parameters

int Animator::findParameter(std::string_view name, AnimatorParameterType type) const {
    // Name and kind must both match, so asking for a float under the name of an int parameter
    // counts as unknown.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name && parameters[i].type == type) return static_cast<int>(i);
    const std::string key(name);
    // Remembered by name alone, so a name asked for every frame, or as several wrong kinds, is
    // logged once. warned_ is mutable because the const getters come through here too.
    if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
        warned_.push_back(key);
        Log::write("animator on '" + gameObject().path() + "' has no parameter '" + key + "' of that kind");
    }
    return -1;
}

// Runs before setValue, play and advance index values_ or runs_. Counts are what it compares; a
// changed number of parameters puts all values back to their starting ones, and any reset sends
// every layer to its default state.
void Animator::sync() {
    // Parameters or layers set in code after the animator woke up.
    if (!ready_ || runs_.size() != layers.size() || values_.size() != parameters.size()) reset();
}

void Animator::setValue(std::string_view name, AnimatorParameterType type, float v) {
    sync();
    const int i = findParameter(name, type);
    if (i >= 0) values_[static_cast<size_t>(i)] = v;
}

float Animator::value(std::string_view name, AnimatorParameterType type) const {
    const int i = findParameter(name, type);
    if (i < 0) return 0.0f;
    const auto k = static_cast<size_t>(i);
    // A const read cannot sync, so while values_ has no entry for the parameter yet, its starting
    // value is given.
    return k < values_.size() ? values_[k] : parameters[k].value;
}

void Animator::setBool(std::string_view n, bool v) { setValue(n, AnimatorParameterType::Bool, v ? 1.0f : 0.0f); }
bool Animator::getBool(std::string_view n) const { return value(n, AnimatorParameterType::Bool) != 0.0f; }
void Animator::setFloat(std::string_view n, float v) { setValue(n, AnimatorParameterType::Float, v); }
float Animator::getFloat(std::string_view n) const { return value(n, AnimatorParameterType::Float); }
// Kept as a float, which holds whole numbers exactly up to 16777216; 16777217 would read back as
// 16777216.
void Animator::setInteger(std::string_view n, int v) { setValue(n, AnimatorParameterType::Int, static_cast<float>(v)); }
int Animator::getInteger(std::string_view n) const {
    return static_cast<int>(std::lround(value(n, AnimatorParameterType::Int)));
}
bool Animator::hasParameter(std::string_view n) const {
    // Any kind counts here, so true does not promise that a getter of one given kind finds the
    // parameter.
    return std::any_of(parameters.begin(), parameters.end(), [n](auto& p) { return p.name == n; });
}

// ------------------------------------------------------------------ states

int Animator::findState(const AnimatorLayer& layer, std::string_view name) const {
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::reset() {
    // Values survive when the count still fits, which is how they outlast deactivation; awake
    // empties the list first to force a refill.
    if (values_.size() != parameters.size()) {
        values_.clear();
        for (auto& p : parameters) values_.push_back(p.value);
    }
    runs_.assign(layers.size(), Run{});
    for (size_t l = 0; l < layers.size(); ++l) {
        const AnimatorLayer& layer = layers[l];
        // An empty or unknown default falls back to state 0. A layer without states gets -1, which
        // step and applyMotion take as nothing to do.
        int s = layer.defaultState.empty() ? 0 : findState(layer, layer.defaultState);
        if (s < 0 || layer.states.empty()) s = layer.states.empty() ? -1 : 0;
        runs_[l].state = s;
    }
    ready_ = true;
}

void Animator::awake() {
    values_.clear();
    reset();
}

// Parameters keep their values across deactivation; the layers start again from their default states.
void Animator::onEnable() {
    reset();
    // Shows the start of the default states at once rather than leaving the old pose until the
    // first update.
    for (size_t l = 0; l < layers.size(); ++l) applyMotion(l);
}

void Animator::play(std::string_view stateName, int layer, float normalizedTime) {
    sync();
    if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return;
    const AnimatorLayer& L = layers[static_cast<size_t>(layer)];
    const int s = findState(L, stateName);
    if (s < 0) {
        Log::write("animator has no state '" + std::string(stateName) + "' on layer " + std::to_string(layer));
        return;
    }
    Run& r = runs_[static_cast<size_t>(layer)];
    // A fresh Run also drops a cross-fade under way. Parameters stay as they are, so a transition
    // whose conditions hold may leave the state on the next step.
    r = Run{};
    r.state = s;
    // Run times are in clip seconds: 0.5 into a state of length 2 starts at 1.
    r.time = normalizedTime * L.states[static_cast<size_t>(s)].length;
    applyMotion(static_cast<size_t>(layer));
}

namespace {
// Real seconds for one run: length 2 at speed 0.5 takes 4, and at speed -2 takes 1. Speed 0 gives
// 0 instead of dividing by it. The Animator's own speed is not counted.
float effectiveLength(const AnimatorState& s) {
    const float sp = std::fabs(s.speed);
    return sp > 0.0f ? s.length / sp : 0.0f;
}
float normalized(const AnimatorState& s, float time) { return s.length > 0.0f ? time / s.length : 0.0f; }
}  // namespace

Animator::StateInfo Animator::currentState(int layer) const {
    StateInfo info;
    if (!ready_ || layer < 0 || static_cast<size_t>(layer) >= runs_.size()) return info;
    const Run& r = runs_[static_cast<size_t>(layer)];
    if (r.state < 0) return info;
    const AnimatorState& s = layers[static_cast<size_t>(layer)].states[static_cast<size_t>(r.state)];
    info.name = s.name;
    info.length = effectiveLength(s);
    info.normalizedTime = normalized(s, r.time);
    info.loop = s.loop;
    return info;
}

int Animator::clipCount(int layer) const {
    if (!ready_ || layer < 0 || static_cast<size_t>(layer) >= runs_.size()) return 0;
    const Run& r = runs_[static_cast<size_t>(layer)];
    const auto& states = layers[static_cast<size_t>(layer)].states;
    int n = 0;
    // States of length 0 play no clip, so a cross-fade between two of them counts 0.
    if (r.state >= 0 && states[static_cast<size_t>(r.state)].length > 0.0f) ++n;
    if (r.next >= 0 && states[static_cast<size_t>(r.next)].length > 0.0f) ++n;
    return n;
}

bool Animator::isInTransition(int layer) const {
    if (!ready_ || layer < 0 || static_cast<size_t>(layer) >= runs_.size()) return false;
    return runs_[static_cast<size_t>(layer)].next >= 0;
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    // All conditions must hold, so an empty list passes at once. A parameter that is not found
    // fails the transition without a log entry.
    for (const AnimatorCondition& c : t.conditions) {
        int i = -1;
        for (size_t k = 0; k < parameters.size(); ++k)
            if (parameters[k].name == c.parameter) i = static_cast<int>(k);
        if (i < 0 || static_cast<size_t>(i) >= values_.size()) return false;
        const float v = values_[static_cast<size_t>(i)];
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v != 0.0f; break;
            case AnimatorConditionMode::IfNot: ok = v == 0.0f; break;
            case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
            case AnimatorConditionMode::Less: ok = v < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
            case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::step(size_t l, float dt) {
    const AnimatorLayer& L = layers[l];
    Run& r = runs_[l];
    if (r.state < 0) return;
    const AnimatorState& cur = L.states[static_cast<size_t>(r.state)];
    // dt already carries the Animator's speed; the state's own speed is added here. The fade below
    // counts plain dt, so a slow state does not stretch it.
    r.time += dt * cur.speed;
    if (r.next >= 0) {
        r.nextTime += dt * L.states[static_cast<size_t>(r.next)].speed;
        r.fade += dt;
        if (r.fade >= r.fadeLength) {
            // The incoming clip carries on from where it got to. With a duration of 0.5 and steps
            // of 0.25, the second step ends the fade and a state of speed 1 continues at 0.5.
            r.state = r.next;
            r.time = r.nextTime;
            r.next = -1;
            r.fade = r.fadeLength = r.nextTime = 0.0f;
        }
        return;  // no new transition starts during a cross-fade
    }
    // The state's pose at its new time, before a transition may leave it (an exit at the end shows the end).
    applyMotion(l);
    const std::string& curName = cur.name;
    const float t = normalized(cur, r.time);
    // List order is priority: the first transition that passes is taken, and at most one per step.
    for (const AnimatorTransition& tr : L.transitions) {
        const bool anyState = tr.from.empty();
        if (!anyState && tr.from != curName) continue;
        // Without this an any-state transition whose conditions stay true would restart its target
        // every step. A transition that names its state in from may still lead back to itself.
        if (anyState && tr.to == curName) continue;
        // With length 2 and exitTime 0.75 the way opens at 1.5 clip seconds. Time is not wrapped
        // for loops, so it stays open in later runs.
        if (tr.exitTime >= 0.0f && t < tr.exitTime) continue;
        if (!conditionsHold(tr)) continue;
        const int to = findState(L, tr.to);
        // An unknown target is passed over, leaving later transitions their chance.
        if (to < 0) continue;
        if (tr.duration > 0.0f) {
            r.next = to;
            r.nextTime = 0.0f;
            r.fade = 0.0f;
            r.fadeLength = tr.duration;
        } else {
            r.state = to;
            r.time = 0.0f;
        }
        break;
    }
}

void Animator::applyMotion(size_t l) {
    if (l >= runs_.size()) return;
    const Run& r = runs_[l];
    // Poses are not blended: during a cross-fade the incoming state's motion is shown, from the
    // first frame of the fade.
    const int shown = r.next >= 0 ? r.next : r.state;
    if (shown < 0) return;
    const AnimatorState& s = layers[l].states[static_cast<size_t>(shown)];
    if (!s.moves && !s.scales) return;
    float t = normalized(s, r.next >= 0 ? r.nextTime : r.time);
    // A loop keeps the fraction, so 2.25 shows 0.25 and, played backwards, -0.25 shows 0.75. Other
    // clips hold at their ends.
    t = s.loop ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
    // normalized gives 0 for a length of 0, yet such a state should stand at its end pose, so this
    // comes after the wrap.
    if (s.length <= 0.0f) t = 1.0f;
    if (s.moves) {
        const glm::vec2 p = s.moveFrom + (s.moveTo - s.moveFrom) * t;
        if (auto* rt = gameObject().getComponent<RectTransform>()) {
            rt->anchoredPosition = p;
        } else {
            // Keeps z, since the motion has x and y alone.
            glm::vec3 lp = transform().localPosition();
            transform().setLocalPosition({p.x, p.y, lp.z});
        }
    }
    if (s.scales) transform().setLocalScale(s.scaleFrom + (s.scaleTo - s.scaleFrom) * t);
}

void Animator::advance(float dt) {
    sync();
    for (size_t l = 0; l < layers.size(); ++l) {
        step(l, dt * speed);
        // step poses the state before a transition may leave it; this second call shows the state
        // it ended up in, within the same update.
        applyMotion(l);
    }
}

void Animator::update() { advance(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

// ------------------------------------------------------------------ legacy clip player

void AnimationPlayer::play() {
    // Restarting in mid-run must go home first, or the pushed-out position would be taken as the
    // new rest.
    if (playing_) backToRest();
    rest_ = transform().localPosition();
    playing_ = true;
    time_ = 0.0f;
}

void AnimationPlayer::stop() {
    if (playing_) backToRest();
    playing_ = false;
    time_ = 0.0f;
}

void AnimationPlayer::backToRest() {
    // Without travel the clip never set the position, so it is left to whoever did. Turning from
    // spin is not undone.
    if (travel != glm::vec3(0.0f)) transform().setLocalPosition(rest_);
}

void AnimationPlayer::onEnable() {
    if (playAutomatically) play();
}

void AnimationPlayer::onDisable() { stop(); }

void AnimationPlayer::update() {
    if (!playing_) return;
    const float dt = Time::deltaTime();
    time_ += dt;
    if (spin != glm::vec3(0.0f)) transform().rotateLocal(spin * dt);
    if (travel != glm::vec3(0.0f) && length > 0.0f) {
        // Out and back once a run, easing at both ends.
        const float phase = std::fmod(time_, length) / length;
        // With length 2, time 0.5 gives phase 0.25 and half of travel, time 1 all of it, and time
        // 2 is back at rest.
        transform().setLocalPosition(rest_ + travel * (0.5f - 0.5f * std::cos(6.2831853f * phase)));
    }
    // Comes last so that the return to rest replaces the pose just written.
    if (!loop && time_ >= length) stop();
}

}  // namespace engine
