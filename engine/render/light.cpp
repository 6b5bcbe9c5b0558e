/*
 * Keeps the enabled lights in the order they were enabled, so disabling the newest hands the scene
 * back to the one enabled before it.
 */
#include "engine/render/light.hpp"

#include <algorithm>
#include <vector>

namespace engine {
namespace {
std::vector<Light*>& list() {
    static std::vector<Light*> l;
    return l;
}
}  // namespace

glm::vec3 Light::direction() const {
    return glm::normalize(transform().forward());
}
void Light::onEnable() {
    list().push_back(this);
}
void Light::onDisable() {
    std::erase(list(), this);
}
Light* Light::main() {
    return list().empty() ? nullptr : list().back();
}

}  // namespace engine
