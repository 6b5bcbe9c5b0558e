/*
 * Holds a square grid of heights that starts at zero and passes each notice of changed samples to
 * its registered observers, which it does not own.
 */
#include "engine/physics/heightfield.hpp"

#include <algorithm>
#include <stdexcept>

namespace engine {

Heightfield::Heightfield(int resolution, const glm::vec3& size)
    : resolution_(resolution), size_(size), heights_(static_cast<size_t>(std::max(resolution, 0)) * std::max(resolution, 0)) {
    // In the initialiser above max(resolution, 0) turns a negative resolution into an empty grid,
    // so this test is reached without a huge allocation.
    if (resolution < 2) throw std::invalid_argument("a heightfield needs at least 2 samples per side");
}

void Heightfield::addObserver(HeightfieldObserver* o) {
    if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void Heightfield::removeObserver(HeightfieldObserver* o) { std::erase(observers_, o); }

void Heightfield::notifyHeightsChanged(int x0, int z0, int w, int h) {
    for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->heightsChanged(x0, z0, w, h);
}

}  // namespace engine
