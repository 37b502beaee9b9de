/*
 * Renders small scenes through FrameRenderer into an offscreen window and checks the pixels read
 * back, the frame statistics, or both. A test fills the shared DrawList, calls Draw, and then
 * samples the copied pixels with At, Near and CountNotBackground, so those helpers need a Draw
 * first. Expected positions come from projecting world sizes by hand with a 60 degree vertical
 * field of view. Other tests hold the renderer to reusing text layouts and to making no heap
 * allocations once warmed up. The last two open windows themselves, to check how setup failures
 * are reported.
 */
#include "render/FrameRenderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "render/SampleFrame.h"
#include "support/AllocationCounter.h"
#include "support/RenderScreen.h"
#include "window/Window.h"

namespace engine {
namespace {

constexpr int kW = 540, kH = 960;
const Color kBackground{0.2f, 0.3f, 0.4f, 1};

class FrameRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The 0 keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(OpenRenderScreen(window, renderer));
        // The camera sits on the negative z side and looks along +z, so a larger z is farther away
        // in the tests that leave its rotation alone.
        list.camera.position = {0, 0, -5};
        list.camera.background = kBackground;
    }
    // Renders the list and refreshes pixels. A failed size check ends Draw and marks the test as
    // failed, but the calling test goes on.
    void Draw() {
        renderer->Render(list, kW, kH);
        int w = 0, h = 0;
        renderer->ReadPixels(pixels, w, h);
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
    }
    // x from the left, y from the bottom (the engine's screen convention).
    const uint8_t* At(int x, int y) const {
        // Rows are stored from the top, so y is flipped: y = 0 reads row 959, starting at byte 959
        // * 540 * 4. Nothing checks the range, so x must be in [0, kW) and y in [0, kH).
        return &pixels[(static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4];
    }
    // Compares red, green and blue but not alpha. The tolerance is in steps of 255, and the colour
    // is rounded first: 0.2 becomes 51.
    bool Near(int x, int y, Color c, int tolerance = 12) const {
        const uint8_t* p = At(x, y);
        const float ch[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k)
            if (std::abs(p[k] - static_cast<int>(ch[k] * 255 + 0.5f)) > tolerance) return false;
        return true;
    }
    // Pixels of the rectangle [x0, x1) x [y0, y1) that are not the background.
    int CountNotBackground(int x0, int y0, int x1, int y1) const {
        int n = 0;
        // The upper bounds are excluded, so rectangles that share an edge count no pixel twice.
        // The tight tolerance of 3 lets faint edge pixels count as drawn.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Near(x, y, kBackground, 3) ? 0 : 1;
        return n;
    }

    std::unique_ptr<Window> window;
    // Declared after the window, so it is destroyed first, while the window still exists.
    std::unique_ptr<FrameRenderer> renderer;
    DrawList list;
    std::vector<uint8_t> pixels;
};

TEST_F(FrameRendererTest, BoxInFrontOfTheCameraCoversItsProjectedSquareInItsColour) {
    DrawItem& box = list.items.emplace_back();
    box.mesh = renderer->Mesh({MeshShape::Box, {1, 1, 1}, 1});
    Matrix4::TRS({0, 0, 0}, Quaternion::Identity(), {1, 1, 1}, box.model);
    box.color = {0.9f, 0.2f, 0.1f, 1};
    box.unlit = 1;
    Draw();
    // The near face is 4.5 units away: half its side projects to this many pixels.
    float focal = 1.0f / std::tan(30.0f * Mathf::kDeg2Rad);
    // 0.5 / 4.5 * 1.732 * 480 gives 92 pixels. The probes sit 4 pixels to either side of that
    // edge, at 88 and 96 from the centre, which leaves room for rounding.
    int half = static_cast<int>(0.5f / 4.5f * focal * kH * 0.5f);
    int cx = kW / 2, cy = kH / 2;
    for (int dy : {-1, 0, 1})
        for (int dx : {-1, 0, 1}) {
            int x = cx + dx * (half - 4), y = cy + dy * (half - 4);
            EXPECT_TRUE(Near(x, y, box.color)) << "inside at " << x << "," << y;
            int ox = cx + dx * (half + 4), oy = cy + dy * (half + 4);
            // With both offsets zero the outer probe is the centre of the box itself, so it is
            // skipped.
            if (dx || dy) {
                EXPECT_TRUE(Near(ox, oy, kBackground, 3)) << "outside at " << ox << "," << oy;
            }
        }
    EXPECT_EQ(renderer->Stats().visibleItems, 1);
}

TEST_F(FrameRendererTest, LitFacesFollowTheLightAndRepeatedMeshesShareOneDraw) {
    MeshHandle box = renderer->Mesh({MeshShape::Box, {1, 1, 1}, 1});
    // Asking again for the same shape must return the same handle. The single batch expected below
    // rests on items sharing a mesh.
    EXPECT_EQ(box, renderer->Mesh({MeshShape::Box, {1, 1, 1}, 1}));
    list.light.direction = {0, 0, 1};  // shining straight at the faces the camera sees
    for (int k = 0; k < 50; ++k) {
        DrawItem& it = list.items.emplace_back();
        it.mesh = box;
        Matrix4::TRS({static_cast<float>(k % 5) - 2.0f, static_cast<float>(k / 5) * 0.01f, 3}, {},
                     {0.5f, 0.5f, 0.5f}, it.model);
        it.color = {0.2f, 0.8f, 0.3f, 1};
    }
    // Behind the camera: culled.
    DrawItem behind = list.items.back();
    Matrix4::TRS({0, 0, -20}, {}, {1, 1, 1}, behind.model);
    list.items.push_back(behind);
    Draw();
    const FrameStats& s = renderer->Stats();
    EXPECT_EQ(s.items, 51);
    // Items hidden behind others still count as visible; the one behind the camera is what makes
    // 50 out of 51.
    EXPECT_EQ(s.visibleItems, 50);
    EXPECT_EQ(s.batches, 1);
    // Lit from the front: brighter than the ambient-only colour, still green.
    const uint8_t* p = At(kW / 2, kH / 2);
    EXPECT_GT(p[1], p[0] + 60);
    EXPECT_GT(p[1], p[2] + 60);
    // Kept as a number because the next Draw overwrites the pixels that p points into.
    const int litGreen = p[1];
    list.light.direction = {0, 0, -1};  // now from behind: the seen faces are in shade
    Draw();
    EXPECT_LT(At(kW / 2, kH / 2)[1] + 40, litGreen);
}

TEST_F(FrameRendererTest, BlobShadowsOnlyUnderCompactFootprints) {
    list.camera.position = {0, 20, -20};
    // Pitched down by 45 degrees from 20 up and 20 back, the camera looks straight at the origin,
    // where each box stands.
    list.camera.rotation = Quaternion::Euler({45, 0, 0});
    const struct {
        Vector3 size;
        float yaw;
        int shadows;
    } cases[] = {
        {{0.2f, 1.0f, 0.2f}, 0, 1},   // a fence post
        {{1.2f, 1.2f, 1.2f}, 0, 1},   // a crate
        {{2.0f, 0.5f, 0.6f}, 30, 1},  // a bench, turned
        {{0.1f, 0.12f, 18}, 0, 0},    // a fence rail: no disc as wide as it is long
        {{0.1f, 0.12f, 18}, 90, 0},   // the same rail across
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.z << " turned " << c.yaw);
        list.items.clear();
        DrawItem& it = list.items.emplace_back();
        it.mesh = renderer->Mesh({MeshShape::Box, {1, 1, 1}, 1});
        // The unit cube is scaled to the case's size and raised by half its height, so its
        // underside rests on y = 0.
        Matrix4::TRS({0, c.size.y * 0.5f, 0}, Quaternion::Euler({0, c.yaw, 0}), c.size, it.model);
        it.castShadow = true;
        Draw();
        EXPECT_EQ(renderer->Stats().shadows, c.shadows);
    }
}

