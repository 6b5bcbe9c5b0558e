#pragma once
#include <glm/glm.hpp>
#include <vector>

namespace engine {

/// Told when heights of a heightfield change.
class HeightfieldObserver {
public:
    virtual ~HeightfieldObserver() = default;
    /// A block of samples changed: columns x0.., rows z0.., w wide, h high (already clipped to the map).
    virtual void heightsChanged(int x0, int z0, int w, int h) = 0;
};

/// A square grid of heights that a terrain collider reads in place: resolution × resolution samples, row
/// after row along z, each row along x, normalised to 0..1 of the height range size().y. Sample (0, 0)
/// sits at the terrain's corner; sample (res-1, res-1) at its far corner, size().x and size().z away.
class Heightfield {
public:
    Heightfield(int resolution, const glm::vec3& size);
    virtual ~Heightfield() = default;
    Heightfield(const Heightfield&) = delete;
    Heightfield& operator=(const Heightfield&) = delete;

    int resolution() const { return resolution_; }
    /// metres: width along x, height range along y, length along z
    const glm::vec3& size() const { return size_; }
    const float* heights() const { return heights_.data(); }
    float height(int x, int z) const { return heights_[static_cast<size_t>(z) * resolution_ + x]; }

    void addObserver(HeightfieldObserver* o);
    void removeObserver(HeightfieldObserver* o);

protected:
    void notifyHeightsChanged(int x0, int z0, int w, int h);
    float* mutableHeights() { return heights_.data(); }

private:
    int resolution_;
    glm::vec3 size_;
    std::vector<float> heights_;
    std::vector<HeightfieldObserver*> observers_;
};

}  // namespace engine
