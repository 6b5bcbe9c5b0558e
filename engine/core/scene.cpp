/*
 * Owns the root objects in order, finds objects by path and moves whole subtrees in and out of the
 * scene.
 */
#include "engine/core/scene.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
// Destroys roots last to first, an order the vector's own destructor does not promise.
Scene::~Scene() {
    while (!roots_.empty()) roots_.pop_back();
}

GameObject* Scene::createObject(std::string name) {
    auto o = std::make_unique<GameObject>(std::move(name), this);
    GameObject* raw = o.get();
    roots_.push_back(std::move(o));
    return raw;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

// The first root whose name matches decides: for "A/B", a second root named "A" is not searched.
GameObject* Scene::find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_)
        if (r->name == first) {
            if (slash == std::string_view::npos) return r.get();
            return r->findPath(path.substr(slash + 1));
        }
    return nullptr;
}

GameObject* Scene::adopt(std::unique_ptr<GameObject> obj) {
    GameObject* raw = obj.get();
    raw->parent_ = nullptr;
    raw->setSceneRecursive(this);
    roots_.push_back(std::move(obj));
    // By now the object is fully linked into the scene, so code run by its activation can find it.
    // obj must not be null.
    if (live_ && raw->activeSelf())
        if (Engine* e = Engine::current()) e->objectActivated(*raw);
    return raw;
}

// Returns null when the object is not a root here. The released object's scene pointer is left
// unchanged.
std::unique_ptr<GameObject> Scene::release(GameObject* root) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it)
        if (it->get() == root) {
            auto up = std::move(*it);
            roots_.erase(it);
            return up;
        }
    return nullptr;
}

}  // namespace engine
