#include "render/FrameRenderer.h"

#include <GLES3/gl3.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "render/ShaderSources.h"
#include "runtime/FileIo.h"

namespace engine {
namespace {

// How to read back the build of a shader or of a program: both report a
// status and a log the same way, and are deleted when they fail.
struct BuildCheck {
    decltype(&glGetShaderiv) status;
    GLenum statusName;
    decltype(&glGetShaderInfoLog) log;
    decltype(&glDeleteShader) destroy;
    const char* failure;
};
const BuildCheck kShaderCheck{glGetShaderiv, GL_COMPILE_STATUS, glGetShaderInfoLog, glDeleteShader,
                              "shader does not compile: "};
const BuildCheck kProgramCheck{glGetProgramiv, GL_LINK_STATUS, glGetProgramInfoLog, glDeleteProgram,
                               "shader program does not link: "};

// The object when it built; otherwise 0, with its log in `error`.
uint32_t Checked(GLuint object, const BuildCheck& check, std::string& error) {
    GLint ok = 0;
    check.status(object, check.statusName, &ok);
    if (ok) return object;
    char log[1024] = {};
    check.log(object, sizeof log, nullptr, log);
    error = std::string(check.failure) + log;
    check.destroy(object);
    return 0;
}

uint32_t Compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return Checked(s, kShaderCheck, error);
}

uint32_t Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    return Checked(p, kProgramCheck, error);
}

// Grows a GL buffer to hold `bytes`, then uploads.
void Upload(GLenum target, uint32_t buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

float ColumnLength(const float m[16], int column) {
    const size_t c = static_cast<size_t>(column) * 4;
    return std::sqrt(m[c] * m[c] + m[c + 1] * m[c + 1] + m[c + 2] * m[c + 2]);
}

// A footprint this many times longer than wide, and longer than the
// minimum (world units, half lengths), casts no blob shadow.
constexpr float kLongFootprint = 4.0f;
constexpr float kLongFootprintMin = 0.5f;

// The camera's view and projection for a viewport of the given size (pixels).
void ViewProjection(const CameraView& cam, int width, int height, float out[16]) {
    float view[16], proj[16];
    float aspect =
        cam.aspect > 0 ? cam.aspect : static_cast<float>(width) / static_cast<float>(std::max(1, height));
    Matrix4::View(cam.position, cam.rotation, view);
    Matrix4::Perspective(cam.fieldOfView, aspect, cam.nearClip, cam.farClip, proj);
    Matrix4::Multiply(proj, view, out);
}

struct Frustum {
    float planes[6][4];
    explicit Frustum(const float m[16]) {
        for (int i = 0; i < 3; ++i)
            for (int sgn = 0; sgn < 2; ++sgn) {
                float* p = planes[i * 2 + sgn];
                float s = sgn ? -1.0f : 1.0f;
                for (int k = 0; k < 4; ++k) p[k] = m[k * 4 + 3] + s * m[k * 4 + i];
                float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                for (int k = 0; k < 4; ++k) p[k] /= len > 0 ? len : 1.0f;
            }
    }
    bool Sphere(float x, float y, float z, float r) const {
        for (const auto& p : planes)
            if (p[0] * x + p[1] * y + p[2] * z + p[3] < -r) return false;
        return true;
    }
};

// Where a sphere (world units) can show on screen, in clip-space units: the
// whole screen when it reaches the camera's plane.
ScreenBox SphereBox(const float m[16], Vector3 c, float r) {
    const float x = m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12];
    const float y = m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13];
    const float w = m[3] * c.x + m[7] * c.y + m[11] * c.z + m[15];
    auto row = [&](int k) { return std::sqrt(m[k] * m[k] + m[4 + k] * m[4 + k] + m[8 + k] * m[8 + k]) * r; };
    const float rx = row(0), ry = row(1), rw = row(3);
    const float wLow = w - rw, wHigh = w + rw;
    if (wLow <= 1e-4f) return ScreenBox::Everywhere();
    return {std::min((x - rx) / wLow, (x - rx) / wHigh), std::min((y - ry) / wLow, (y - ry) / wHigh),
            std::max((x + rx) / wLow, (x + rx) / wHigh), std::max((y + ry) / wLow, (y + ry) / wHigh)};
}

}  // namespace

Result<std::unique_ptr<FrameRenderer>> FrameRenderer::Create(const RendererConfig& config) {
    std::unique_ptr<FrameRenderer> r(new FrameRenderer());
    if (Status status = r->Init(config); !status) return Failure(status);
    return r;
}

