#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/render/texture2d.hpp"
#include "engine/terrain/terrain_data.hpp"

/// Paints dug earth (texture layer 1) onto the terrain under the excavator's bucket while it is in the
/// ground: at every brush pixel layer 1 gains the pixel's alpha and every other layer loses it. The
/// painted ground stays until the game quits, when the alphamap the level began with comes back.
class TextureChanger : public engine::Component {
    DELVECRAFT_COMPONENT(TextureChanger)
public:
    /// The brush; its size in pixels is the size of the painted block in alphamap samples.
    std::shared_ptr<engine::Texture2D> tex;

    std::shared_ptr<engine::TerrainData> tData;
    int xRes = 0, yRes = 0, layers = 0;
    /// The whole alphamap before the first stroke: [yRes][xRes][layers] (empty until then).
    std::vector<float> saved;
    std::vector<engine::Color> craterData;

    void start() override;
    void update() override;
    void onApplicationQuit() override;

    /// One stroke of the brush at a dig point (world coordinates).
    void PaintAt(const glm::vec3& hitPoint);
    void Restore();

    static void reflect(engine::Reflector<TextureChanger>& r) { r.field("tex", &TextureChanger::tex); }

private:
    std::vector<float> block_;
};
