#pragma once
// Everything one frame draws, as plain data. The engine fills a DrawList each
// frame (clearing it keeps the capacity, so steady-state frames allocate
// nothing) and the FrameRenderer turns it into GL calls.
//
// Units: world positions in world units, angles in degrees, interface
// positions and sizes in screen pixels with the origin at the bottom left.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/TextAnchor.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/StrongId.h"

namespace engine {

// Index of a mesh in a MeshLibrary; 0 is never a valid mesh.
using MeshHandle = StrongId<struct MeshHandleTag, uint32_t>;
inline constexpr MeshHandle kNoMesh{0};

// Index of a sprite in the interface atlas; 0 is a plain white square.
using SpriteHandle = StrongId<struct SpriteHandleTag, uint16_t>;
inline constexpr SpriteHandle kWhiteSprite{0};

struct CameraView {
    Vector3 position{0, 0, 0};
    Quaternion rotation{};      // looks along its +Z, up is its +Y
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;      // world units
    float farClip = 1000.0f;    // world units
    float aspect = 0.0f;        // width / height; 0 = the viewport's
    Color background{0.53f, 0.78f, 0.92f, 1.0f};
};

struct DirectionalLight {
    Vector3 direction{-0.4f, -1.0f, 0.5f};  // where the light travels (not normalised needed)
    Color color{1.0f, 0.97f, 0.9f, 1.0f};
    float intensity = 1.0f;
    Color ambient{0.45f, 0.48f, 0.55f, 1.0f};
};

struct DrawItem {
    MeshHandle mesh = kNoMesh;
    float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
    Color color = Color::White();
    Color emission = Color::Black();  // added after lighting (rgb)
    float unlit = 0.0f;               // 0 = toon lit, 1 = flat colour
    bool castShadow = false;          // a blob shadow on the ground below it
    // Who drew it, for picking (FrameRenderer::Pick): 0 = nobody to report.
    uint32_t pickId = 0;
    // A particle of an effect: drawn like any item, but fleeting, so picking
    // looks through it to what stands behind.
    bool particle = false;
};

enum class QuadFill : uint8_t { None, Horizontal, Vertical, Radial360 };

enum class UiKind : uint8_t { Quad, Text };

// One interface element, drawn in list order (later on top).
struct UiItem {
    UiKind kind = UiKind::Quad;
    // The element's rectangle in pixels (x, y: bottom-left corner, before rotation).
    float x = 0, y = 0, width = 0, height = 0;
    // Rotation about the pivot (fractions of the rectangle), degrees counter-clockwise.
    float rotation = 0.0f;
    float pivotX = 0.5f, pivotY = 0.5f;
    Color color = Color::White();

    // Quads.
    SpriteHandle sprite = kWhiteSprite;
    QuadFill fill = QuadFill::None;
    float fillAmount = 1.0f;
    // Radial: 0 bottom, 1 right, 2 top, 3 left. Linear: 0 left/bottom, 1 right/top.
    uint8_t fillOrigin = 0;
    bool fillClockwise = true;