TEST_F(FrameRendererTest, PickingFindsTheNearestOpaqueItemAtAPixel) {
    const MeshHandle cube = renderer->Mesh({MeshShape::Box, {1, 1, 1}, 1});
    auto add = [&](Vector3 at, uint32_t id, float alpha) {
        DrawItem& it = list.items.emplace_back();
        it.mesh = cube;
        Matrix4::TRS(at, {}, {1, 1, 1}, it.model);
        it.color = {0.5f, 0.5f, 0.5f, alpha};
        it.pickId = id;
    };
    // The ids have three different bytes, so one that came back with bytes swapped or cut off
    // would not match.
    add({0, 0, 3}, 0x123456, 1.0f);  // behind
    add({0, 0, 1}, 7, 0.3f);         // in front, but see-through
    add({1.2f, 0, 0}, 0xABCDEF, 1.0f);
    Draw();
    const int cx = kW / 2, cy = kH / 2;
    // The cube with id 7 is nearer at this pixel, but its alpha of 0.3 makes picking look through
    // it.
    EXPECT_EQ(renderer->Pick(list, kW, kH, cx, cy), 0x123456u);
    const float focal = 1.0f / std::tan(30.0f * Mathf::kDeg2Rad);
    // 1.2 / 4.5 * 1.732 * 480 gives 221, so this is x = 491, the middle of the right-hand cube's
    // near face and still inside the 540 pixel frame.
    const int right = cx + static_cast<int>(1.2f / 4.5f * focal * kH * 0.5f);
    EXPECT_EQ(renderer->Pick(list, kW, kH, right, cy), 0xABCDEFu);
    // 0 means that nothing was hit. A pixel outside the frame, such as x = -1, gives the same
    // answer.
    EXPECT_EQ(renderer->Pick(list, kW, kH, 2, 2), 0u);
    EXPECT_EQ(renderer->Pick(list, kW, kH, -1, cy), 0u);
}

