/*
 * Holds the GLSL sources of five programs, a vertex and a fragment shader each. Meshes and effects
 * go from world space to clip space through a view-projection matrix, 2D and the background from
 * pixel coordinates through the screen size, and the final copy makes its own corners. The names,
 * types and flat qualifiers of what a vertex shader writes must match its fragment shader, and the
 * numbered locations bind each source to the vertex layout it is drawn with. Each string starts
 * directly with its version directive, because GLSL ES allows nothing before it.
 */
#include "platform/render/gl/GlShaders.h"

// Meshes: a soft, wrapped key light, a cool fill, a rim that separates shapes from the floor,
// hemisphere ambient and a small highlight. Instanced: one draw per mesh and texture.
const char* const GlShaders::kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;
layout(location = 10) in vec4 iParams;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec3 vEmission;
out vec4 vParams;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // The normal matrix up to scale (the fragment shader normalises): the cofactors of the
    // model's 3x3 part, cheaper than transpose(inverse()).
    mat3 m = mat3(model);
    vNormal = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * aNormal;
    vUV = aUV;
    vColor = aColor * iColor;
    vEmission = iEmission.rgb;
    vParams = iParams;
    gl_Position = uViewProjection * world;
}
)";

// Both light directions must arrive with unit length, as the dot products use them unscaled. The
// wrap moves the end of the key light past the horizon: with wrap 0.5, uKeyWrap is (0.667, 0.333),
// so light reaches zero at ndl = -0.5, and a surface at ndl = 0 gets 0.333, which the smoothing
// curve lowers to about 0.26. The highlight needs ndl above 0, so the wrapped zone gets none.
// vParams.x scales the highlight, z the rim, and y above 0.5 selects unlit, which still adds
// emission. The rim keeps 35% of its strength where the key light is absent.
const char* const GlShaders::kLitFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec3 vEmission;
in vec4 vParams;
uniform sampler2D uTexture;
uniform vec3 uCameraPosition;
uniform vec3 uToKey;     // toward the key light
uniform vec3 uKeyColor;
uniform vec2 uKeyWrap;   // (1 / (1 + wrap), wrap / (1 + wrap))
uniform vec3 uToFill;    // toward the fill light
uniform vec3 uFillColor;
uniform vec3 uRimColor;
uniform float uRimPower;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform float uSpecular;
uniform float uShininess;
out vec4 fragColor;
// Software rasterisers run every branch for every pixel, so the unlit case is a select at the
// end rather than an early return.
void main() {
    vec4 base = vColor * texture(uTexture, vUV);
    vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
    vec3 v = normalize(uCameraPosition - vWorld);
    float ndl = dot(n, uToKey);
    float key = clamp(ndl * uKeyWrap.x + uKeyWrap.y, 0.0, 1.0);
    key = key * key * (3.0 - 2.0 * key);
    float fill = max(dot(n, uToFill), 0.0);
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 light = ambient + uKeyColor * key + uFillColor * fill;
    vec3 h = normalize(uToKey + v);
    float spec = ndl > 0.0 ? pow(max(dot(n, h), 0.0), uShininess) * uSpecular * vParams.x : 0.0;
    float rim = pow(1.0 - max(dot(n, v), 0.0), uRimPower) * vParams.z;
    vec3 color = base.rgb * light + uKeyColor * spec + uRimColor * rim * (0.35 + 0.65 * key);
    fragColor = vec4((vParams.y > 0.5 ? base.rgb : color) + vEmission, base.a);
}
)";

// Effects: camera-facing quads and strips (sprites, particles, trails, 3D labels, blob shadows).
const char* const GlShaders::kFxVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform mat4 uViewProjection;
out vec2 vUV;
out vec4 vColor;
flat out int vMode;
void main() {
    vUV = aUV;
    vColor = aColor;
    vMode = int(aMode + 0.5);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The low two bits of vMode choose the shape and the value 4 marks additive, so 5 is
// distance-field text drawn additively; without uPremultiplied that mark changes nothing here. The
// fetch stands before the branches because its derivatives are undefined in non-uniform control
// flow. Modes 2 and 3 read vUV as an offset from the centre with the rim at 1: the soft disc is at
// half strength at r = 0.75, the hard one fades only over the last 2w. The lower limits on w keep
// the two smoothstep edges apart, since equal edges give an undefined result.
const char* const GlShaders::kFxFragment = R"(#version 300 es
precision highp float;
in vec2 vUV;
in vec4 vColor;
flat in int vMode;
uniform sampler2D uTexture;
uniform bool uPremultiplied;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    vec4 texel = texture(uTexture, vUV);
    int mode = vMode & 3;
    if (mode == 0) {
        c *= texel;
    } else if (mode == 1) {
        float d = texel.r;
        float w = max(fwidth(d) * 0.75, 0.004);
        c.a *= smoothstep(0.5 - w, 0.5 + w, d);
    } else if (mode == 2) {
        float r = length(vUV);
        c.a *= 1.0 - smoothstep(0.5, 1.0, r);
    } else {
        float r = length(vUV);
        float w = max(fwidth(r), 0.02);
        c.a *= 1.0 - smoothstep(1.0 - 2.0 * w, 1.0, r);
    }
    if (c.a <= 0.002) discard;
    // Premultiplied: additive geometry (mode 4 and up) adds its colour and leaves alpha alone.
    if (uPremultiplied) c = vec4(c.rgb * c.a, vMode >= 4 ? 0.0 : c.a);
    fragColor = c;
}
)";

