#pragma once
// Shader bodies shared by OpenGL 3.3 core and OpenGL ES 3.0; gl::buildProgram() puts the version line in
// front. Only what both languages have: in/out, layout locations on attributes, texture(), one output.

namespace engine::gl {

/// Lit surfaces: a directional light (Lambert) over a sky-and-ground ambient, distance fog to the
/// camera's background colour; unlit materials keep their colour. The light and the fog are made per
/// vertex, for both faces (a thin part shows its back lit as its front), and so are the shadow box's
/// coordinates, which are linear in the position: a pixel costs its two texture reads and little more.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uUVTransform;  // scale xy, offset zw
uniform vec3 uLightDir;     // where the light travels
uniform vec3 uEye;
uniform float uFogDensity;  // per metre
uniform mat4 uShadowMat;    // world to the shadow picture's 0..1 box
out vec2 vUV;
// the front face's sky share of the ambient and its sun, then the back face's
out vec4 vLight;
out float vFog;
// the shadow box's coordinates a little off the front face, and what turns them to the back's
out vec3 vShadow;
out vec3 vShadowFlip;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(uNormalMat * aNormal);
    float toSun = dot(n, -uLightDir);
    vLight = vec4(0.65 + 0.35 * n.y, max(toSun, 0.0), 0.65 - 0.35 * n.y, max(-toSun, 0.0));
    vFog = clamp(1.0 - exp(-uFogDensity * length(world.xyz - uEye)), 0.0, 1.0);
    vShadow = (uShadowMat * vec4(world.xyz + n * 0.05, 1.0)).xyz;
    vShadowFlip = mat3(uShadowMat) * (n * 0.1);
    vUV = aUV * uUVTransform.xy + uUVTransform.zw;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec2 vUV;
in vec4 vLight;
in float vFog;
in vec3 vShadow;
in vec3 vShadowFlip;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uUnlit;
uniform vec3 uFogColor;
out vec4 fragColor;

// The sun's shadows: the light's depth picture, one read compared by the hardware against its four nearest
// texels and blended between them (a soft edge a texel wide). Outside the picture's box, everything is lit.
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform float uShadowTexel; // the picture's texel, 0..1
float shadowAt(vec3 q, float facing) {
    if (uShadowOn < 0.5 || facing <= 0.0) return 1.0;
    if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
    float bias = 0.0006 + 0.0012 * (1.0 - facing);
    float s = texture(uShadowMap, vec3(q.xy, q.z - bias));
    // Fades out towards the box's edges, so that its end never shows as a line.
    vec2 edge = min(q.xy, 1.0 - q.xy);
    float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
    return mix(1.0, s, fade);
}
void main() {
    vec4 base = texture(uTex, vUV) * uColor;
    vec3 c = base.rgb;
    if (uUnlit < 0.5) {
        float sky = gl_FrontFacing ? vLight.x : vLight.z;
        float diffuse = gl_FrontFacing ? vLight.y : vLight.w;
        float shade = shadowAt(gl_FrontFacing ? vShadow : vShadow - vShadowFlip, diffuse);
        c = base.rgb * (uAmbient * sky + uLightColor * diffuse * shade);
    }
    fragColor = vec4(mix(c, uFogColor, vFog), base.a);
}
)";