Status FrameRenderer::Init(const RendererConfig& config) {
    if (!glGetString(GL_VERSION)) return Status::Fail("no current OpenGL ES context");
    std::string error;
    litProgram_ = Link(shaders::kLitVertex, shaders::kLitFragment, error);
    if (litProgram_) shadowProgram_ = Link(shaders::kShadowVertex, shaders::kShadowFragment, error);
    for (int mode = 0; mode < kUiModes && shadowProgram_; ++mode) {
        std::string fragment =
            "#version 300 es\n#define MODE " + std::to_string(mode) + "\n" + shaders::kUiFragment;
        uiPrograms_[mode] = Link(shaders::kUiVertex, fragment.c_str(), error);
        if (!uiPrograms_[mode]) break;
        uiMatrix_[mode] = glGetUniformLocation(uiPrograms_[mode], "uMatrix");
        uiAtlas_[mode] = glGetUniformLocation(uiPrograms_[mode], "uAtlas");
        glUseProgram(uiPrograms_[mode]);
        glUniform1i(uiAtlas_[mode], 0);  // the atlas is on unit 0 for good
    }
    if (!uiPrograms_[kUiModes - 1]) return Status::Fail(error);
    litViewProj_ = glGetUniformLocation(litProgram_, "uViewProj");
    litLightDir_ = glGetUniformLocation(litProgram_, "uLightDir");
    litLightColor_ = glGetUniformLocation(litProgram_, "uLightColor");
    litAmbient_ = glGetUniformLocation(litProgram_, "uAmbient");
    shadowViewProj_ = glGetUniformLocation(shadowProgram_, "uViewProj");

    atlas_ = std::make_unique<SpriteAtlas>();
    Result<std::unique_ptr<FontAtlas>> font = FontAtlas::Load(*atlas_, config.fontFolders);
    if (!font) return font.ToStatus();
    font_ = std::move(font).Value();

    glGenTextures(1, &atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SpriteAtlas::kSize, SpriteAtlas::kSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, atlas_->Pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenBuffers(1, &instanceBuffer_);

    // Shadows: one ground quad, instanced.
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &shadowVao_);
    glBindVertexArray(shadowVao_);
    glGenBuffers(1, &shadowQuad_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &shadowBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowBuffer_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance),
                          reinterpret_cast<const void*>(offsetof(ShadowInstance, alpha)));
    glVertexAttribDivisor(2, 1);

    // Interface: one streamed vertex buffer and a shared quad index buffer.
    glGenVertexArrays(1, &uiVao_);
    glBindVertexArray(uiVao_);
    glGenBuffers(1, &uiBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    const GLsizei stride = sizeof(UiVertex);
    const struct {
        GLuint index;
        GLint size;
        size_t offset;
    } attributes[] = {{0, 3, offsetof(UiVertex, x)},    {1, 2, offsetof(UiVertex, u)},
                      {2, 2, offsetof(UiVertex, lx)},   {3, 4, offsetof(UiVertex, r)},
                      {4, 4, offsetof(UiVertex, mode)}, {5, 4, offsetof(UiVertex, outlineR)}};
    for (const auto& a : attributes) {
        glEnableVertexAttribArray(a.index);
        glVertexAttribPointer(a.index, a.size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(a.offset));
    }
    glGenBuffers(1, &uiIndices_);
    glBindVertexArray(0);
    return {};
}

FrameRenderer::~FrameRenderer() {
    GLuint buffers[] = {instanceBuffer_, shadowBuffer_, shadowQuad_, uiBuffer_, uiIndices_};
    glDeleteBuffers(5, buffers);
    GLuint vaos[] = {shadowVao_, uiVao_};
    glDeleteVertexArrays(2, vaos);
    if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
    for (uint32_t p : {litProgram_, shadowProgram_, uiPrograms_[0], uiPrograms_[1], uiPrograms_[2]})
        if (p) glDeleteProgram(p);
}

void FrameRenderer::Render(const DrawList& list, int width, int height) {
    Prepare(list, width, height);
    Submit(list);
}

void FrameRenderer::Prepare(const DrawList& list, int width, int height) {
    stats_ = {};
    width_ = width;
    height_ = height;
    prepared_ = width > 0 && height > 0;
    if (!prepared_) return;  // a minimised window: nothing to draw into
    texts_.BeginFrame();
    ViewProjection(list.camera, width, height, viewProj_);
    PrepareWorld(list, viewProj_);
    PrepareInterface(list, viewProj_, width, height);
}

void FrameRenderer::Submit(const DrawList& list) {
    if (!prepared_) return;
    prepared_ = false;
    glViewport(0, 0, width_, height_);
    const Color& bg = list.camera.background;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SubmitWorld(list, viewProj_);
    SubmitInterface(viewProj_, width_, height_);
    glBindVertexArray(0);
}

