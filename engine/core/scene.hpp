#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

/// A tree of game objects: the roots, in order. A scene becomes live once it has been built; only then
/// do its objects get lifecycle calls.
class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLive() const { return live_; }

    GameObject* createObject(std::string name);
    size_t rootCount() const { return roots_.size(); }
    GameObject* root(size_t i) const { return i < roots_.size() ? roots_[i].get() : nullptr; }
    std::vector<GameObject*> roots() const;
    /// Path of names from a root, separated by '/'; nullptr when nothing is there.
    GameObject* find(std::string_view path) const;
    /// Takes an object as a new root; when the scene is live and the object active, it wakes up.
    GameObject* adopt(std::unique_ptr<GameObject> obj);

    /// Hands a root over to the caller (no lifecycle calls).
    std::unique_ptr<GameObject> release(GameObject* root);
    void setName(std::string n) { name_ = std::move(n); }

private:
    friend class GameObject;
    friend class Engine;

    std::string name_;
    int buildIndex_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
