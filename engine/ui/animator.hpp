#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

enum class AnimatorParameterType { Bool, Float, Int };
/// How a transition's condition compares a parameter: If / IfNot for booleans, the rest for numbers.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// Scene files name these kinds as words ("bool", "greater") rather than numbers.
template <>
struct FieldCodec<AnimatorParameterType, void> {
    static void read(const Json& j, AnimatorParameterType& v, const LoadContext& c);
};
template <>
struct FieldCodec<AnimatorConditionMode, void> {
    static void read(const Json& j, AnimatorConditionMode& v, const LoadContext& c);
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    /// Starting value; booleans are 0 or 1.
    float value = 0.0f;

    static void reflect(Reflector<AnimatorParameter>& r) {
        r.field("name", &AnimatorParameter::name).required();
        r.field("type", &AnimatorParameter::type).field("value", &AnimatorParameter::value);
    }
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;

    static void reflect(Reflector<AnimatorCondition>& r) {
        r.field("parameter", &AnimatorCondition::parameter).required();
        r.field("mode", &AnimatorCondition::mode).field("threshold", &AnimatorCondition::threshold);
    }
};

/// One state of a layer: a clip of `length` seconds, made in code. A clip may move the element's anchored
/// position and scale it, linearly from its start to its end; a length of 0 means the state plays no clip.
struct AnimatorState {
    std::string name;
    /// seconds
    float length = 1.0f;
    bool loop = false;
    /// playback rate, 1 = as authored
    float speed = 1.0f;
    bool moves = false;
    /// canvas units (a RectTransform's anchored position), else the object's local x and y
    glm::vec2 moveFrom{0.0f}, moveTo{0.0f};
    bool scales = false;
    glm::vec3 scaleFrom{1.0f}, scaleTo{1.0f};

    static void reflect(Reflector<AnimatorState>& r) {
        r.field("name", &AnimatorState::name).required();
        r.field("length", &AnimatorState::length)
            .field("loop", &AnimatorState::loop)
            .field("speed", &AnimatorState::speed)
            .field("moves", &AnimatorState::moves)
            .field("moveFrom", &AnimatorState::moveFrom)
            .field("moveTo", &AnimatorState::moveTo)
            .field("scales", &AnimatorState::scales)
            .field("scaleFrom", &AnimatorState::scaleFrom)
            .field("scaleTo", &AnimatorState::scaleTo);
    }
};

/// A way from one state to another: taken on an update when all conditions hold (and, with an exit
/// time, once the state's normalized time has reached it). `from` empty means from any state; such a
/// transition never restarts the state it leads to.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    /// normalized time of `from` from which the transition may be taken; below 0: at any time
    float exitTime = -1.0f;
    /// seconds of cross-fade, during which both states' clips play
    float duration = 0.0f;

    static void reflect(Reflector<AnimatorTransition>& r) {
        r.field("from", &AnimatorTransition::from);
        r.field("to", &AnimatorTransition::to).required();
        r.field("conditions", &AnimatorTransition::conditions)
            .field("exitTime", &AnimatorTransition::exitTime)
            .field("duration", &AnimatorTransition::duration);
    }
};

struct AnimatorLayer {
    std::string name;
    /// The state the layer starts in; empty: the first state.
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    static void reflect(Reflector<AnimatorLayer>& r) {
        r.field("name", &AnimatorLayer::name)
            .field("defaultState", &AnimatorLayer::defaultState)
            .field("states", &AnimatorLayer::states)
            .field("transitions", &AnimatorLayer::transitions);
    }
};

/// A state machine of clips per layer, driven by named parameters. Parameter changes take effect on the
/// next update, which advances the clips by the frame's game time (or real time with `unscaledTime`).
class Animator : public Component {
    DELVECRAFT_COMPONENT(Animator)
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    /// Runs on real time, so it keeps playing while game time is stopped (menus behind a pause).
    bool unscaledTime = false;
    /// Rate of every layer, 1 = as authored.
    float speed = 1.0f;

    struct StateInfo {
        std::string name;
        /// seconds, after the state's speed
        float length = 0.0f;
        /// 0 at the start, 1 at the end of one run of the clip; keeps growing past 1
        float normalizedTime = 0.0f;
        bool loop = false;
    };

    // Parameters. An unknown name, or one of another kind, is logged once and ignored (reads give 0).
    void setBool(std::string_view name, bool v);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float v);
    float getFloat(std::string_view name) const;
    void setInteger(std::string_view name, int v);
    int getInteger(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    /// Jumps straight to a state of a layer at the given normalized time (no cross-fade).
    void play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
    /// The state playing on a layer; during a cross-fade, the one being left.
    StateInfo currentState(int layer = 0) const;
    /// The clips playing on a layer: 0 when the state has none, 2 during a cross-fade between two clips.
    int clipCount(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    int layerCount() const { return static_cast<int>(layers.size()); }

    /// Advances every layer by dt seconds (the engine's update calls it with the frame's time).
    void advance(float dt);

    void awake() override;
    void onEnable() override;
    void update() override;

    static void reflect(Reflector<Animator>& r) {
        r.field("parameters", &Animator::parameters)
            .field("layers", &Animator::layers)
            .field("unscaledTime", &Animator::unscaledTime)
            .field("speed", &Animator::speed);
    }

private:
    struct Run {
        int state = -1;
        float time = 0.0f;  // seconds into the state, after its speed
        int next = -1;
        float nextTime = 0.0f;
        float fade = 0.0f;
        float fadeLength = 0.0f;
    };
    int findParameter(std::string_view name, AnimatorParameterType type) const;
    void setValue(std::string_view name, AnimatorParameterType type, float v);
    float value(std::string_view name, AnimatorParameterType type) const;
    int findState(const AnimatorLayer& layer, std::string_view name) const;
    bool conditionsHold(const AnimatorTransition& t) const;
    void step(size_t layer, float dt);
    void applyMotion(size_t layer);
    void reset();
    void sync();

    std::vector<float> values_;
    std::vector<Run> runs_;
    bool ready_ = false;
    mutable std::vector<std::string> warned_;
};

/// Plays one clip, as a legacy animation: play, stop, and whether it plays. The clip made in code turns
/// its object about its local axes at `spin` degrees per second while it plays, and pushes it out by
/// `travel` from where it rests and back once per run of the clip; stopping puts it back at rest.
class AnimationPlayer : public Component {
    DELVECRAFT_COMPONENT(AnimationPlayer)
public:
    std::string clip = "default";
    /// seconds
    float length = 1.0f;
    bool loop = true;
    bool playAutomatically = false;
    /// degrees per second about the local x, y and z axes
    glm::vec3 spin{0.0f};
    /// metres in the parent's space: how far the clip pushes its object out at the middle of each run
    glm::vec3 travel{0.0f};

    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    /// seconds into the clip
    float time() const { return time_; }

    void onEnable() override;
    void onDisable() override;
    void update() override;

    static void reflect(Reflector<AnimationPlayer>& r) {
        r.field("clip", &AnimationPlayer::clip)
            .field("length", &AnimationPlayer::length)
            .field("loop", &AnimationPlayer::loop)
            .field("playAutomatically", &AnimationPlayer::playAutomatically)
            .field("spin", &AnimationPlayer::spin)
            .field("travel", &AnimationPlayer::travel);
        r.op("Play", &AnimationPlayer::play).op("Stop", &AnimationPlayer::stop);
    }

private:
    void backToRest();
    bool playing_ = false;
    float time_ = 0.0f;
    /// where the object rests while the clip pushes it about
    glm::vec3 rest_{0.0f};
};

}  // namespace engine
