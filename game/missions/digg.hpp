#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/render/texture2d.hpp"
#include "engine/terrain/terrain_data.hpp"

/// Lowers the terrain under the excavator's bucket: every frame the bucket is in the ground it stamps
/// its brush into the heightmap at the dig point. It keeps the heightmap as it was before its first
/// stamp (the map the level began with) and puts it back when it is deactivated or the game quits, so
/// dug ground does not outlive the level.
class Digg : public engine::Component {
    DELVECRAFT_COMPONENT(Digg)
public:
    /// Height removed per frame under a brush pixel of alpha 1, in normalised heights (0..1 of the
    /// terrain's height).
    float DepthofDigg = 0.0f;
    /// The brush; its size in pixels is the size of the stamped block in height samples.
    std::shared_ptr<engine::Texture2D> DiggTexture;

    std::shared_ptr<engine::TerrainData> tData;
    int xRes = 0, yRes = 0;
    /// The whole heightmap before the first stamp: yRes rows of xRes samples (empty until then).
    std::vector<float> saved;
    /// The brush's pixels, bottom row first.
    std::vector<engine::Color> craterData;

    void start() override;
    void update() override;
    void onDisable() override;
    void onApplicationQuit() override;

    /// One stamp of the brush at a dig point (world coordinates).
    void DiggAt(const glm::vec3& hitPoint);
    void Restore();

    static void reflect(engine::Reflector<Digg>& r) {
        r.field("DepthofDigg", &Digg::DepthofDigg).field("DiggTexture", &Digg::DiggTexture);
    }

private:
    std::vector<float> block_;
};
