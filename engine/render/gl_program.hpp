#pragma once
// OpenGL helpers for the renderer's own .cpp files only: this header includes the GL loader, which no
// other module may see.
#include "engine/render/gl_loader.hpp"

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

}  // namespace engine::gl