void FrameRenderer::PrepareWorld(const DrawList& list, const float viewProj[16]) {
    const Frustum frustum(viewProj);
    const size_t geometries = meshes_.GeometryCount();
    // Opaque items: a counting sort by geometry, every geometry one
    // instanced draw. See-through ones are blended, so they keep their order
    // where they overlap on screen (DrawBatches).
    counts_.assign(geometries + 1, 0);
    slotRadius_.assign(geometries + 1, 0.0f);
    meshRadius_.assign(meshes_.Count() + 1, 0.0f);
    // Room for every item of the list in each list of this frame: they grow
    // with the scene, not the first time more of it stands in view or fades
    // before the keeper.
    const size_t items = list.items.size();
    for (std::vector<uint32_t>* v : {&order_, &clearOrder_, &clearRuns_, &cursor_}) v->reserve(items);
    runStarts_.reserve(items + 1);
    instances_.reserve(items);
    shadowData_.reserve(items);
    batches_.Reserve(items);
    order_.clear();
    clearOrder_.clear();
    shadowData_.clear();
    // The scratch lists are kept as long as the draw list: the share of
    // opaque, see-through and shadow-casting items moves from frame to frame
    // (a burst of confetti, a fading wall, a ride passing in front of the
    // keeper), their sum never past the list; the see-through runs, and
    // their starts (one more), are never more than the see-through items.
    const size_t kept = list.items.capacity() + 1;
    for (std::vector<uint32_t>* v : {&order_, &clearOrder_, &clearRuns_, &runStarts_, &cursor_})
        v->reserve(kept);
    shadowData_.reserve(kept);
    instances_.reserve(kept);
    batches_.Reserve(kept);
    stats_.items = static_cast<int>(list.items.size());
    for (uint32_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& it = list.items[i];
        if (!meshes_.Valid(it.mesh)) continue;
        const MeshLibrary::GpuMesh& mesh = meshes_.At(it.mesh);
        const float* m = it.model;
        float scale = std::max({ColumnLength(m, 0), ColumnLength(m, 1), ColumnLength(m, 2)});
        if (!frustum.Sphere(m[12], m[13], m[14], mesh.boundingRadius * scale)) continue;
        if (it.color.a < 0.999f) {
            clearOrder_.push_back(i);
            meshRadius_[it.mesh.Value()] =
                std::max(meshRadius_[it.mesh.Value()], mesh.boundingRadius * scale);
        } else {
            order_.push_back(i);
            ++counts_[mesh.geometry];
            slotRadius_[mesh.geometry] = std::max(slotRadius_[mesh.geometry], mesh.boundingRadius * scale);
        }
        if (it.castShadow) {
            // A round blob fits a round or square footprint; a long thin one
            // (a fence rail, a beam) would lay a disc as wide as it is long,
            // so it casts none. The blob is a little wider than the
            // footprint, so that the soft edge shows.
            const Vector3& h = mesh.halfExtents;
            const float extentX = std::fabs(m[0]) * h.x + std::fabs(m[4]) * h.y + std::fabs(m[8]) * h.z;
            const float extentZ = std::fabs(m[2]) * h.x + std::fabs(m[6]) * h.y + std::fabs(m[10]) * h.z;
            const float longSide = std::max(extentX, extentZ), shortSide = std::min(extentX, extentZ);
            if (longSide > kLongFootprint * shortSide && longSide > kLongFootprintMin) continue;
            // An oblong one (a bench) gets a blob of its mean size.
            float radius = std::min(mesh.horizontalRadius * std::max(ColumnLength(m, 0), ColumnLength(m, 2)),
                                    0.5f * (longSide + shortSide)) *
                               1.5f +
                           0.1f;
            float above = m[13] - list.groundHeight;
            // Shadows fade as things rise (a ride's cars high in the air).
            float fade = Mathf::Clamp01(1.0f - above / (radius * 4.0f + 3.0f));
            if (fade > 0.0f && radius > 0.0f)
                shadowData_.push_back(
                    {m[12], list.groundHeight + 0.02f, m[14], radius, list.shadowOpacity * fade});
        }
    }
    stats_.visibleItems = static_cast<int>(order_.size() + clearOrder_.size());
    starts_.assign(counts_.size(), 0);
    for (size_t k = 1; k < counts_.size(); ++k) starts_[k] = starts_[k - 1] + counts_[k - 1];
    instances_.resize(order_.size() + clearOrder_.size());
    {
        std::vector<uint32_t>& cursor = counts_;  // reused as the write cursor
        for (size_t k = 0; k < cursor.size(); ++k) cursor[k] = starts_[k];
        for (uint32_t i : order_) {
            const DrawItem& it = list.items[i];
            const MeshLibrary::GpuMesh& mesh = meshes_.At(it.mesh);
            FillInstance(instances_[cursor[mesh.geometry]++], it, mesh.scale);
        }
    }
    BatchSeeThrough(list, viewProj, order_.size());
}

