/*
 * Maintains the tree of game objects. Each object owns its children and components, while its
 * links to parent and scene are plain pointers that must be updated whenever ownership moves.
 * Changes to the active state, the parent or the components reach the engine's lifecycle only if
 * the scene is live and an engine exists; otherwise just the data changes.
 */
#include "engine/core/game_object.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"

namespace engine {

GameObject::GameObject(std::string n, Scene* scene) : name(std::move(n)), transform_(*this), scene_(scene) {}

GameObject::~GameObject() {
    // Components go before children, newest first.
    while (!components_.empty()) components_.pop_back();
    while (!children_.empty()) children_.pop_back();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void GameObject::setActive(bool a) {
    if (active_ == a) return;
    const bool parentActive = !parent_ || parent_->activeInHierarchy();
    active_ = a;
    // Under an inactive parent the object's effective state does not change, so only the flag is
    // stored. Its components are woken when the parent is activated.
    if (!parentActive || !scene_ || !scene_->isLive()) return;
    Engine* e = Engine::current();
    if (!e) return;
    if (a) e->objectActivated(*this);
    else e->objectDeactivated(*this);
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

GameObject* GameObject::findChild(std::string_view n) const {
    for (auto& c : children_)
        if (c->name == n) return c.get();
    return nullptr;
}

GameObject* GameObject::findPath(std::string_view path) const {
    const GameObject* cur = this;
    // Empty parts are skipped, so "a//b/" finds the same object as "a/b", and an empty path gives
    // the object itself.
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) cur = cur->findChild(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
    std::string p = name;
    for (const GameObject* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
    return p;
}

size_t GameObject::siblingIndex() const {
    if (parent_) {
        for (size_t i = 0; i < parent_->children_.size(); ++i)
            if (parent_->children_[i].get() == this) return i;
    } else if (scene_) {
        for (size_t i = 0; i < scene_->rootCount(); ++i)
            if (scene_->root(i) == this) return i;
    }
    return 0;
}

bool GameObject::isChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

std::unique_ptr<GameObject> GameObject::detachChild(GameObject* c) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (it->get() == c) {
            // Ownership passes to the caller, and dropping the result deletes the whole subtree.
            // scene_ keeps its old value.
            auto up = std::move(*it);
            children_.erase(it);
            up->parent_ = nullptr;
            return up;
        }
    return nullptr;
}

void GameObject::setSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& c : children_) c->setSceneRecursive(s);
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent == this || (newParent && newParent->isChildOf(this)))
        throw std::logic_error("cannot parent '" + name + "' under itself");
    // Read before the move, while the old parent still determines the pose.
    const glm::vec3 pos = transform_.position();
    const glm::quat rot = transform_.rotation();
    const bool wasActive = activeInHierarchy();

    // Holds the object while it is in neither list; without it, leaving the old parent would
    // delete the object in the middle of its own method.
    std::unique_ptr<GameObject> self = parent_ ? parent_->detachChild(this) : scene_->release(this);
    if (newParent) {
        self->parent_ = newParent;
        if (newParent->scene_ != scene_) self->setSceneRecursive(newParent->scene_);
        newParent->children_.push_back(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    if (worldPositionStays) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
    }
    const bool nowActive = activeInHierarchy();
    // Hooks run only if the effective state changed: a move between two active parents sends none,
    // while one from an active to an inactive parent disables the subtree.
    if (wasActive != nowActive && scene_ && scene_->isLive()) {
        if (Engine* e = Engine::current()) {
            if (nowActive) e->objectActivated(*this);
            else e->objectDeactivated(*this);
        }
    }
}

GameObject* GameObject::createChild(std::string childName) {
    auto o = std::make_unique<GameObject>(std::move(childName), scene_);
    o->parent_ = this;
    GameObject* raw = o.get();
    // The engine need not be told, as a new object has no components; attach() reports those as
    // they are added.
    children_.push_back(std::move(o));
    return raw;
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) { return attach(std::move(c)); }

Component* GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Must be set before the engine is told, because wake() reads it and awake() may call
    // gameObject().
    raw->object_ = this;
    components_.push_back(std::move(c));
    if (scene_ && scene_->isLive() && activeInHierarchy())
        if (Engine* e = Engine::current()) e->componentAttached(*raw);
    return raw;
}

}  // namespace engine
