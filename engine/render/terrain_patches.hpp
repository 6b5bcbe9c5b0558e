#pragma once
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/camera_view.hpp"
#include "engine/render/mesh.hpp"
#include "engine/terrain/terrain_data.hpp"

namespace engine {

struct Frustum;

/// One patch of a terrain to draw this frame, at a level of detail (level L uses every 2^L-th sample).
struct TerrainPatchDraw {
    int patch = 0;
    int level = 0;
};

/// The CPU side of drawing a terrain. The heightmap is cut into patches of kPatchCells × kPatchCells
/// cells; each is drawn as a vertex grid at full resolution with a skirt hanging from its edges (it hides
/// the cracks between neighbours drawn at different detail), and keeps per level of detail how far the
/// coarser surface strays from the heights, in metres. A view draws each patch it sees at the coarsest
/// level whose error shows smaller than a pixel budget: flat ground costs two triangles a patch, dug
/// ground near the camera gets every sample. The vertices are made from the heights when they are asked
/// for (the GPU keeps them; no copy stays here). Height edits rebuild only the patches whose samples (or
/// the neighbours their normals read) lie in the change blocks the edit touched, found from the
/// terrain's record of its writes, so a frame's work follows what changed, not the size of the map; a
/// quadtree of the patches' bounds lets a view skip the parts of the map it cannot see.
class TerrainPatches {
  public:
    static constexpr int kPatchCells = 32;
    /// steps 1, 2, 4, 8, 16, 32
    static constexpr int kLevels = 6;

    /// Triangles of one patch size at every level, one list: level L is [first[L], first[L] + count[L]).
    struct Shape {
        int cellsX = 0, cellsZ = 0;
        std::vector<std::uint32_t> indices;
        std::array<int, kLevels> first{}, count{};
    };

    struct Patch {
        /// first sample along x and z
        int x0 = 0, z0 = 0;
        int cellsX = 0, cellsZ = 0;
        /// index into shapes()
        int shape = 0;
        /// metres the skirt hangs below the edges
        float skirt = 0.0f;
        /// metres the level's surface strays from the heights at most
        std::array<float, kLevels> error{};
        /// bounds in the terrain's own space, skirt included
        glm::vec3 min{0.0f}, max{0.0f};
        /// bumped by every rebuild
        std::uint64_t version = 0;
        /// the newest change-block version the vertices were made from
        unsigned long long built = 0;
    };

    explicit TerrainPatches(std::shared_ptr<const TerrainData> data);

    const TerrainData& data() const { return *data_; }
    /// Unique for the run.
    std::uint64_t id() const { return id_; }
    const std::shared_ptr<const TerrainData>& dataPtr() const { return data_; }
    /// Rebuilds the patches whose heights changed since the last call; returns how many were rebuilt.
    int refresh();
    const std::vector<Patch>& patches() const { return patches_; }
    /// Patch `i`'s vertices made from the heights now: the grid, row after row along z, then the skirt's;
    /// in the terrain's own space (metres from its corner), texture coordinates 0..1 across the whole
    /// terrain (the alphamap's).
    void vertices(int i, std::vector<MeshVertex>& out) const;
    /// Every rebuild so far, in order: rebuilt()[k] is the patch the k-th rebuild remade (k counted from
    /// rebuiltBase(); older entries are let go once the list is long). Readers keep how far they read.
    const std::vector<int>& rebuilt() const { return rebuilt_; }
    std::uint64_t rebuiltBase() const { return rebuiltBase_; }
    std::uint64_t rebuiltEnd() const { return rebuiltBase_ + rebuilt_.size(); }
    /// patches along x and z
    glm::ivec2 patchCount() const { return count_; }
    const std::vector<Shape>& shapes() const { return shapes_; }

    /// The patches a view sees when the terrain's corner is at `origin`, each at the coarsest level whose
    /// error shows at most `pixelError` pixels tall on a screen `screenHeight` pixels high.
    std::vector<TerrainPatchDraw> select(const CameraView& view, float screenHeight, const glm::vec3& origin,
                                         float pixelError = 1.5f) const;

  private:
    /// A square of patches: its bounds hold theirs. Node 0 is the root; a leaf lists one patch.
    struct Node {
        glm::vec3 min{0.0f}, max{0.0f};
        int patch = -1;
        int child[4] = {-1, -1, -1, -1};
        int parent = -1;
    };

    void build(Patch& p) const;
    void buildAll();
    bool rebuildIfChanged(int i);
    int shapeFor(int cellsX, int cellsZ);
    unsigned long long newestStamp(const Patch& p) const;
    int makeNode(int px, int pz, int span, int parent);
    void growBounds(int node);
    void select(int node, const Frustum& frustum, const CameraView& view, float perMetre, bool ortho,
                const glm::vec3& origin, float pixelError, std::vector<TerrainPatchDraw>& out) const;

    std::shared_ptr<const TerrainData> data_;
    std::uint64_t id_ = 0;
    glm::ivec2 count_{0};
    std::vector<Patch> patches_;
    std::vector<Shape> shapes_;
    std::vector<Node> nodes_;
    /// patch index → its leaf
    std::vector<int> leafOf_;
    /// the heights version refresh() last caught up with
    unsigned long long seenHeights_ = 0;
    std::vector<int> rebuilt_;
    std::uint64_t rebuiltBase_ = 0;
};

/// What a GPU copy of a terrain needs sent this frame: the patches rebuilt since they were last sent and
/// the alphamap's change blocks written since. The renderer keeps one per terrain; only what is listed
/// goes up again.
class TerrainUploads {
  public:
    struct Plan {
        /// patch indices
        std::vector<int> patches;
        /// change blocks of the alphamap (bx, bz)
        std::vector<glm::ivec2> alphaBlocks;
        /// nothing was sent before: the whole alphamap goes up at once
        bool wholeAlphamap = false;
    };

    /// What to send now, counted as sent.
    Plan plan(const TerrainPatches& patches);
    /// Everything goes up again with the next plan (the GPU copy was lost).
    void reset() {
        sentPatches_.clear();
        sentAlpha_.clear();
        patchesRead_ = 0;
        alphaRead_ = 0;
    }

  private:
    std::uint64_t dataId_ = 0, patchesId_ = 0;
    std::vector<std::uint64_t> sentPatches_;
    std::vector<unsigned long long> sentAlpha_;
    /// how far the patches' rebuild list and the alphamap's writes have been read
    std::uint64_t patchesRead_ = 0;
    unsigned long long alphaRead_ = 0;
};

}  // namespace engine
