#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Component;
class Scene;

/// A node of the scene tree: name, tag, active flag, transform, children in order, components.
class GameObject final : public Tracked {
public:
    std::string name;
    std::string tag = "Untagged";

    GameObject(std::string name, Scene* scene);
    ~GameObject() override;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    Handle<GameObject> handle() { return Handle<GameObject>(this); }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    /// Activating runs awake()/onEnable() of the components that become active, inside this call;
    /// deactivating runs their onDisable() and stops their routines and delayed calls.
    void setActive(bool active);
    bool compareTag(std::string_view t) const { return tag == t; }

    // Hierarchy
    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    std::vector<GameObject*> children() const;
    /// First direct child with this name.
    GameObject* findChild(std::string_view childName) const;
    /// Follows a path of child names separated by '/'.
    GameObject* findPath(std::string_view path) const;
    /// Path from the scene root, names separated by '/'.
    std::string path() const;
    size_t siblingIndex() const;
    bool isChildOf(const GameObject* ancestor) const;
    /// Moves this object under newParent (nullptr: to the scene root). Keeps the world pose when asked.
    void setParent(GameObject* newParent, bool worldPositionStays = true);
    GameObject* createChild(std::string childName);

    // Components
    template <class T, class... A>
    T* addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    Component* addComponent(std::unique_ptr<Component> c);
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->getComponentsInChildren(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool isDestroyPending() const { return destroyPending_; }

private:
    friend class Scene;
    friend class Engine;
    friend class Lifecycle;
    Component* attach(std::unique_ptr<Component> c);
    std::unique_ptr<GameObject> detachChild(GameObject* c);
    void setSceneRecursive(Scene* s);

    Transform transform_;
    Scene* scene_;
    GameObject* parent_ = nullptr;
    bool active_ = true;
    bool destroyPending_ = false;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