// 2D: quads, rounded rectangles and ellipses by signed distance, SDF text, fills and clipping.
const char* const GlShaders::k2DVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec2 aHalf;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aShape;
layout(location = 6) in vec4 aFill;
layout(location = 7) in vec4 aClip;
uniform vec2 uScreenSize;
out vec2 vUV;
out vec2 vLocal;
flat out vec2 vHalf;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vFill;
flat out vec4 vClip;
void main() {
    vUV = aUV;
    vLocal = aLocal;
    vHalf = aHalf;
    vColor = aColor;
    vShape = aShape;
    vFill = aFill;
    vClip = aClip;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The clip rectangle is compared with gl_FragCoord, so it is in framebuffer pixels counted from
// the bottom left. Shapes compute a distance d, negative inside. For half size (50, 20) and radius
// 8, the point (50, 0) gives q = (8, -12) and d = 0, thus half coverage. A border of 4 turns d
// into abs(d + 2) - 2, which keeps the band from d = -4 to 0, inside the outline. The ellipse's
// distance is an estimate from the gradient, good near the outline. Radial fill starts at +y and
// turns toward +x, or the other way when vFill.w is below 0.5.
const char* const GlShaders::k2DFragment = R"(#version 300 es
precision highp float;
in vec2 vUV;
in vec2 vLocal;
flat in vec2 vHalf;
in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vFill;
flat in vec4 vClip;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec2 frag = gl_FragCoord.xy;
    if (frag.x < vClip.x || frag.y < vClip.y || frag.x > vClip.z || frag.y > vClip.w) discard;
    int kind = int(vShape.x + 0.5);
    vec4 c = vColor;
    vec4 texel = texture(uTexture, vUV);  // one fetch serves textured quads and text
    float soft = max(vShape.w, 0.001);
    if (kind == 0) {
        c *= texel;
    } else if (kind == 1 || kind == 2) {
        float d;
        if (kind == 1) {
            float r = vShape.y;
            vec2 q = abs(vLocal) - vHalf + vec2(r);
            d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        } else {
            vec2 p = vLocal / max(vHalf, vec2(0.001));
            float k = length(p);
            vec2 grad = p / max(vHalf, vec2(0.001));
            d = (k - 1.0) * k / max(length(grad), 1e-5);
        }
        if (vShape.z > 0.0) d = abs(d + vShape.z * 0.5) - vShape.z * 0.5;
        c.a *= clamp(0.5 - d / soft, 0.0, 1.0);
    } else if (kind == 3) {
        float s = texel.r;
        float w = max(fwidth(s) * 0.7, 0.004);
        c.a *= smoothstep(0.5 - w, 0.5 + w, s);
    }
    int fillMode = int(vFill.x + 0.5);
    if (fillMode != 0) {
        vec2 p = vLocal / max(2.0 * vHalf, vec2(0.001)) + 0.5;
        bool fromEnd = vFill.z > 0.5;
        if (fillMode == 1) {
            if ((fromEnd ? 1.0 - p.x : p.x) > vFill.y) discard;
        } else if (fillMode == 2) {
            if ((fromEnd ? 1.0 - p.y : p.y) > vFill.y) discard;
        } else {
            float a = atan(vLocal.x, vLocal.y) / 6.2831853;
            if (a < 0.0) a += 1.0;
            if (vFill.w < 0.5) a = 1.0 - a;
            if (a > vFill.y) discard;
        }
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// The background: a vertical gradient behind the main camera's scene, nothing per pixel but
// the interpolated colour (it covers the whole screen).
const char* const GlShaders::kGradientVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 4) in vec4 aColor;
uniform vec2 uScreenSize;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Nothing is discarded, so even a transparent colour is written. The quad has z = 0, the middle of
// the depth range, so only draw order and depth state can keep it behind the scene.
const char* const GlShaders::kGradientFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Presenting: the screen's picture copied to the window by one triangle that covers it.
const char* const GlShaders::kPresentVertex = R"(#version 300 es
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The vertex shader needs no attributes, just a draw of three vertices. IDs 0, 1 and 2 give p =
// (0, 0), (2, 0) and (0, 2), so the corners are (-1, -1), (3, -1) and (-1, 3), and the visible
// part spans exactly 0 to 1 in vUV.
const char* const GlShaders::kPresentFragment = R"(#version 300 es
precision mediump float;
in vec2 vUV;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUV);
}
)";