void FrameRenderer::SubmitWorld(const DrawList& list, const float viewProj[16]) {
    const size_t geometries = meshes_.GeometryCount();
    Upload(GL_ARRAY_BUFFER, instanceBuffer_, instanceCapacity_, instances_.data(),
           instances_.size() * sizeof(Instance));
    glUseProgram(litProgram_);
    glUniformMatrix4fv(litViewProj_, 1, GL_FALSE, viewProj);
    Vector3 toLight = (-list.light.direction).Normalized();
    glUniform3f(litLightDir_, toLight.x, toLight.y, toLight.z);
    const float li = list.light.intensity;
    glUniform3f(litLightColor_, list.light.color.r * li, list.light.color.g * li, list.light.color.b * li);
    glUniform3f(litAmbient_, list.light.ambient.r, list.light.ambient.g, list.light.ambient.b);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind counter-clockwise in the left-handed world, which the
    // mirrored eye space shows clockwise.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    // Ground-sized meshes go last among the opaque ones: the depth test then
    // skips the ground under everything that stands on it, which a software
    // rasteriser feels at once.
    constexpr float kLargeRadius = 6.0f;  // world units
    auto drawGroups = [&](size_t base, bool large) {
        for (size_t geometry = 0; geometry < geometries; ++geometry) {
            size_t slot = base + geometry;
            uint32_t count = starts_[slot + 1] - starts_[slot];
            if (count == 0 || (slotRadius_[slot] >= kLargeRadius) != large) continue;
            DrawInstances(meshes_.GeometryAt(static_cast<uint32_t>(geometry)), starts_[slot], count);
            ++stats_.drawCalls;
            ++stats_.batches;
        }
    };
    BindMeshes();
    drawGroups(0, false);
    drawGroups(0, true);

    if (!shadowData_.empty()) {
        glUseProgram(shadowProgram_);
        glUniformMatrix4fv(shadowViewProj_, 1, GL_FALSE, viewProj);
        glBindVertexArray(shadowVao_);
        Upload(GL_ARRAY_BUFFER, shadowBuffer_, shadowCapacity_, shadowData_.data(),
               shadowData_.size() * sizeof(ShadowInstance));
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -2.0f);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(shadowData_.size()));
        glDisable(GL_POLYGON_OFFSET_FILL);
        ++stats_.drawCalls;
        stats_.shadows = static_cast<int>(shadowData_.size());
    }

    // See-through items last, over everything opaque, without writing depth.
    if (!clearOrder_.empty()) {
        BindMeshes();
        glUseProgram(litProgram_);
        glEnable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (uint32_t run = 0; run < batches_.RunCount(); ++run) {
            DrawInstances(meshes_.GeometryAt(batches_.RunKind(run)), runStarts_[run],
                          runStarts_[run + 1] - runStarts_[run]);
            ++stats_.drawCalls;
            ++stats_.batches;
        }
    }
    glDepthMask(GL_TRUE);
}

void FrameRenderer::BatchSeeThrough(const DrawList& list, const float viewProj[16], size_t first) {
    // Their order: by mesh, those of the widest meshes last, each mesh's in
    // list order (what drawing a mesh at a time gave).
    constexpr float kLargeRadius = 6.0f;  // world units, as for the opaque ones
    // (std::sort with the list position as the last key: a stable sort would
    // take a scratch buffer every frame.)
    std::sort(clearOrder_.begin(), clearOrder_.end(), [&](uint32_t a, uint32_t b) {
        const MeshHandle ma = list.items[a].mesh, mb = list.items[b].mesh;
        const bool la = meshRadius_[ma.Value()] >= kLargeRadius, lb = meshRadius_[mb.Value()] >= kLargeRadius;
        if (la != lb) return lb;
        return ma != mb ? ma < mb : a < b;
    });
    batches_.Clear();
    clearRuns_.clear();
    for (uint32_t i : clearOrder_) {
        const DrawItem& it = list.items[i];
        const MeshLibrary::GpuMesh& mesh = meshes_.At(it.mesh);
        const float* m = it.model;
        const float radius =
            mesh.boundingRadius * std::max({ColumnLength(m, 0), ColumnLength(m, 1), ColumnLength(m, 2)});
        clearRuns_.push_back(batches_.Add(mesh.geometry, SphereBox(viewProj, {m[12], m[13], m[14]}, radius)));
    }
    runStarts_.assign(batches_.RunCount() + 1, 0);
    for (uint32_t run : clearRuns_) ++runStarts_[run + 1];
    runStarts_[0] = static_cast<uint32_t>(first);
    for (size_t r = 1; r < runStarts_.size(); ++r) runStarts_[r] += runStarts_[r - 1];
    cursor_.assign(runStarts_.begin(), runStarts_.end() - 1);
    for (size_t k = 0; k < clearOrder_.size(); ++k) {
        const DrawItem& it = list.items[clearOrder_[k]];
        FillInstance(instances_[cursor_[clearRuns_[k]]++], it, meshes_.At(it.mesh).scale);
    }
}

void FrameRenderer::FillInstance(Instance& inst, const DrawItem& it, Vector3 scale) {
    // The item's matrix sizes the unit geometry: its first three columns
    // carry the mesh's scale.
    const float* m = it.model;
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r) inst.model[c * 4 + r] = m[c * 4 + r] * s[c];
    for (int r = 0; r < 4; ++r) inst.model[12 + r] = m[12 + r];
    inst.color[0] = it.color.r, inst.color[1] = it.color.g, inst.color[2] = it.color.b,
    inst.color[3] = it.color.a;
    inst.emission[0] = it.emission.r, inst.emission[1] = it.emission.g, inst.emission[2] = it.emission.b;
    inst.emission[3] = it.unlit;
}

