/*
 * Builds triangle meshes from formulas or JSON and hands them out by name. A lookup tries the
 * registry, then the built-in shapes, then a result read ahead on a worker thread, then the mesh
 * file, and registers what it finds. The builders fill vertices and indices and finish with
 * markChanged(), which measures the radius and moves the version. The registry and the read-ahead
 * map have no lock, so calls that use them must not overlap; the workers only read a file and
 * return a mesh.
 */
#include "engine/render/mesh.hpp"

#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <future>
#include <map>

#include "engine/data/scene_files.hpp"

namespace engine {
namespace {
// Atomic because loadAhead()'s workers make meshes too. Counting starts at 1, so no mesh is given
// id 0.
std::atomic<std::uint64_t> g_nextId{1};
constexpr float kPi = 3.14159265358979f;

// Adds a quad a-b-c-d (counter-clockwise seen from the side the normal points to).
void addQuad(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    // Where the new corners start, so quads can be appended: with 4 vertices already there, the
    // triangles are 4 5 6 and 4 6 7.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, {0, 0}});
    m.vertices.push_back({b, n, {1, 0}});
    m.vertices.push_back({c, n, {1, 1}});
    m.vertices.push_back({d, n, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// One triangle; callers pass it wound outwards.
void addTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

// The transparent comparison (std::less<>) lets find() search with a string_view without building
// a std::string.
std::map<std::string, std::shared_ptr<Mesh>, std::less<>>& registry() {
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> r;
    return r;
}

/// Mesh files being read on worker threads (loadAhead), by name.
std::map<std::string, std::shared_future<std::shared_ptr<Mesh>>, std::less<>>& ahead() {
    static std::map<std::string, std::shared_future<std::shared_ptr<Mesh>>, std::less<>> a;
    return a;
}

// The name becomes part of a path under meshes/, so dots and slashes are refused: "../x" fails at
// its first character.
bool safeName(std::string_view n) {
    if (n.empty() || n.size() > 64) return false;
    for (char ch : n)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-')) return false;
    return true;
}
}  // namespace

Mesh::Mesh() : id_(g_nextId++) {}

// Call after editing the vertices or indices, or the radius and the renderer's copy stay old.
// Squared lengths are compared and one root taken at the end: the box's corners give 0.75, so a
// radius of about 0.866. With no vertices it is 0.
void Mesh::markChanged() {
    ++version_;
    float r2 = 0.0f;
    for (const auto& v : vertices)
        r2 = std::max(r2, glm::dot(v.position, v.position));
    radius_ = std::sqrt(r2);
}

// The cross product's length is twice the triangle's area, so larger faces weigh more in a shared
// vertex's normal. Indices are used unchecked and must be in range.
void Mesh::computeNormals() {
    for (auto& v : vertices)
        v.normal = glm::vec3(0.0f);
    // Written as i + 2 < size() because size() - 2 would wrap round on an empty list; an
    // incomplete last triangle is ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        MeshVertex& a = vertices[indices[i]];
        MeshVertex& b = vertices[indices[i + 1]];
        MeshVertex& c = vertices[indices[i + 2]];
        const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (auto& v : vertices) {
        const float l = glm::length(v.normal);
        // A vertex that no triangle uses, or whose faces cancel out, has no direction; it gets
        // straight up instead of a division by zero.
        v.normal = l > 1e-12f ? v.normal / l : glm::vec3(0, 1, 0);
    }
}

std::string Mesh::validate() const {
    if (indices.size() % 3 != 0) return "the triangle list's length is not a multiple of 3";
    for (std::uint32_t i : indices)
        if (i >= vertices.size())
            return "triangle index " + std::to_string(i) + " is past the last vertex (" +
                   std::to_string(vertices.size()) + " vertices)";
    // An infinite coordinate would make the bounding radius infinite, and a NaN would pass through
    // markChanged()'s std::max unnoticed.
    for (const auto& v : vertices)
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) || !std::isfinite(v.position.z))
            return "a position is not a finite number";
    return {};
}

// Faces share no vertices (24 in all, not 8), so each keeps its own flat normal and its own 0 to 1
// texture square.
std::shared_ptr<Mesh> Mesh::box() {
    auto m = std::make_shared<Mesh>();
    const float h = 0.5f;
    // Each face: corners counter-clockwise seen from outside.
    addQuad(*m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    addQuad(*m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    addQuad(*m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    addQuad(*m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    addQuad(*m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    addQuad(*m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    m->markChanged();
    return m;
}

// The caps have their own rings because their normals differ from the side's at the same points.
// The default 24 segments give 50 side vertices and 26 a cap. `segments` divides the angle, so it
// must not be 0.
std::shared_ptr<Mesh> Mesh::cylinder(int segments) {
    auto m = std::make_shared<Mesh>();
    // h is half the height: y runs from -1 to 1.
    const float r = 0.5f, h = 1.0f;
    // Side: a ring of vertices at the bottom and the top, with a seam so the texture wraps once.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 n{std::cos(a), 0.0f, std::sin(a)};
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        m->vertices.push_back({{n.x * r, -h, n.z * r}, n, {u, 0}});
        m->vertices.push_back({{n.x * r, h, n.z * r}, n, {u, 1}});
    }
    for (int i = 0; i < segments; ++i) {
        // The side's vertices alternate bottom and top, two a column: b and b + 1 are this column,
        // b + 2 and b + 3 the next.
        const auto b = static_cast<std::uint32_t>(2 * i);
        // Seen from outside, going round by increasing angle runs clockwise: wind b, top, next.
        addTriangle(*m, b, b + 1, b + 2);
        addTriangle(*m, b + 2, b + 1, b + 3);
    }
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap ? h : -h;
        const glm::vec3 n{0.0f, cap ? 1.0f : -1.0f, 0.0f};
        const auto centre = static_cast<std::uint32_t>(m->vertices.size());
        m->vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
        for (int i = 0; i <= segments; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            m->vertices.push_back({{std::cos(a) * r, y, std::sin(a) * r},
                                   n,
                                   {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
        }
        for (int i = 0; i < segments; ++i) {
            const auto a = centre + 1 + static_cast<std::uint32_t>(i);
            // Angles run from +x towards +z, so centre, a, a + 1 faces down, as the bottom needs;
            // the top swaps the last two.
            if (cap)
                addTriangle(*m, centre, a + 1, a);
            else
                addTriangle(*m, centre, a, a + 1);
        }
    }
    m->markChanged();
    return m;
}

// Makes rings + 1 rows of segments + 1 vertices, from the bottom up: 17 rows of 25 by default,
// with 720 triangles. Both counts are divisors and must not be 0.
std::shared_ptr<Mesh> Mesh::sphere(int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    const float r = 0.5f;
    for (int j = 0; j <= rings; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(rings);
        const float phi = kPi * v;  // from the bottom pole up
        // Exactly 0 at the poles, so every pole vertex is the same point.
        const float ring = (j == 0 || j == rings) ? 0.0f : std::sin(phi);
        // The last column lies on the first but with u = 1 instead of 0, so the texture does not
        // run backwards across the final strip.
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            const float theta = 2.0f * kPi * u;
            const glm::vec3 n{ring * std::cos(theta), -std::cos(phi), ring * std::sin(theta)};
            m->vertices.push_back({n * r, n, {u, v}});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            // The cell's lower corners are a and a + 1, the upper ones a + row and a + row + 1. In
            // the first row the lower two both lie on the pole, in the last row the upper two do.
            const auto a = static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
            // At the poles one of the two triangles has no area: leave it out.
            if (j > 0) addTriangle(*m, a, a + row, a + 1);
            if (j + 1 < rings) addTriangle(*m, a + 1, a + row, a + row + 1);
        }
    m->markChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::plane() {
    auto m = std::make_shared<Mesh>();
    const int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            const float u = static_cast<float>(x) / cells, v = static_cast<float>(z) / cells;
            m->vertices.push_back({{-5.0f + 10.0f * u, 0.0f, -5.0f + 10.0f * v}, {0, 1, 0}, {u, v}});
        }
    const std::uint32_t row = cells + 1;
    for (std::uint32_t z = 0; z < cells; ++z)
        for (std::uint32_t x = 0; x < cells; ++x) {
            // For x = 2, z = 1 the corners are 13 and 14, with 24 and 25 in the next row. Going to
            // +z first and then +x makes the cross product point up.
            const std::uint32_t a = z * row + x;
            addTriangle(*m, a, a + row, a + 1);
            addTriangle(*m, a + 1, a + row, a + row + 1);
        }
    m->markChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::quad() {
    auto m = std::make_shared<Mesh>();
    // The corners start at +x because x grows leftwards for someone looking along +z; this order
    // makes the cross product point to -z.
    addQuad(*m, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, -1});
    // The texture reads left to right as seen from the front.
    for (auto& v : m->vertices)
        v.uv = {0.5f - v.position.x, v.position.y + 0.5f};
    m->markChanged();
    return m;
}

std::shared_ptr<Mesh> Meshes::find(std::string_view name) {
    auto& r = registry();
    if (auto it = r.find(name); it != r.end()) return it->second;
    std::shared_ptr<Mesh> made;
    if (name == "box")
        made = Mesh::box();
    else if (name == "cylinder")
        made = Mesh::cylinder();
    else if (name == "sphere")
        made = Mesh::sphere();
    else if (name == "plane")
        made = Mesh::plane();
    else if (name == "quad")
        made = Mesh::quad();
    else if (auto a = ahead().find(name); a != ahead().end()) {
        // Blocks until the worker is done; nullptr means its read failed. The entry is erased
        // either way, so a failed read falls through to the file below.
        made = a->second.get();
        ahead().erase(a);
    }
    // Not read ahead, or its file is broken: read here, where a broken file throws.
    SceneFiles* files = made ? nullptr : SceneFiles::current();
    // With no current scene files, or a name safeName() refuses, no file is tried and the result
    // is nullptr.
    if (files && safeName(name)) {
        const auto path = files->assetsDir() / "meshes" / (std::string(name) + ".json");
        if (std::filesystem::exists(path)) {
            const std::string label = "meshes/" + std::string(name) + ".json";
            LoadContext c;
            c.file = label;
            made = fromJson(SceneFiles::readJson(path, label), c);
        }
    }
    // Misses are not remembered, so a file that appears later can still be found under the same
    // name.
    if (made) r.emplace(std::string(name), made);
    return made;
}

void Meshes::add(const std::string& name, std::shared_ptr<Mesh> mesh) {
    // Replaces any mesh registered under the name; objects already holding the old one keep it.
    registry()[name] = std::move(mesh);
}
void Meshes::clear() {
    // Waits for the workers first, so no mesh file is still being read once this returns.
    for (auto& [name, f] : ahead()) f.wait();
    ahead().clear();
    registry().clear();
}

void Meshes::loadAhead(const std::filesystem::path& assetsDir) {
#ifndef __EMSCRIPTEN__
    std::error_code ec;
    // With the error code passed in, a missing meshes folder gives an empty loop instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(assetsDir / "meshes", ec)) {
        const std::filesystem::path path = e.path();
        const std::string name = path.stem().string();
        // A mesh already registered, or whose read-ahead result has not been collected, is not
        // read a second time.
        if (path.extension() != ".json" || !safeName(name) || registry().count(name) || ahead().count(name))
            continue;
        // The path and name are captured by value because the loop's variables are gone while the
        // worker runs. std::launch::async makes the read start now instead of waiting for get().
        ahead()[name] = std::async(std::launch::async, [path, name]() -> std::shared_ptr<Mesh> {
                            try {
                                LoadContext c;
                                c.file = "meshes/" + name + ".json";
                                return fromJson(SceneFiles::readJson(path, c.file), c);
                            } catch (const std::exception&) {
                                return nullptr;  // find() reads it again and says what is wrong
                            }
                        }).share();
    }
#else
    (void)assetsDir;
#endif
}

// Each failed check throws through the context, so later steps can rely on the earlier ones, and
// the mesh is returned only when complete.
std::shared_ptr<Mesh> Meshes::fromJson(const Json& j, const LoadContext& c) {
    if (!j.is_object()) failExpected(c, "a mesh {\"positions\": [...], \"triangles\": [...]}", j);
    // Unknown keys are refused so that a slip such as "normal" is reported instead of silently
    // losing the data.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "positions" && it.key() != "triangles" && it.key() != "normals" && it.key() != "uvs")
            c.fail("a mesh has no setting '" + it.key() + "' (positions, triangles, normals, uvs)");
    // Reads one flat list of floats whose length must be a multiple of `group`: 7 numbers for
    // positions fail. A missing optional list comes back empty, which the code below takes as not
    // given.
    auto numbers = [&](const char* key, size_t group, bool need) {
        std::vector<float> out;
        auto it = j.find(key);
        if (it == j.end()) {
            if (need) c.fail(std::string("a mesh needs ") + key);
            return out;
        }
        if (!it->is_array() || it->size() % group != 0)
            c.fail(std::string("mesh ") + key + " must be a list of numbers, " + std::to_string(group) +
                   " a vertex");
        for (const auto& x : *it) {
            if (!x.is_number()) c.fail(std::string("mesh ") + key + " must hold only numbers");
            out.push_back(jsonFloat(x, c));
        }
        return out;
    };
    const auto pos = numbers("positions", 3, true);
    const auto nor = numbers("normals", 3, false);
    const auto uvs = numbers("uvs", 2, false);
    const size_t n = pos.size() / 3;
    if (!nor.empty() && nor.size() / 3 != n) c.fail("a mesh needs one normal per position");
    if (!uvs.empty() && uvs.size() / 2 != n) c.fail("a mesh needs one uv per position");
    auto m = std::make_shared<Mesh>();
    m->vertices.resize(n);
    for (size_t i = 0; i < n; ++i) {
        m->vertices[i].position = {pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]};
        if (!uvs.empty()) m->vertices[i].uv = {uvs[2 * i], uvs[2 * i + 1]};
        if (!nor.empty())
            m->vertices[i].normal = glm::normalize(glm::vec3(nor[3 * i], nor[3 * i + 1], nor[3 * i + 2]));
    }
    auto tri = j.find("triangles");
    if (tri == j.end() || !tri->is_array()) c.fail("a mesh needs triangles: a list of vertex indices");
    for (const auto& x : *tri) {
        if (!x.is_number_integer() || x.get<long long>() < 0)
            c.fail("mesh triangles must be vertex indices (whole numbers from 0)");
        const long long i = x.get<long long>();
        // Checked before the cast, which would wrap: 4294967296 would become 0 and quietly name
        // the first vertex.
        if (i > static_cast<long long>(UINT32_MAX)) c.fail("mesh triangle index out of range");
        m->indices.push_back(static_cast<std::uint32_t>(i));
    }
    // Must come before computeNormals(), which looks up vertices by these indices without checking
    // them.
    if (std::string problem = m->validate(); !problem.empty()) c.fail("mesh: " + problem);
    if (nor.empty()) m->computeNormals();
    m->markChanged();
    return m;
}

// A name gives the shared mesh from the registry, while one written in place is built anew for
// each field and not registered. If building it fails, v keeps its old mesh.
void FieldCodec<std::shared_ptr<Mesh>>::read(const Json& j, std::shared_ptr<Mesh>& v, const LoadContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        v = Meshes::find(name);
        if (!v)
            c.fail("no mesh named '" + name + "' (box, cylinder, sphere, plane, quad, or a file meshes/" +
                   name + ".json)");
        return;
    }
    v = Meshes::fromJson(j, c);
}

}  // namespace engine