TEST_F(FrameRendererTest, TextDrawsInsideItsBoxOnly) {
    list.AddText("Idle Park 123", 100, 500, 340, 60, 40, {1, 1, 1, 1});
    Draw();
    int inside = CountNotBackground(100, 500, 440, 560);
    EXPECT_GT(inside, 1500);
    // The bands above and below keep 10 pixels clear of the box. The sides are not checked.
    EXPECT_EQ(CountNotBackground(0, 0, kW, 490), 0);
    EXPECT_EQ(CountNotBackground(0, 570, kW, kH), 0);
    // All the glyphs of the text go out in one draw call.
    EXPECT_EQ(renderer->Stats().drawCalls, 1);
}

TEST_F(FrameRendererTest, KeptTextLayoutsDrawTheSameFrameAndSteadyFramesAllocateNothing) {
    BuildSampleFrame(*renderer, list, 20);
    Draw();
    const std::vector<uint8_t> laidOut = pixels;
    const int texts = renderer->Stats().texts;
    EXPECT_GT(texts, 4);
    // The first frame has nothing to reuse and lays out each text once.
    EXPECT_EQ(renderer->Stats().textLayouts, texts);
    Draw();
    EXPECT_EQ(renderer->Stats().textLayouts, 0);
    EXPECT_TRUE(pixels == laidOut) << "a kept layout draws differently from a fresh one";

    const long before = AllocationCount();
    // The two frames drawn above have already grown the buffers. Render is called directly so that
    // the pixel readback stays out of the count.
    for (int frame = 0; frame < 20; ++frame) renderer->Render(list, kW, kH);
    EXPECT_EQ(AllocationCount() - before, 0);

    // A changed text, or a text box of another size, is laid out again; a moved one is not.
    list.ui.back().textLength -= 1;
    Draw();
    // The statistics cover a single frame, and each Draw is the baseline for the next change. That
    // is why the new width below gives 1 again and not 2.
    EXPECT_EQ(renderer->Stats().textLayouts, 1);
    list.ui.back().width += 10;
    Draw();
    EXPECT_EQ(renderer->Stats().textLayouts, 1);
    list.ui.back().x += 3.3f;
    Draw();
    EXPECT_EQ(renderer->Stats().textLayouts, 0);
}

