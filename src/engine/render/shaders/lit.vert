#version 300 es
// The world's meshes, instanced, toon lit. The ramp is evaluated per vertex:
// our meshes are low-poly with a normal per face (flat faces light the same
// either way), and a fragment shader that only passes the colour on is what
// keeps a software rasteriser fast at phone resolutions.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aEmission;
uniform mat4 uViewProj;
uniform vec3 uLightDir;    // towards the light
uniform vec3 uLightColor;  // colour times intensity
uniform vec3 uAmbient;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    // Dividing by the squared axis scales turns the normal correctly for
    // any rotation with non-uniform scale (no shear in our transforms).
    vec3 s2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz), dot(aModel2.xyz, aModel2.xyz));
    vec3 n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-8))));
    float ndl = dot(n, uLightDir);
    // A soft two-step toon ramp: shadow side, lit side, and a gentle highlight band.
    float ramp = smoothstep(-0.08, 0.12, ndl) * 0.78 + smoothstep(0.55, 0.75, ndl) * 0.22;
    vec3 sky = uAmbient * (0.88 + 0.12 * n.y);
    vec3 lit = aColor.rgb * (sky + uLightColor * ramp * 0.72) + aEmission.rgb;
    vec3 unlit = aColor.rgb + aEmission.rgb;
    vColor = vec4(mix(lit, unlit, aEmission.a), aColor.a);
    gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
}
