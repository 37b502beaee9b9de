// Interface fragments. Modes: 0 sprite, 1 distance-field glyph (params.y:
// outline width in field units), 2 sprite with a radial fill. Each mode is
// its own program: the renderer puts "#version 300 es" and "#define MODE n"
// before this text. A software rasteriser runs every branch of a shader for
// every pixel, so one shader for all three would make each sprite pay for
// the glyph edge and the fill's angle.
precision mediump float;
in vec2 vUv;
in vec2 vLocal;
in vec4 vColor;
in vec4 vParams;
in vec4 vOutline;
uniform sampler2D uAtlas;
out vec4 fragColor;
const float kTau = 6.28318530718;
void main() {
    vec4 t = texture(uAtlas, vUv);
#if MODE == 1
    float edge = 160.0 / 255.0;
    float w = max(fwidth(t.a) * 0.75, 1.0 / 255.0);
    float fill = smoothstep(edge - w, edge + w, t.a);
    float outer = edge - vParams.y;
    float rim = vParams.y > 0.0 ? smoothstep(outer - w, outer + w, t.a) : 0.0;
    fragColor = vColor * fill + vOutline * rim * (1.0 - fill * vColor.a);
#else
#if MODE == 2
    vec2 p = vLocal - 0.5;
    float a = atan(p.y, p.x);
    // Angle swept from the start direction, in the fill's direction.
    float swept = mod((vParams.z - a) * vParams.w, kTau);
    if (swept > vParams.y * kTau) discard;
#endif
    fragColor = t * vColor;
#endif
}