// The frame's scratch lists are as large as its draw list: a frame that
// fades everything it shows (the see-through runs, each item its own) or
// shades more than any frame before still allocates nothing.
TEST_F(FrameRendererTest, AFrameThatFadesMoreThanAnyBeforeAllocatesNothing) {
    BuildSampleFrame(*renderer, list, 20);
    // The warm-up frames draw no shadows, so the measured frame is the first that needs room for
    // them.
    for (DrawItem& item : list.items) item.castShadow = false;
    Draw();
    Draw();
    for (DrawItem& item : list.items) {
        item.color.a = 0.5f;
        item.castShadow = true;
    }
    const long before = AllocationCount();
    renderer->Prepare(list, kW, kH);  // (GL itself may build new states when it draws them)
    EXPECT_EQ(AllocationCount() - before, 0);
    // Draws what Prepare has just built, so it gets the same list, unchanged. The statistics are
    // read after it.
    renderer->Submit(list);
    EXPECT_GT(renderer->Stats().shadows, 10);
    EXPECT_GT(renderer->Stats().drawCalls, 10);  // the see-through ones in runs that keep their order
}

TEST_F(FrameRendererTest, RadialFillOfAQuarterCoversTheQuarterAfterItsOrigin) {
    const Color green{0.1f, 0.9f, 0.2f, 1};
    UiItem& full = list.AddQuad(70, 380, 200, 200, green, renderer->Sprite("circle"));
    (void)full;
    UiItem& part = list.AddQuad(270, 380, 200, 200, green, renderer->Sprite("circle"));
    part.fill = QuadFill::Radial360;
    part.fillOrigin = 2;  // from the top, clockwise: the top-right quarter
    part.fillAmount = 0.25f;
    Draw();
    int whole = CountNotBackground(70, 380, 270, 580);
    int quarter = CountNotBackground(270, 380, 470, 580);
    // Measured against the full circle as drawn, so the expected pixel count needs no formula for
    // its area.
    EXPECT_NEAR(static_cast<double>(quarter) / whole, 0.25, 0.02);
    // The second circle is centred on (370, 480). This rectangle and the next stop 2 pixels short
    // of the fill's edges, to leave out blended pixels.
    EXPECT_EQ(CountNotBackground(370, 380, 470, 478), 0);  // bottom right
    EXPECT_EQ(CountNotBackground(270, 380, 368, 580), 0);  // left half
    // 50 right of and 50 above the centre is about 71 pixels away, well within the radius of 100.
    EXPECT_TRUE(Near(420, 530, green));
}

TEST_F(FrameRendererTest, LinearFillsKeepTheSideOfTheirOrigin) {
    UiItem& h = list.AddQuad(0, 0, 200, 100, {1, 1, 1, 1});
    h.fill = QuadFill::Horizontal;
    h.fillOrigin = 1;  // from the right
    h.fillAmount = 0.5f;
    UiItem& v = list.AddQuad(300, 0, 100, 200, {1, 1, 1, 1});
    v.fill = QuadFill::Vertical;
    v.fillOrigin = 0;  // from the bottom
    v.fillAmount = 0.3f;
    Draw();
    EXPECT_EQ(CountNotBackground(0, 0, 100, 100), 0);
    // Half of the 200 pixel width stays, from x = 100 to 200. The fill ends on a whole pixel, so
    // the count can be exact.
    EXPECT_EQ(CountNotBackground(100, 0, 200, 100), 100 * 100);
    // 0.3 of the 200 pixel height leaves the lowest 60 rows.
    EXPECT_EQ(CountNotBackground(300, 0, 400, 60), 100 * 60);
    EXPECT_EQ(CountNotBackground(300, 60, 400, 200), 0);
}

