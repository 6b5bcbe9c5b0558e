#pragma once
#include <filesystem>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/reflect.hpp"

namespace engine {

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

/// Triangles in an object's own space, in metres. Each triangle (a, b, c) winds so that
/// cross(b - a, c - a) points out of the surface, the side that is drawn.
class Mesh {
  public:
    Mesh();
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;

    /// Unique for the run: a renderer keys its copy by it (an address can be reused).
    std::uint64_t id() const { return id_; }
    /// Bumped by markChanged(); a renderer uploads the mesh again when it moves.
    std::uint64_t version() const { return version_; }
    void markChanged();
    /// Radius of the sphere about the origin that holds every vertex (for culling).
    float boundingRadius() const { return radius_; }
    /// Faceted normals from the triangles where none were given (each vertex: the sum of its faces).
    void computeNormals();
    /// Checks indices against the vertices; returns an empty string or what is wrong.
    std::string validate() const;

    // The shapes every scene can name, sized as level designers know them.
    /// 1 m cube about the origin.
    static std::shared_ptr<Mesh> box();
    /// 2 m tall along y, 0.5 m radius, about the origin, with caps.
    static std::shared_ptr<Mesh> cylinder(int segments = 24);
    /// 0.5 m radius about the origin.
    static std::shared_ptr<Mesh> sphere(int segments = 24, int rings = 16);
    /// 10 m × 10 m in x and z, facing +y, in 10 × 10 cells; its texture spans it once.
    static std::shared_ptr<Mesh> plane();
    /// 1 m square in x and y, facing -z (towards a camera that looks along +z).
    static std::shared_ptr<Mesh> quad();

  private:
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    float radius_ = 0.0f;
};

/// Meshes by name: the shapes above ("box", "cylinder", "sphere", "plane", "quad"), those registered in
/// code, and mesh files under the assets folder (meshes/<name>.json), read once.
class Meshes {
  public:
    /// nullptr when no mesh has the name; a broken mesh file throws SceneError.
    static std::shared_ptr<Mesh> find(std::string_view name);
    static void add(const std::string& name, std::shared_ptr<Mesh> mesh);
    /// Forgets registered and loaded meshes (tests); the shapes come back on demand.
    static void clear();
    /// Starts reading every mesh file under the assets folder's meshes/ on worker threads, so that a
    /// program opening a window has them when its scene asks (find() waits for one still being read; a
    /// broken file is read again by find(), which reports it). Does nothing where there are no threads.
    static void loadAhead(const std::filesystem::path& assetsDir);
    /// Reads {"positions": [x, y, z, ...], "triangles": [i, ...], "normals"?: [...], "uvs"?: [u, v, ...]}.
    /// Throws SceneError through the context on a bad document.
    static std::shared_ptr<Mesh> fromJson(const Json& j, const LoadContext& c);
};

/// In scene files a mesh is a name ("box", or a file meshes/<name>.json) or a mesh written in place as
/// Meshes::fromJson reads it.
template <>
struct FieldCodec<std::shared_ptr<Mesh>> {
    static void read(const Json& j, std::shared_ptr<Mesh>& v, const LoadContext& c);
};

}  // namespace engine
