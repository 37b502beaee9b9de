#version 300 es
// Interface quads and glyphs, on the screen or on a panel in the world.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aParams;
layout(location = 5) in vec4 aOutline;
uniform mat4 uMatrix;  // pixels to clip space, or world to clip space for panels
out vec2 vUv;
out vec2 vLocal;
out vec4 vColor;
out vec4 vParams;
out vec4 vOutline;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vColor = vec4(aColor.rgb * aColor.a, aColor.a);
    vOutline = vec4(aOutline.rgb * aOutline.a, aOutline.a);
    vParams = aParams;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
