#pragma once
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/png.hpp"

namespace testing_support {

/// One part of the screen that the same stack of UI images covers, and how much of it looks as expected.
struct UiRegion {
    /// the covering images' object paths, bottom first ("" for bare background)
    std::string stack;
    int samples = 0;
    int matching = 0;
    engine::Color expected;
    /// the commonest colour found there, 0..255
    int found[3] = {0, 0, 0};
};

/// Works out from the scene (its canvases' draw order, rect transforms and images, not the renderer)
/// what colour each point of the screen should have, and compares a screenshot with it. Images are
/// blended in draw order over `background`; texts are left out (their glyphs cover only a part of any
/// region), as are sprites, slider fills, turned elements and views of the scene (a minimap), whose pixels
/// the check does not model.
/// Points within two pixels of an element's edge are skipped. The screen size is the canvases' screen
/// size, which must be the picture's.
class UiScreenCheck {
  public:
    /// backgroundKnown: nothing 3D is in view, so the background is exactly `background`; otherwise the
    /// tolerance grows with how much of the background shows through.
    UiScreenCheck(const Picture& picture, engine::Color background, bool backgroundKnown);

    const std::vector<UiRegion>& regions() const { return regions_; }
    /// Regions of at least `minSamples` samples where fewer than `share` of the samples match, described.
    std::vector<std::string> mismatches(double share = 0.6, int minSamples = 40) const;
    /// The region covered by exactly this stack, or nullptr.
    const UiRegion* region(const std::string& stack) const;
    /// Probes across every image's four edges, two pixels in and two out, wherever the colours expected
    /// on the two sides differ clearly: each pixel must be nearer the colour of its own side. Returns the
    /// probes that fail, described (an element drawn even a few pixels off shows here).
    std::vector<std::string> edgeMismatches() const;
    /// How many edge probes could be made.
    int edgeProbes() const;

    struct Layer {
        engine::Rect rect;
        engine::Color color;
        bool unknown = false;  // drawn, but with pixels this check does not model
        std::string path;
    };

  private:
    /// The colour expected at a point (screen pixels, origin bottom-left); false where the check does not
    /// know it (an unmodelled element, or within `margin` of an element's edge).
    bool expectedAt(const glm::vec2& p, float margin, float rgb[3]) const;
    std::vector<std::string> probeEdges(int* probes) const;

    const Picture& picture_;
    engine::Color background_;
    bool backgroundKnown_;
    std::vector<Layer> layers_;
    std::vector<UiRegion> regions_;
};

/// Pixels inside a rectangle (screen pixels, origin bottom-left) within `tolerance` of a colour.
int pixelsNear(const Picture& picture, const engine::Rect& rect, const engine::Color& color, int tolerance);
/// Distinct colours in the picture, each channel cut to its top four bits.
int distinctColours(const Picture& picture);

}  // namespace testing_support