/// The terrain: its patches in the terrain's own space, lit and fogged as the other surfaces are. Its
/// colour is built in one of two ways, chosen per patch (a software renderer runs every read a shader has
/// for every pixel, so the cheap way is a program of its own, not a branch):
///   TERRAIN_DETAIL: the alphamap's weights (four layers, one a channel, summing to 1) blending the layers'
///     repeating textures, the texture's relief fading out with distance to the plain blend;
///   otherwise: the plain blend alone, one read of the pre-blended colour picture (the layers' colours
///     mixed by the alphamap's weights, texel for texel).
/// TERRAIN_SHADOWS: the patch lies in the sun's shadow box. The shadow box's coordinates are linear in the
/// position, so they are made per vertex.
/// The light, the fog and the relief's fade are made per vertex too: the ground's vertices lie close enough
/// together (a pixel and a half of error at most) that they vary smoothly between them, and a pixel then
/// costs its texture reads and little more.
inline constexpr const char* kTerrainVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform vec3 uOrigin;
// 1 / the terrain's size in x and z: the alphamap's coordinates from the position
uniform vec2 uUVScale;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uEye;
uniform float uFogDensity;
out vec2 vUV;
// x: the sky's share of the ambient light, y: the sun's (its angle to the ground), z: the fog, w: how far
// the relief has faded
out vec4 vLight;
#ifdef TERRAIN_DETAIL
uniform float uDetailRepeat;  // repeats per metre
uniform vec2 uDetailFade;     // metres from the eye where the relief starts to fade, 1 / metres it fades over
out vec2 vDetailUV;
#endif
#ifdef TERRAIN_SHADOWS
uniform mat4 uShadowMat;    // world to the picture's 0..1 box
out vec3 vShadow;
#endif
void main() {
    vec3 world = aPos + uOrigin;
    vec3 n = normalize(aNormal);
    float dist = length(world - uEye);
    vLight = vec4(0.65 + 0.35 * n.y, max(dot(n, -uLightDir), 0.0),
                  clamp(1.0 - exp(-uFogDensity * dist), 0.0, 1.0), 0.0);
    vUV = aPos.xz * uUVScale;
#ifdef TERRAIN_DETAIL
    vDetailUV = world.xz * uDetailRepeat;
    vLight.w = clamp((dist - uDetailFade.x) * uDetailFade.y, 0.0, 1.0);
#endif
#ifdef TERRAIN_SHADOWS
    vShadow = (uShadowMat * vec4(world + aNormal * 0.05, 1.0)).xyz;
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

inline constexpr const char* kTerrainFragment = R"(
in vec2 vUV;
in vec4 vLight;
#ifdef TERRAIN_DETAIL
in vec2 vDetailUV;
uniform sampler2D uSplat;
// The layers' textures as one picture: channel k is layer k's brightness about its mean (0.5 there).
uniform sampler2D uDetail;
uniform vec4 uLayerColor[4];
#else
uniform sampler2D uBlend;
#endif
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
out vec4 fragColor;

#ifdef TERRAIN_SHADOWS
// The sun's shadows: the light's depth picture, one read compared by the hardware against its four nearest
// texels and blended between them (a soft edge a texel wide). Outside the picture's box, everything is lit.
in vec3 vShadow;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowOn;
float shadowAt(float facing) {
    if (uShadowOn < 0.5 || facing <= 0.0) return 1.0;
    vec3 q = vShadow;
    if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
    float bias = 0.0006 + 0.0012 * (1.0 - facing);
    float s = texture(uShadowMap, vec3(q.xy, q.z - bias));
    // Fades out towards the box's edges, so that its end never shows as a line.
    vec2 edge = min(q.xy, 1.0 - q.xy);
    float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
    return mix(1.0, s, fade);
}
#else
float shadowAt(float facing) { return 1.0; }
#endif
void main() {
#ifdef TERRAIN_DETAIL
    vec4 w = texture(uSplat, vUV);
    vec4 d = mix(texture(uDetail, vDetailUV) * 2.0, vec4(1.0), vLight.w);
    vec3 base = w.r * d.r * uLayerColor[0].rgb + w.g * d.g * uLayerColor[1].rgb + w.b * d.b * uLayerColor[2].rgb +
                w.a * d.a * uLayerColor[3].rgb;
#else
    vec3 base = texture(uBlend, vUV).rgb;
#endif
    vec3 lit = base * (uAmbient * vLight.x + uLightColor * (vLight.y * shadowAt(vLight.y)));
    fragColor = vec4(mix(lit, uFogColor, vLight.z), 1.0);
}
)";

/// The shadows' depth picture: casters seen from the light.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kDepthFragment = R"(
void main() {
}
)";

/// The sky behind everything: one triangle over the screen at the far plane, where nothing else was drawn.
/// Its colour is skyColor() in sky.hpp, along the ray through each pixel. The ray is made per vertex: the
/// far plane's points, homogeneous, are linear across the screen, and their w is the same everywhere (it
/// depends on the depth only), so the interpolated eye-to-far vector points along each pixel's ray and
/// only its length differs. The sun's glow takes its powers by squaring: a software renderer's pow() costs
/// more than all the rest of the sky.
inline constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec2 aPos;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
out vec3 vRay;
void main() {
    vec4 far = uInvViewProj * vec4(aPos, 1.0, 1.0);
    vRay = far.xyz - uEye * far.w;
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uToSun;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    float up = clamp(dir.y, 0.0, 1.0);
    float t = up * (2.0 - up);
    vec3 c = mix(uHorizon, uZenith, t);
    float s = max(dot(dir, uToSun), 0.0);
    float s2 = s * s;
    float s4 = s2 * s2;
    float s8 = s4 * s4;
    float s16 = s8 * s8;
    float s32 = s16 * s16;
    float glow = s32 * s32 * 0.35 + s8 * 0.08;
    float disc = clamp((s - 0.99935) * (1.0 / (0.99970 - 0.99935)), 0.0, 1.0);
    c += uSunColor * glow;
    c = mix(c, vec3(1.0, 0.98, 0.9), disc);
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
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

/// Particles: the texture tinted by the vertex colour.
inline constexpr const char* kTintFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUV) * vColor;
}
)";

/// The UI: the texture tinted by the vertex colour, or, for text (uCoverage set), white with the
/// one-channel atlas's coverage as its alpha.
inline constexpr const char* kUIFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform bool uCoverage;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUV);
    fragColor = (uCoverage ? vec4(1.0, 1.0, 1.0, t.r) : t) * vColor;
}
)";

}  // namespace engine::gl
