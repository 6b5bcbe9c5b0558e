#pragma once
// Shader bodies shared by OpenGL 3.3 core and OpenGL ES 3.0; gl::buildProgram() puts the version line in
// front. Only what both languages have: in/out, layout locations on attributes, texture(), one output.

namespace engine::gl {

/// Lit surfaces: a directional light (Lambert) over a sky-and-ground ambient, distance fog to the
/// camera's background colour; unlit materials keep their colour.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uUVTransform;  // scale xy, offset zw
out vec3 vNormal;
out vec2 vUV;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMat * aNormal;
    vUV = aUV * uUVTransform.xy + uUVTransform.zw;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec3 vNormal;
in vec2 vUV;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uLightDir;    // where the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uUnlit;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity; // per metre
out vec4 fragColor;
void main() {
    vec4 base = texture(uTex, vUV) * uColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    float sky = 0.65 + 0.35 * n.y;
    vec3 lit = base.rgb * (uAmbient * sky + uLightColor * diffuse);
    vec3 c = mix(lit, base.rgb, uUnlit);
    float fog = 1.0 - exp(-uFogDensity * length(vWorld - uEye));
    fragColor = vec4(mix(c, uFogColor, clamp(fog, 0.0, 1.0)), base.a);
}
)";

/// The terrain: its patches in the terrain's own space, the alphamap's weights (up to four layers, one
/// a channel) blending the layers' repeating textures, lit and fogged as the other surfaces are.
inline constexpr const char* kTerrainVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform vec3 uOrigin;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec2 vUV;
out vec3 vWorld;
void main() {
    vWorld = aPos + uOrigin;
    vNormal = aNormal;
    vUV = aUV;
    gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

inline constexpr const char* kTerrainFragment = R"(
in vec3 vNormal;
in vec2 vUV;
in vec3 vWorld;
uniform sampler2D uSplat;
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform vec4 uLayerColor[4];
uniform vec4 uLayerRepeat;  // repeats per metre, per layer
uniform int uLayers;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
    vec4 w = texture(uSplat, vUV);
    if (uLayers < 4) w.a = 0.0;
    if (uLayers < 3) w.b = 0.0;
    if (uLayers < 2) w.g = 0.0;
    float sum = w.r + w.g + w.b + w.a;
    // Ground painted with no layer at all shows the first.
    w = sum > 0.001 ? w / sum : vec4(1.0, 0.0, 0.0, 0.0);
    vec2 p = vWorld.xz;
    vec3 base = w.r * texture(uLayer0, p * uLayerRepeat.x).rgb * uLayerColor[0].rgb;
    if (w.g > 0.0) base += w.g * texture(uLayer1, p * uLayerRepeat.y).rgb * uLayerColor[1].rgb;
    if (w.b > 0.0) base += w.b * texture(uLayer2, p * uLayerRepeat.z).rgb * uLayerColor[2].rgb;
    if (w.a > 0.0) base += w.a * texture(uLayer3, p * uLayerRepeat.w).rgb * uLayerColor[3].rgb;
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    float sky = 0.65 + 0.35 * n.y;
    vec3 lit = base * (uAmbient * sky + uLightColor * diffuse);
    float fog = 1.0 - exp(-uFogDensity * length(vWorld - uEye));
    fragColor = vec4(mix(lit, uFogColor, clamp(fog, 0.0, 1.0)), 1.0);
}
)";

/// Particles: camera-facing quads made on the CPU, in world space.
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

/// The UI: quads in screen pixels, origin bottom-left.
inline constexpr const char* kUIVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

/// Shared by particles and the UI: the texture tinted by the vertex colour.
inline constexpr const char* kTintFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUV) * vColor;
}
)";

}  // namespace engine::gl