void FrameRenderer::BindMeshes() {
    // The shared vertex array, up to date and bound, with the instance
    // attributes (2..7, one step per instance) switched on once per pass:
    // that is state of the vertex array, so each draw only moves where they
    // point (a phone's browser pays for every GL call).
    meshes_.Upload();
    for (GLuint a = 0; a < 6; ++a) {
        glEnableVertexAttribArray(2 + a);
        glVertexAttribDivisor(2 + a, 1);
    }
    // The instances' buffer stays bound for the pass's draws to point into.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
}

void FrameRenderer::DrawInstances(const MeshLibrary::Geometry& geometry, size_t first, uint32_t count) {
    // The shared vertex array and the instances' buffer are bound
    // (BindMeshes); the instance attributes point at instances_[first...].
    const size_t offset = first * sizeof(Instance);
    for (GLuint a = 0; a < 6; ++a)
        glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(offset + size_t{a} * 4 * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, geometry.indexCount, GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(size_t{geometry.firstIndex} * sizeof(uint32_t)),
                            static_cast<GLsizei>(count));
}

uint32_t FrameRenderer::Pick(const DrawList& list, int width, int height, int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER);  // the ids must come back exactly
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float viewProj[16];
    ViewProjection(list.camera, width, height, viewProj);

    // Every opaque item in its id's colour: unlit, so the colour arrives as
    // it was given (24 bits of id in red, green and blue).
    order_.clear();
    instances_.clear();
    for (uint32_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& it = list.items[i];
        if (!meshes_.Valid(it.mesh) || it.color.a < 0.999f || it.particle) continue;
        Instance& inst = instances_.emplace_back();
        FillInstance(inst, it, meshes_.At(it.mesh).scale);
        inst.color[0] = static_cast<float>(it.pickId & 0xFFu) / 255.0f;
        inst.color[1] = static_cast<float>((it.pickId >> 8) & 0xFFu) / 255.0f;
        inst.color[2] = static_cast<float>((it.pickId >> 16) & 0xFFu) / 255.0f;
        inst.color[3] = 1.0f;
        inst.emission[0] = inst.emission[1] = inst.emission[2] = 0.0f;
        inst.emission[3] = 1.0f;
        order_.push_back(i);
    }
    Upload(GL_ARRAY_BUFFER, instanceBuffer_, instanceCapacity_, instances_.data(),
           instances_.size() * sizeof(Instance));
    glUseProgram(litProgram_);
    glUniformMatrix4fv(litViewProj_, 1, GL_FALSE, viewProj);
    glUniform3f(litLightDir_, 0, 1, 0);
    glUniform3f(litLightColor_, 0, 0, 0);
    glUniform3f(litAmbient_, 0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    BindMeshes();
    for (size_t k = 0; k < order_.size(); ++k)
        DrawInstances(meshes_.GeometryAt(meshes_.At(list.items[order_[k]].mesh).geometry), k, 1);
    uint8_t px[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glEnable(GL_DITHER);
    glBindVertexArray(0);
    return static_cast<uint32_t>(px[0]) | static_cast<uint32_t>(px[1]) << 8 |
           static_cast<uint32_t>(px[2]) << 16;
}

void FrameRenderer::AddQuad(const UiItem& q) {
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;  // the visible part, fractions of the rect
    float amount = Mathf::Clamp01(q.fillAmount);
    if (q.fill == QuadFill::Horizontal) {
        if (q.fillOrigin == 0)
            x1 = amount;
        else
            x0 = 1 - amount;
    } else if (q.fill == QuadFill::Vertical) {
        if (q.fillOrigin == 0)
            y1 = amount;
        else
            y0 = 1 - amount;
    }
    if (x1 <= x0 || y1 <= y0 || (q.fill == QuadFill::Radial360 && amount <= 0)) return;
    const AtlasRect& r = atlas_->Rect(q.sprite);
    float mode = q.fill == QuadFill::Radial360 && amount < 1 ? 2.0f : 0.0f;
    // Radial start directions: bottom, right, top, left (radians).
    static const float kStart[4] = {-Mathf::kPi * 0.5f, 0.0f, Mathf::kPi * 0.5f, Mathf::kPi};
    float start = kStart[q.fillOrigin & 3];
    float direction = q.fillClockwise ? 1.0f : -1.0f;
    float px = q.x + q.width * q.pivotX, py = q.y + q.height * q.pivotY;
    float c = Mathf::Cos(q.rotation * Mathf::kDeg2Rad), s = Mathf::Sin(q.rotation * Mathf::kDeg2Rad);
    const float fx[4] = {x0, x1, x1, x0}, fy[4] = {y0, y0, y1, y1};
    for (int k = 0; k < 4; ++k) {
        float lx = (fx[k] - q.pivotX) * q.width, ly = (fy[k] - q.pivotY) * q.height;
        UiVertex v;
        v.x = px + lx * c - ly * s;
        v.y = py + lx * s + ly * c;
        v.z = 0;
        v.u = r.u0 + (r.u1 - r.u0) * fx[k];
        v.v = r.v1 + (r.v0 - r.v1) * fy[k];  // image rows run downwards
        v.lx = fx[k], v.ly = fy[k];
        v.r = q.color.r, v.g = q.color.g, v.b = q.color.b, v.a = q.color.a;
        v.mode = mode, v.amount = amount, v.start = start, v.direction = direction;
        v.outlineR = v.outlineG = v.outlineB = v.outlineA = 0;
        uiVertices_.push_back(v);
    }
    ++stats_.uiQuads;
}

void FrameRenderer::AddGlyphs(const UiItem& item, std::span<const GlyphQuad> glyphs) {
    // Outline width as a step of the distance field: 32 steps of 255 per
    // pixel at the size the glyphs were rasterised at.
    const float outline = std::clamp(item.outlineWidth, 0.0f, 0.12f) * FontAtlas::kBakeSize * 32.0f / 255.0f;
    const Color& outlineColor = item.outlineColor;
    float px = item.x + item.width * item.pivotX, py = item.y + item.height * item.pivotY;
    float c = Mathf::Cos(item.rotation * Mathf::kDeg2Rad), s = Mathf::Sin(item.rotation * Mathf::kDeg2Rad);
    for (const GlyphQuad& q : glyphs) {
        // The layout is at the origin; the item's corner moves it into place
        // (the same sums FontAtlas::Layout does for a position).
        const float x0 = q.x0 + item.x, x1 = q.x1 + item.x, y0 = q.y0 + item.y, y1 = q.y1 + item.y;
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        const float us[4] = {q.u0, q.u1, q.u1, q.u0}, vs[4] = {q.v1, q.v1, q.v0, q.v0};
        for (int k = 0; k < 4; ++k) {
            float lx = xs[k] - px, ly = ys[k] - py;
            UiVertex v;
            v.x = px + lx * c - ly * s;
            v.y = py + lx * s + ly * c;
            v.z = 0;
            v.u = us[k], v.v = vs[k];
            v.lx = v.ly = 0;
            v.r = q.color.r, v.g = q.color.g, v.b = q.color.b, v.a = q.color.a;
            v.mode = 1, v.amount = outline, v.start = 0, v.direction = 1;
            v.outlineR = outlineColor.r, v.outlineG = outlineColor.g, v.outlineB = outlineColor.b;
            v.outlineA = outlineColor.a * q.color.a;
            uiVertices_.push_back(v);
        }
        ++stats_.uiQuads;
        ++stats_.glyphs;
    }
}

void FrameRenderer::AddText(const UiItem& item) {
    const TextStyle style = TextStyle::Of(item);
    const uint64_t layoutsBefore = texts_.Layouts();
    AddGlyphs(item, texts_.Get(*font_, currentList_->TextOf(item.textOffset, item.textLength), style,
                               item.width, item.height));
    ++stats_.texts;
    stats_.textLayouts += static_cast<int>(texts_.Layouts() - layoutsBefore);
}

void FrameRenderer::AddElement(const UiItem& item) {
    const auto first = static_cast<uint32_t>(uiVertices_.size() / 4);
    if (item.kind == UiKind::Quad)
        AddQuad(item);
    else
        AddText(item);
    const auto end = static_cast<uint32_t>(uiVertices_.size() / 4);
    if (end == first) return;
    const int mode =
        std::clamp(static_cast<int>(std::lround(uiVertices_[size_t{first} * 4].mode)), 0, kUiModes - 1);
    uiElements_.push_back({first, end - first, static_cast<uint32_t>(mode), 0});
}

void FrameRenderer::ReserveInterfaceScratch(const DrawList& list) {
    // The draw list's items become elements (one each at most), and a run
    // holds one element or more: each list is kept as large as the draw
    // list's can be, so none grows on a frame of its own (the indices follow
    // the vertices in BatchElements).
    const size_t elements = list.panelItems.capacity() + list.ui.capacity() + list.labels.capacity() + 1;
    uiElements_.reserve(elements);
    for (std::vector<uint32_t>* v : {&uiRunStarts_, &uiCursor_}) v->reserve(elements + 1);
    for (std::vector<UiRun>* v : {&uiPassRuns_, &worldRuns_, &labelRuns_}) v->reserve(elements);
    uiBatches_.Reserve(elements);
    labelOrder_.reserve(std::max(list.panels.capacity(), list.labels.capacity()));
}

void FrameRenderer::BatchElements(size_t firstElement, const float* toScreen, size_t endElement) {
    // Each element's box on screen: its vertices' (projected, for panels in
    // the world; everywhere when one lies behind the camera's plane).
    uiBatches_.Clear();
    for (size_t e = firstElement; e < endElement; ++e) {
        UiElement& el = uiElements_[e];
        ScreenBox box{1e30f, 1e30f, -1e30f, -1e30f};
        for (size_t k = size_t{el.firstQuad} * 4; k < size_t{el.firstQuad + el.quads} * 4; ++k) {
            const UiVertex& v = uiVertices_[k];
            float x = v.x, y = v.y;
            if (toScreen) {
                const float* m = toScreen;
                const float w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15];
                if (w <= 1e-4f) {
                    box = ScreenBox::Everywhere();
                    break;
                }
                x = (m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12]) / w;
                y = (m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13]) / w;
            }
            box.Grow({x, y, x, y});
        }
        el.run = uiBatches_.Add(el.mode, box);
    }
    // The quads' indices, run by run: each run becomes one draw. Six a quad,
    // kept as many as the vertices have ever held quads: they grow only
    // when the vertices did (the most glyphs a frame has shown).
    uiIndexData_.reserve(uiVertices_.capacity() / 4 * 6);
    const size_t runs = uiBatches_.RunCount();
    uiRunStarts_.assign(runs + 1, 0);
    for (size_t e = firstElement; e < endElement; ++e)
        uiRunStarts_[uiElements_[e].run + 1] += uiElements_[e].quads;
    const auto base = static_cast<uint32_t>(uiIndexData_.size() / 6);
    uiRunStarts_[0] = base;
    for (size_t r = 1; r <= runs; ++r) uiRunStarts_[r] += uiRunStarts_[r - 1];
    uiIndexData_.resize(size_t{uiRunStarts_[runs]} * 6);
    uiCursor_.assign(uiRunStarts_.begin(), uiRunStarts_.end() - 1);
    for (size_t e = firstElement; e < endElement; ++e) {
        const UiElement& el = uiElements_[e];
        for (uint32_t q = el.firstQuad; q < el.firstQuad + el.quads; ++q) {
            uint32_t* o = &uiIndexData_[size_t{uiCursor_[el.run]++} * 6];
            const uint32_t b = q * 4;
            o[0] = b, o[1] = b + 1, o[2] = b + 2, o[3] = b, o[4] = b + 2, o[5] = b + 3;
        }
    }
    uiPassRuns_.clear();
    for (size_t r = 0; r < runs; ++r)
        uiPassRuns_.push_back(
            {uiBatches_.RunKind(static_cast<uint32_t>(r)), uiRunStarts_[r], uiRunStarts_[r + 1]});
}

