#version 300 es
// Passes the per-vertex colour of lit.vert on.
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
