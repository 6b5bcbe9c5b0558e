#pragma once
// OpenGL helpers for the renderer's own .cpp files only: this header includes the GL loader, which no
// other module may see.
#include "engine/render/gl_loader.hpp"

#include <glm/glm.hpp>
#include <string>

namespace engine::gl {

/// Builds a program from shader bodies written once for both APIs: the `#version` line (and the
/// precision ES needs) is put in front for the context in use. Throws std::runtime_error with the
/// compiler's log when a stage does not build.
GLuint buildProgram(bool es, const char* name, const char* vertexBody, const char* fragmentBody);
/// The version line and precision a shader body gets.
std::string shaderPrelude(bool es);
/// Points attributes 0, 1 and 2 (position, normal, uv) of the bound vertex array at `MeshVertex`es in the
/// bound array buffer.
void meshVertexLayout();

/// The texture unit that holds the shadows' depth picture while the scene is drawn.
inline constexpr int kShadowUnit = 5;

/// Where a program that takes the sun's shadows (shadowAt() in gl_shaders.hpp) has their uniforms.
struct ShadowUniforms {
    GLint map = -1, mat = -1, on = -1, texel = -1;
    static ShadowUniforms of(GLuint program);
    /// Sets them for a draw: `on` false leaves everything lit.
    void set(bool on, const glm::mat4& mat, float texel) const;
};

}  // namespace engine::gl
