#pragma once
// The renderer's GLSL ES 3.00 sources. They live in render/shaders/ as files
// of their own; the build embeds them (cmake/EmbedText.cmake), so the
// program reads no shader file at run time.
namespace engine::shaders {

// World meshes, instanced and toon lit (render/shaders/lit.vert, lit.frag).
extern const char kLitVertex[];
extern const char kLitFragment[];
// Blob shadows on the ground (shadow.vert, shadow.frag).
extern const char kShadowVertex[];
extern const char kShadowFragment[];
// Interface quads and glyphs (ui.vert, ui.frag). The fragment text has no
// #version line: the renderer builds one program per mode from it, with
// "#version 300 es" and "#define MODE n" put in front.
extern const char kUiVertex[];
extern const char kUiFragment[];

}  // namespace engine::shaders
