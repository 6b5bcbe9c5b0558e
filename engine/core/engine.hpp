#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/main_thread_queue.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scheduler.hpp"

namespace engine {

/// A subsystem with its own place in the frame (physics, input, audio, rendering).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// Start of the frame, before anything else runs (input polling).
    virtual void beginFrame() {}
    /// One physics step of dt seconds of game time, after the components' fixedUpdate().
    virtual void physicsStep(float /*dt*/) {}
    /// After lateUpdate(): mixing, drawing.
    virtual void endFrame() {}
    /// Before the current scene's objects are destroyed for a scene change, or at shutdown.
    virtual void sceneUnloading() {}
    /// After a new scene has been built and woken.
    virtual void sceneLoaded() {}
    /// An active object is about to be deactivated or destroyed, with everything under it: called before
    /// any of their components is disabled, so they can still be told what ends with them.
    virtual void objectLeaving(GameObject& /*root*/) {}
};

/// Fills a fresh scene for a build index; throws on a bad scene file.
using SceneBuilder = std::function<void(Scene& scene, int buildIndex)>;

/// The engine: scenes, lifecycle, time, the frame loop. One lives at a time; Engine::get() reaches it.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& get();
    static Engine* current();

    // Scenes
    void setSceneBuilder(SceneBuilder builder, int sceneCount);
    int sceneCount() const { return sceneCount_; }
    /// Loads at the end of the current frame, replacing the current scene.
    void requestSceneLoad(int buildIndex);
    bool sceneLoadPending() const { return pendingLoad_ >= 0; }
    /// Loads at once (start-up, tests).
    void loadSceneNow(int buildIndex);
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    /// Keeps an object (its root) alive across scene changes.
    void dontDestroyOnLoad(GameObject* obj);
    /// Looks a path up in the active scene, then among the objects that survive scene changes.
    GameObject* find(std::string_view path) const;

    // Frames
    /// One frame of realDt seconds of real time.
    void frame(double realDt);
    void runFrames(int n, double realDt = 1.0 / 60.0);
    long long frameCount() const { return frameCount_; }

    // Time
    double gameTime() const { return gameTime_; }
    double realTime() const { return realTime_; }
    float deltaTime() const { return inFixed_ ? fixedDeltaTime_ : static_cast<float>(gameDt_); }
    float unscaledDeltaTime() const { return static_cast<float>(realDt_); }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void setFixedDeltaTime(float s) { fixedDeltaTime_ = s; }
    bool inFixedStep() const { return inFixed_; }

    // Platform
    void setFocus(bool focused);
    /// Sends onApplicationQuit() and tears every scene down.
    void shutdown();

    Scheduler& scheduler() { return scheduler_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    void addSystem(EngineSystem* s);
    void removeSystem(EngineSystem* s);

    // Lifecycle plumbing used by GameObject and Component.
    void objectActivated(GameObject& obj);
    void objectDeactivated(GameObject& obj);
    void componentAttached(Component& c);
    void componentEnabledChanged(Component& c);
    void queueDestroy(GameObject* obj);
    void queueDestroy(Component* c);
    /// Runs start() of components that have been enabled but not started.
    void runStarts();
    /// Every component that is active and enabled, in tree order (for focus and quit messages).
    std::vector<Component*> activeComponents() const;

private:
    void wake(Component& c);
    void disableTree(GameObject& obj);
    void destroyNow(GameObject* obj);
    void destroyComponentNow(Component* c);
    void processDestroys();
    void tickList(std::vector<Handle<Component>>& list, unsigned flag, void (Component::*fn)());
    void compactTickLists();
    void doLoad(int buildIndex);
    void unloadActive();

    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    SceneBuilder builder_;
    int sceneCount_ = 0;
    int pendingLoad_ = -1;

    std::vector<Handle<Component>> fixedList_, updateList_, lateList_;
    std::vector<Handle<Component>> startQueue_;
    std::vector<Handle<GameObject>> destroyObjects_;
    std::vector<Handle<Component>> destroyComponents_;
    std::vector<EngineSystem*> systems_;
    Scheduler scheduler_;
    MainThreadQueue mainThread_;

    double gameTime_ = 0, realTime_ = 0, gameDt_ = 0, realDt_ = 0, accumulator_ = 0;
    float timeScale_ = 1.0f;
    float fixedDeltaTime_ = 0.02f;
    bool inFixed_ = false;
    long long frameCount_ = 0;
};

/// Game-facing view of the engine's clocks.
struct Time {
    static float deltaTime() { return Engine::get().deltaTime(); }
    static float unscaledDeltaTime() { return Engine::get().unscaledDeltaTime(); }
    static double time() { return Engine::get().gameTime(); }
    static double realtimeSinceStartup() { return Engine::get().realTime(); }
    static float timeScale() { return Engine::get().timeScale(); }
    static void setTimeScale(float s) { Engine::get().setTimeScale(s); }
    static float fixedDeltaTime() { return Engine::get().fixedDeltaTime(); }
    static long long frameCount() { return Engine::get().frameCount(); }
};

/// Game-facing scene loading.
struct SceneManager {
    static void loadScene(int buildIndex) { Engine::get().requestSceneLoad(buildIndex); }
    static Scene& activeScene() { return Engine::get().activeScene(); }
    static int sceneCount() { return Engine::get().sceneCount(); }
};

}  // namespace engine