TEST_F(FrameRendererTest, ScreenshotWritesAPngOfTheFrame) {
    BuildSampleFrame(*renderer, list, 200);
    renderer->Render(list, kW, kH);
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::path(::testing::TempDir()) / ("park_shot_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "park.png").string();
    Status st = renderer->Screenshot(path);
    ASSERT_TRUE(st.Ok()) << st.Error();
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The reads below go up to byte 23: a PNG has 8 signature bytes, then the length and type of
    // its header chunk, then width at 16 and height at 20, both big-endian.
    ASSERT_GT(png.size(), 24u);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
    auto be32 = [&](size_t at) {
        return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    };
    EXPECT_EQ(be32(16), kW);
    EXPECT_EQ(be32(20), kH);
    // Screenshot does not create folders: a missing one is reported as a failed Status.
    EXPECT_FALSE(renderer->Screenshot((dir / "missing" / "x.png").string()).Ok());
    // Setting the variable to any value, even an empty one, keeps the picture for a look.
    if (!std::getenv("PARK_KEEP_SHOTS")) fs::remove_all(dir);
}

TEST_F(FrameRendererTest, WorldPanelsLieInTheWorldBehindWhatStandsInFront) {
    // Looking straight down at a panel on the ground, with a box above its left half.
    list.camera.position = {0, 10, 0};
    list.camera.rotation = Quaternion::Euler(90, 0, 0);
    WorldPanel& panel = list.panels.emplace_back();
    // Turned by the same 90 degrees as the camera, the panel faces it. The scale of 0.01 makes its
    // 400 units 4 world units wide.
    Matrix4::TRS({0, 0, 0}, Quaternion::Euler(90, 0, 0), {0.01f, 0.01f, 0.01f}, panel.matrix);
    panel.itemCount = 1;
    // AddQuad also puts the quad into the screen's own list, so it is copied to the panel and that
    // list is then cleared. Otherwise it would be drawn a second time as flat UI.
    list.panelItems.emplace_back() = list.AddQuad(-200, -200, 400, 400, {1, 0.85f, 0.2f, 1});
    list.ui.clear();
    DrawItem& box = list.items.emplace_back();
    box.mesh = renderer->Mesh({MeshShape::Box, {1, 1, 1}, 1});
    Matrix4::TRS({-1.5f, 1, 0}, {}, {1, 1, 1}, box.model);
    box.color = {0.1f, 0.2f, 0.9f, 1};
    box.unlit = 1;
    Draw();
    // 4 x 4 world units at 10 units away; the box's top is 8.5 units away.
    float focal = 1.0f / std::tan(30.0f * Mathf::kDeg2Rad);
    // 2 / 10 * 1.732 * 480 gives 166, so the panel spans x = 104 to 436. The probes at 353 and 442
    // fall inside and outside it.
    int halfPanel = static_cast<int>(2.0f / 10.0f * focal * kH * 0.5f);
    EXPECT_TRUE(Near(kW / 2 + halfPanel / 2, kH / 2, {1, 0.85f, 0.2f, 1}));
    EXPECT_TRUE(Near(kW / 2 + halfPanel + 6, kH / 2, kBackground, 3));
    // 1.5 / 8.5 * 1.732 * 480 gives 146, so this is x = 124. That lies within the panel's span, so
    // seeing the box's colour there shows that it hides the panel.
    int boxX = kW / 2 - static_cast<int>(1.5f / 8.5f * focal * kH * 0.5f);
    EXPECT_TRUE(Near(boxX, kH / 2, box.color));
}

TEST(FrameRendererSetup, MissingFontIsAClearError) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowConfig config;
    config.hidden = true;
    Result<std::unique_ptr<Window>> window = Window::Open(config);
    // The window has to open first, so that the failure tested below comes from the fonts and not
    // from the missing screen.
    ASSERT_TRUE(window) << window.Error();
    RendererConfig rc;
    // A folder that the test does not create, given as the whole search list.
    rc.fontFolders = {(std::filesystem::path(::testing::TempDir()) / "no_fonts_here").string()};
    Result<std::unique_ptr<FrameRenderer>> renderer = FrameRenderer::Create(rc);
    EXPECT_FALSE(renderer);
    EXPECT_NE(renderer.Error().find("DejaVuSans.ttf"), std::string::npos) << renderer.Error();
}

TEST(WindowSetup, NoVideoDriverIsAClearError) {
    // The 1 replaces a driver set by an earlier test. With 0 that one would stay and the window
    // could open.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    Result<std::unique_ptr<Window>> window = Window::Open({});
    EXPECT_FALSE(window);
    EXPECT_NE(window.Error().find("video"), std::string::npos) << window.Error();
}

}  // namespace
}  // namespace engine