    // Texts: a range of DrawList::textChars.
    uint32_t textOffset = 0, textLength = 0;
    float fontSize = 32.0f;  // pixels
    float tagScale = 1.0f;   // pixels per unit of <size=N> tags
    TextAnchor anchor = TextAnchor::MiddleCenter;
    bool bold = false;
    bool richText = true;
    bool wrap = false;  // break lines at word ends to fit the width
    // An outline around the glyphs, as a fraction of the font size (up to 0.12).
    float outlineWidth = 0.0f;
    Color outlineColor = Color::Black();
};

// A label fixed to a point of the world and always facing the screen. The
// renderer projects it with the frame's camera and draws it in the interface
// pass, under the screen-space items, scaled with distance.
struct WorldLabel {
    Vector3 position;     // world units; the label's centre
    float height = 0.5f;  // world units of one line of text
    Color color = Color::White();
    uint32_t textOffset = 0, textLength = 0;
    bool bold = true;
    float outlineWidth = 0.08f;  // fraction of the text height
    Color outlineColor{0.1f, 0.12f, 0.18f, 1};
};

// A flat panel in the world (a world-space canvas, a sprite on the ground):
// its items are laid out in panel units in the panel's own x-y plane and
// carried into the world by `matrix` (panel units to world, column-major).
// Drawn after the world with depth test, so rides hide what is behind them;
// a label (overTheScene) is drawn after those, farthest first, so nothing of
// the world hides it: all of it when it stands upright, only its texts when
// it lies on the ground (a zone's ring stays in the world, its price does not).
struct WorldPanel {
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint32_t firstItem = 0, itemCount = 0;  // a range of DrawList::panelItems
    bool overTheScene = false;
    bool upright = false;
    bool OverTheScene(const UiItem& item) const {
        return overTheScene && (upright || item.kind == UiKind::Text);
    }
};

struct DrawList {
    CameraView camera;
    DirectionalLight light;
    float groundHeight = 0.0f;  // world y of the ground blob shadows lie on
    float shadowOpacity = 0.35f;
    std::vector<DrawItem> items;
    std::vector<WorldLabel> labels;
    std::vector<UiItem> ui;
    std::vector<WorldPanel> panels;
    std::vector<UiItem> panelItems;
    std::string textChars;  // storage of every text of the frame

    // Room for a phone screen's interface from the start, so that a widget
    // shown for the first time late in play (a notice, a panel) finds it
    // there instead of growing the list in that frame.
    static constexpr size_t kInterfaceItems = 128;
    DrawList() {
        ui.reserve(kInterfaceItems);
        labels.reserve(kInterfaceItems);
    }

    void Clear() {
        items.clear();
        labels.clear();
        ui.clear();
        panels.clear();
        panelItems.clear();
        textChars.clear();
    }
    // Appends text to the frame's text storage and points the item at it.
    template <class T>
    T& SetText(T& item, std::string_view text) {
        item.textOffset = static_cast<uint32_t>(textChars.size());
        item.textLength = static_cast<uint32_t>(text.size());
        textChars.append(text.data(), text.size());
        return item;
    }
    std::string_view TextOf(uint32_t offset, uint32_t length) const {
        return std::string_view(textChars).substr(offset, length);
    }

    UiItem& AddQuad(float x, float y, float width, float height, Color color,
                    SpriteHandle sprite = kWhiteSprite) {
        UiItem& q = ui.emplace_back();
        q.kind = UiKind::Quad;
        q.x = x, q.y = y, q.width = width, q.height = height;
        q.color = color;
        q.sprite = sprite;
        return q;
    }
    UiItem& AddText(std::string_view text, float x, float y, float width, float height, float fontSize,
                    Color color, TextAnchor anchor = TextAnchor::MiddleCenter) {
        UiItem& t = ui.emplace_back();
        t.kind = UiKind::Text;
        t.x = x, t.y = y, t.width = width, t.height = height;
        t.fontSize = fontSize;
        t.color = color;
        t.anchor = anchor;
        return SetText(t, text);
    }
    WorldLabel& AddLabel(std::string_view text, Vector3 position, float height, Color color) {
        WorldLabel& l = labels.emplace_back();
        l.position = position;
        l.height = height;
        l.color = color;
        return SetText(l, text);
    }
};

// Column-major 4x4 helpers for filling DrawItem::model.
namespace Matrix4 {
// Translation * rotation * scale.
void TRS(Vector3 position, Quaternion rotation, Vector3 scale, float out[16]);
void Multiply(const float a[16], const float b[16], float out[16]);
// The eye-space matrix of a camera looking along its own +Z (eye space is
// right-handed and looks down -Z, as GL projections expect).
void View(Vector3 position, Quaternion rotation, float out[16]);
void Perspective(float fieldOfViewDegrees, float aspect, float nearClip, float farClip, float out[16]);
}  // namespace Matrix4

}  // namespace engine
