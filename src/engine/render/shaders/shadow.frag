#version 300 es
// A soft round blob, darkest in the middle.
precision mediump float;
in vec2 vLocal;
in float vAlpha;
out vec4 fragColor;
void main() {
    float d = length(vLocal);
    // No discard: the blend leaves the ground as it is where a is 0, and
    // a shader that never discards keeps the early depth test.
    float a = (1.0 - smoothstep(0.15, 1.0, d)) * vAlpha;
    fragColor = vec4(0.05, 0.07, 0.12, a);
}