void FrameRenderer::PrepareInterface(const DrawList& list, const float viewProj[16], int width, int height) {
    currentList_ = &list;
    uiVertices_.clear();
    uiElements_.clear();
    uiIndexData_.clear();
    ReserveInterfaceScratch(list);
    // Panels in the world first: laid out in their own plane, then carried
    // into the world by their matrix. Labels over the scene come after the
    // others, farthest first.
    labelOrder_.clear();
    for (uint32_t i = 0; i < list.panels.size(); ++i) {
        if (!list.panels[i].overTheScene) continue;
        const float* m = list.panels[i].matrix;
        labelOrder_.emplace_back(
            viewProj[3] * m[12] + viewProj[7] * m[13] + viewProj[11] * m[14] + viewProj[15], i);
    }
    std::sort(labelOrder_.begin(), labelOrder_.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    auto addPanel = [&](const WorldPanel& panel, bool labels) {
        size_t first = uiVertices_.size();
        size_t end = std::min<size_t>(list.panelItems.size(), size_t{panel.firstItem} + panel.itemCount);
        for (size_t i = panel.firstItem; i < end; ++i)
            if (panel.OverTheScene(list.panelItems[i]) == labels) AddElement(list.panelItems[i]);
        const float* m = panel.matrix;
        for (size_t k = first; k < uiVertices_.size(); ++k) {
            UiVertex& v = uiVertices_[k];
            float x = v.x, y = v.y;
            v.x = m[0] * x + m[4] * y + m[12];
            v.y = m[1] * x + m[5] * y + m[13];
            v.z = m[2] * x + m[6] * y + m[14];
        }
    };
    for (const WorldPanel& panel : list.panels) addPanel(panel, false);
    const size_t groundElements = uiElements_.size();
    for (const auto& [w, i] : labelOrder_) addPanel(list.panels[i], true);
    const size_t worldElements = uiElements_.size();
    // Blending makes the order of what overlaps part of the picture: the
    // quads are drawn in runs of one shader that keep it (DrawBatches).
    BatchElements(0, viewProj, groundElements);
    worldRuns_.assign(uiPassRuns_.begin(), uiPassRuns_.end());
    BatchElements(groundElements, viewProj, worldElements);
    labelRuns_.assign(uiPassRuns_.begin(), uiPassRuns_.end());

    // World labels: projected here, drawn under the screen-space interface,
    // farthest first.
    labelOrder_.clear();
    for (uint32_t i = 0; i < list.labels.size(); ++i) {
        const Vector3& p = list.labels[i].position;
        float w = viewProj[3] * p.x + viewProj[7] * p.y + viewProj[11] * p.z + viewProj[15];
        if (w > list.camera.nearClip) labelOrder_.emplace_back(w, i);
    }
    std::sort(labelOrder_.begin(), labelOrder_.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    float focal = 1.0f / Mathf::Tan(list.camera.fieldOfView * 0.5f * Mathf::kDeg2Rad);
    for (const auto& [w, i] : labelOrder_) {
        const WorldLabel& l = list.labels[i];
        const Vector3& p = l.position;
        float cx = viewProj[0] * p.x + viewProj[4] * p.y + viewProj[8] * p.z + viewProj[12];
        float cy = viewProj[1] * p.x + viewProj[5] * p.y + viewProj[9] * p.z + viewProj[13];
        float sizePx = l.height * focal / w * 0.5f * static_cast<float>(height);
        if (sizePx < 2.0f) continue;
        UiItem item;
        item.kind = UiKind::Text;
        item.x = (cx / w * 0.5f + 0.5f) * static_cast<float>(width);
        item.y = (cy / w * 0.5f + 0.5f) * static_cast<float>(height);
        item.width = item.height = 0;
        item.fontSize = sizePx;
        item.tagScale = sizePx / 36.0f;
        item.bold = l.bold;
        item.color = l.color;
        item.textOffset = l.textOffset;
        item.textLength = l.textLength;
        item.outlineWidth = l.outlineWidth;
        item.outlineColor = l.outlineColor;
        AddElement(item);
    }
    for (const UiItem& item : list.ui) AddElement(item);
    BatchElements(worldElements, nullptr, uiElements_.size());
    currentList_ = nullptr;
}

void FrameRenderer::SubmitInterface(const float viewProj[16], int width, int height) {
    const size_t quads = uiVertices_.size() / 4;
    if (quads == 0) return;
    glBindVertexArray(uiVao_);
    Upload(GL_ARRAY_BUFFER, uiBuffer_, uiCapacity_, uiVertices_.data(),
           uiVertices_.size() * sizeof(UiVertex));
    Upload(GL_ELEMENT_ARRAY_BUFFER, uiIndices_, uiIndexCapacity_, uiIndexData_.data(),
           uiIndexData_.size() * sizeof(uint32_t));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the atlas and vertex colours are premultiplied
    glDepthMask(GL_FALSE);
    // A program is switched to only when the run before drew with another,
    // and given a matrix only when it has not had this one yet this frame
    // (the atlas's unit is set once, at start: uniforms stay with their
    // program).
    int current = -1;
    const float* given[kUiModes] = {};
    auto drawRuns = [&](const std::vector<UiRun>& runs, const float matrix[16]) {
        for (const UiRun& run : runs) {
            if (run.end == run.begin) continue;
            const auto mode = static_cast<int>(run.mode);
            if (mode != current) glUseProgram(uiPrograms_[mode]);
            current = mode;
            if (given[mode] != matrix) glUniformMatrix4fv(uiMatrix_[mode], 1, GL_FALSE, matrix);
            given[mode] = matrix;
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((run.end - run.begin) * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(size_t{run.begin} * 6 * sizeof(uint32_t)));
            ++stats_.drawCalls;
        }
    };
    if (!worldRuns_.empty()) {
        glEnable(GL_DEPTH_TEST);
        drawRuns(worldRuns_, viewProj);
    }
    glDisable(GL_DEPTH_TEST);
    if (!labelRuns_.empty()) drawRuns(labelRuns_, viewProj);
    if (!uiPassRuns_.empty()) {
        // Pixels (origin bottom left) to clip space.
        float screen[16] = {};
        screen[0] = 2.0f / static_cast<float>(width);
        screen[5] = 2.0f / static_cast<float>(height);
        screen[10] = 1.0f;
        screen[12] = -1.0f;
        screen[13] = -1.0f;
        screen[15] = 1.0f;
        drawRuns(uiPassRuns_, screen);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void FrameRenderer::Finish() const {
    glFinish();
}

void FrameRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    width = width_;
    height = height_;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (rgba.empty()) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom row first; images start at the top.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &rgba[static_cast<size_t>(y) * row];
        uint8_t* b = &rgba[static_cast<size_t>(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
}

Status FrameRenderer::Screenshot(const std::string& path) const {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ReadPixels(rgba, w, h);
    if (rgba.empty()) return Status::Fail("nothing drawn yet to take a screenshot of");
    // Encoded in memory, then written like every other output: through a
    // temporary file beside the target, every write checked, synced and
    // renamed, so a full disk or a stop part way never leaves half a PNG
    // (nor one in place of a good one).
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4))
        return Status::Fail("cannot encode the screenshot " + path);
    return WriteFileAtomically(path, png);
}

}  // namespace engine
