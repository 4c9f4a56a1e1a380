// The GLSL sources of the 3D renderer's programs.
#include "platform/desktop/gl_shaders.h"

namespace qv::gl_shaders {

// Every shape is shaded flat (one normal per triangle), so the light is the same all over a
// triangle and is worked out once per corner: only the haze, which grows with the distance,
// is left to each pixel. On a software rasteriser the pixels are what costs. Shapes come in
// instances (their matrices and colours as attributes), so that one draw call draws many.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iTop;
layout(location = 11) in vec2 iFlags;  // lit, hazed
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
out vec4 vColor;
out vec3 vWorld;
flat out float vHazed;
void main() {
  vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vec4 base = mix(iColor, iTop, clamp(aPos.y + 0.5, 0.0, 1.0));
  vec3 color = base.rgb;
  if (iFlags.x > 0.5) {
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    float diffuse = max(dot(n, uLightDir), 0.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    color = base.rgb * (ambient + diffuse * uLightColor);
  }
  vColor = vec4(color, base.a);
  vHazed = iFlags.y;
  gl_Position = uViewProj * world;
}
)";

const char* const kMeshFragment = R"(#version 330 core
in vec4 vColor;
in vec3 vWorld;
flat in float vHazed;  // 0 for unlit shapes and for those wholly nearer than the haze begins
uniform vec3 uEye;
uniform vec3 uHaze;
uniform vec3 uHazeRange;
out vec4 fragColor;
void main() {
  vec3 color = vColor.rgb;
  if (vHazed > 0.5) {
    float haze = smoothstep(uHazeRange.x, uHazeRange.y, distance(vWorld, uEye)) * uHazeRange.z;
    color = mix(color, uHaze, haze);
  }
  fragColor = vec4(color, vColor.a);
}
)";

const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec2 vLocal;
void main() {
  vLocal = aPos.xz * 2.0;
  gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
}
)";

const char* const kShadowFragment = R"(#version 330 core
in vec2 vLocal;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  float r = length(vLocal);
  float a = uColor.a * (1.0 - smoothstep(0.25, 1.0, r));
  fragColor = vec4(uColor.rgb, a);
}
)";

const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float glow = 1.0 - smoothstep(0.1, 1.0, r);
  vec3 hot = mix(vColor.rgb, vec3(1.0), (1.0 - smoothstep(0.0, 0.45, r)) * 0.7);
  fragColor = vec4(hot, vColor.a * glow);
}
)";

// Edge smoothing after the 3D pass, by the luma of the neighbours (the well-known FXAA recipe in
// its short form), with a faint darkening towards the corners that keeps the eye in the middle.
const char* const kPostVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kPostFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec3 m = texture(uScene, vUv).rgb;
  vec3 color;
  {
    vec3 nw = texture(uScene, vUv + vec2(-1.0, -1.0) * uTexel).rgb;
    vec3 ne = texture(uScene, vUv + vec2(1.0, -1.0) * uTexel).rgb;
    vec3 sw = texture(uScene, vUv + vec2(-1.0, 1.0) * uTexel).rgb;
    vec3 se = texture(uScene, vUv + vec2(1.0, 1.0) * uTexel).rgb;
    float lNW = luma(nw), lNE = luma(ne), lSW = luma(sw), lSE = luma(se), lM = luma(m);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.25 * (1.0 / 8.0), 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uScene, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(uScene, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb + texture(uScene, vUv + dir * 0.5).rgb);
    float lB = luma(b);
    color = (lB < lMin || lB > lMax) ? a : b;
  }
  vec2 c = vUv - 0.5;
  color *= 1.0 - 0.22 * dot(c, c) * 2.0;
  fragColor = vec4(color, 1.0);
}
)";

}  // namespace qv::gl_shaders
