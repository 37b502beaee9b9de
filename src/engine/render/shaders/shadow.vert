#version 300 es
// Blob shadows: one ground quad per shadow, instanced (centre, radius, alpha).
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreRadius;
layout(location = 2) in float aAlpha;
uniform mat4 uViewProj;
out vec2 vLocal;
out float vAlpha;
void main() {
    vLocal = aCorner;
    vAlpha = aAlpha;
    vec3 p = aCentreRadius.xyz + vec3(aCorner.x, 0.0, aCorner.y) * aCentreRadius.w;
    gl_Position = uViewProj * vec4(p, 1.0);
}
