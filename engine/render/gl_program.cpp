/*
 * Turns shader bodies into linked GL programs and describes the inputs those programs share. Both
 * stages are compiled behind the same version prelude and then linked; a stage or link failure
 * deletes the shaders and program made so far and throws with the driver's log. The vertex layout
 * and the shadow uniforms act on whatever vertex array, buffer and program are current, so the
 * caller binds those first.
 */
#include "engine/render/gl_program.hpp"

#include <cstddef>
#include <stdexcept>

#include "engine/render/mesh.hpp"

namespace engine::gl {
namespace {
GLuint compile(GLenum stage, const std::string& source, const char* name) {
    GLuint s = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The length counts the closing zero and may be 0 when the driver has no log; one byte at
        // least keeps the string usable.
        std::string log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        glDeleteShader(s);
        throw std::runtime_error(std::string("the ") + name +
                                 (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader does not build: " + log);
    }
    return s;
}
}  // namespace

std::string shaderPrelude(bool es) {
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

GLuint buildProgram(bool es, const char* name, const char* vertexBody, const char* fragmentBody) {
    const std::string prelude = shaderPrelude(es);
    GLuint vs = compile(GL_VERTEX_SHADER, prelude + vertexBody, name);
    GLuint fs = 0;
    try {
        fs = compile(GL_FRAGMENT_SHADER, prelude + fragmentBody, name);
    } catch (...) {
        // Nothing else holds the vertex shader yet, so it is deleted by hand before the error goes
        // on.
        glDeleteShader(vs);
        throw;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // A shader still attached is only marked here and goes with its program, so deleting the
    // program later frees all three.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetProgramInfoLog(p, len, nullptr, log.data());
        glDeleteProgram(p);
        throw std::runtime_error(std::string("the ") + name + " shaders do not link: " + log);
    }
    return p;
}

void meshVertexLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
}

ShadowUniforms ShadowUniforms::of(GLuint program) {
    ShadowUniforms u;
    u.map = glGetUniformLocation(program, "uShadowMap");
    u.mat = glGetUniformLocation(program, "uShadowMat");
    u.on = glGetUniformLocation(program, "uShadowOn");
    u.texel = glGetUniformLocation(program, "uShadowTexel");
    return u;
}

void ShadowUniforms::set(bool on, const glm::mat4& mat, float texel) const {
    // These calls reach the program in use, so glUseProgram comes first. A uniform the linker
    // dropped has location -1, which GL ignores.
    glUniform1i(map, kShadowUnit);
    glUniform1f(this->on, on ? 1.0f : 0.0f);
    glUniformMatrix4fv(this->mat, 1, GL_FALSE, &mat[0][0]);
    glUniform1f(this->texel, texel);
}

}  // namespace engine::gl
