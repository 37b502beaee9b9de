/*
 * Fills a draw list with one fixed park scene: camera and light first, then the props, visitors
 * and keeper, then two world labels and the screen interface. Props go through one helper that
 * turns a position, scale and turn into a model matrix, and they share a handful of meshes fetched
 * from the renderer up front. Nothing is random, so equal arguments describe the same scene each
 * time. The interface is written in 540-wide units and multiplied up in a last pass, which has to
 * follow the last interface item.
 */
#include "render/SampleFrame.h"

#include <cmath>

namespace engine {
namespace {

// The returned reference is for setting extra fields straight away; adding another item may move
// the earlier ones in memory.
DrawItem& Add(DrawList& list, MeshHandle mesh, Vector3 p, Vector3 scale, Color c,
              Quaternion q = Quaternion::Identity(), bool shadow = true) {
    DrawItem& it = list.items.emplace_back();
    it.mesh = mesh;
    Matrix4::TRS(p, q, scale, it.model);
    it.color = c;
    it.castShadow = shadow;
    return it;
}

}  // namespace

void BuildSampleFrame(FrameRenderer& r, DrawList& list, int people, int width, float phase) {
    list.Clear();
    list.camera.position = {0, 16, -17};
    list.camera.rotation = Quaternion::Euler(42, 0, 0);
    list.camera.fieldOfView = 55;
    list.camera.background = {0.55f, 0.8f, 0.95f, 1};
    list.light.direction = {-0.45f, -1.0f, 0.6f};
    // Most meshes are one unit across, so the scale given to Add reads as the prop's size in world
    // units. The capsule is built at its real height of 1.7 instead, so visitors use scale 1.
    const MeshHandle plane = r.Mesh({MeshShape::Plane, {1, 0, 1}, 1});
    const MeshHandle box = r.Mesh({MeshShape::Box, {1, 1, 1}, 1});
    const MeshHandle cyl = r.Mesh({MeshShape::Cylinder, {1, 1, 1}, 16});
    const MeshHandle cone = r.Mesh({MeshShape::Cone, {1, 1, 1}, 10});
    const MeshHandle sphere = r.Mesh({MeshShape::Sphere, {1, 1, 1}, 12});
    const MeshHandle capsule = r.Mesh({MeshShape::Capsule, {0.5f, 1.7f, 0.5f}, 10});
    const MeshHandle torus = r.Mesh({MeshShape::Torus, {1, 0.08f, 1}, 24});
    const MeshHandle disc = r.Mesh({MeshShape::Disc, {1, 0, 1}, 24});

    Add(list, plane, {0, 0, 0}, {60, 1, 80}, {0.49f, 0.78f, 0.36f, 1}, {}, false);
    // A box 0.02 high centred at 0.01 has its top just above the ground plane, so the two surfaces
    // don't flicker through each other. Where the two paths cross their tops coincide, which
    // doesn't show because the colours are equal.
    Add(list, box, {0, 0.01f, 0}, {3, 0.02f, 60}, {0.93f, 0.85f, 0.68f, 1}, {}, false);
    Add(list, box, {0, 0.01f, 6}, {30, 0.02f, 3}, {0.93f, 0.85f, 0.68f, 1}, {}, false);
    // A carousel.
    Add(list, cyl, {-7, 0.2f, 10}, {7, 0.4f, 7}, {0.95f, 0.95f, 0.9f, 1});
    Add(list, cone, {-7, 4.2f, 10}, {7.4f, 1.6f, 7.4f}, {0.93f, 0.33f, 0.38f, 1});
    Add(list, cyl, {-7, 2.0f, 10}, {0.5f, 4, 0.5f}, {0.98f, 0.8f, 0.3f, 1});
    for (int k = 0; k < 8; ++k) {
        // Eight steps of 45 degrees close the circle, and phase is added in degrees before the
        // conversion: at phase 45 each seat stands where the next one was.
        float a = (static_cast<float>(k) * 45.0f + phase) * Mathf::kDeg2Rad;
        Vector3 p{-7 + Mathf::Cos(a) * 2.6f, 1.1f, 10 + Mathf::Sin(a) * 2.6f};
        Add(list, cyl, p + Vector3{0, 1.5f, 0}, {0.08f, 3, 0.08f}, {0.9f, 0.9f, 0.9f, 1}, {}, false);
        Add(list, box, p, {0.5f, 0.6f, 0.9f},
            k % 2 ? Color{0.35f, 0.6f, 0.95f, 1} : Color{1, 0.75f, 0.3f, 1});
    }
    // A ferris wheel.
    Add(list, torus, {8, 6, 14}, {10, 10, 10}, {0.3f, 0.55f, 0.9f, 1}, Quaternion::Euler(90, 0, 0), false);
    Add(list, box, {8, 3, 14}, {0.4f, 6, 0.4f}, {0.85f, 0.85f, 0.9f, 1}, Quaternion::Euler(0, 0, 20));
    Add(list, box, {8, 3, 14}, {0.4f, 6, 0.4f}, {0.85f, 0.85f, 0.9f, 1}, Quaternion::Euler(0, 0, -20));
    for (int k = 0; k < 10; ++k) {
        float a = (static_cast<float>(k) * 36.0f + phase) * Mathf::kDeg2Rad;
        // The angle moves only the cabin's centre, so cabins stay upright as the wheel turns.
        // Radius 5 matches the torus scaled to 10, and the lowest centre is at y = 6 - 5 = 1,
        // clear of the ground.
        Vector3 p{8 + Mathf::Cos(a) * 5, 6 + Mathf::Sin(a) * 5, 14};
        DrawItem& cab = Add(list, box, p, {0.9f, 0.8f, 0.9f},
                            k % 3 ? Color{0.98f, 0.85f, 0.3f, 1} : Color{0.95f, 0.4f, 0.45f, 1});
        cab.emission = {0.08f, 0.06f, 0.0f, 1};
    }
    // Trees and lamps along the edges.
    for (int k = 0; k < 40; ++k) {
        float side = k % 2 ? 1.0f : -1.0f;
        const int row = k / 2;  // a tree on each side, row by row
        // For k = 5 the side is +1 and the row 2, giving x = 13 + 2 = 15 and z = -14 + 4.4 = -9.6.
        Vector3 base{side * (13.0f + static_cast<float>(k % 3)), 0, -14.0f + static_cast<float>(row) * 2.2f};
        Add(list, cyl, base + Vector3{0, 0.6f, 0}, {0.35f, 1.2f, 0.35f}, {0.55f, 0.38f, 0.25f, 1});
        Add(list, sphere, base + Vector3{0, 1.9f, 0}, {1.8f, 1.8f, 1.8f}, {0.26f, 0.62f, 0.32f, 1});
        Add(list, cone, base + Vector3{0, 2.9f, 0}, {1.3f, 1.4f, 1.3f}, {0.3f, 0.68f, 0.35f, 1}, {}, false);
    }
    for (int k = 0; k < 16; ++k) {
        // Depth follows k itself, not pairs, so lamps alternate: left at z = -12, right at -9.5.
        // At 2.2 from the centre they stand outside the path, whose half width is 1.5.
        Vector3 base{k % 2 ? 2.2f : -2.2f, 0, -12.0f + static_cast<float>(k) * 2.5f};
        Add(list, cyl, base + Vector3{0, 1.0f, 0}, {0.12f, 2, 0.12f}, {0.25f, 0.27f, 0.32f, 1});
        DrawItem& bulb = Add(list, sphere, base + Vector3{0, 2.1f, 0}, {0.35f, 0.35f, 0.35f},
                             {1, 0.95f, 0.7f, 1}, {}, false);
        bulb.unlit = 1;
    }
    // Operation zone markers and cash piles.
    Add(list, disc, {-4, 0.03f, -2}, {2.4f, 1, 2.4f}, {1, 1, 1, 0.75f}, {}, false);
    for (int k = 0; k < 12; ++k) {
        const int layer = k / 2;  // two notes to a layer
        // Note k = 5 lies in layer 2 at x = 4.7, y = 0.34. Layers rise by 0.12 for notes 0.1
        // thick, and only the bottom two cast shadows.
        Add(list, box,
            {4.0f + static_cast<float>(k % 2) * 0.7f, 0.1f + static_cast<float>(layer) * 0.12f, -2},
            {0.6f, 0.1f, 0.3f}, {0.45f, 0.78f, 0.4f, 1}, {}, k < 2);
    }
    // Visitors: a body and a head each.
    const Color shirts[] = {{0.93f, 0.35f, 0.35f, 1}, {0.3f, 0.55f, 0.93f, 1}, {0.98f, 0.78f, 0.25f, 1},
                            {0.55f, 0.4f, 0.85f, 1},  {0.3f, 0.75f, 0.6f, 1},  {0.95f, 0.55f, 0.75f, 1}};
    for (int k = 0; k < people; ++k) {
        // About 137.5 degrees, the golden angle, so successive visitors spread around the centre
        // instead of lining up in spokes.
        float a = static_cast<float>(k) * 2.399f;
        // The remainder keeps the radius from 2 up to just under 13: k = 14 gives 12.78, and k =
        // 15 wraps to 2.55.
        float rad = 2.0f + std::fmod(static_cast<float>(k) * 0.77f, 11.0f);
        Vector3 p{Mathf::Cos(a) * rad, 0, Mathf::Sin(a) * rad * 1.3f + 3};
        Quaternion q = Quaternion::Euler(0, static_cast<float>(k) * 37.0f + phase, 0);
        // The 6 must match the number of shirts; with fewer entries the index would run past the
        // array.
        Add(list, capsule, p + Vector3{0, 0.85f, 0}, {1, 1, 1}, shirts[k % 6], q);
        Add(list, sphere, p + Vector3{0, 1.85f, 0}, {0.45f, 0.45f, 0.45f}, {0.98f, 0.82f, 0.68f, 1}, q,
            false);
    }
    // The keeper, with a cap.
    Add(list, capsule, {0, 0.85f, -4}, {1.1f, 1.1f, 1.1f}, {0.2f, 0.45f, 0.85f, 1});
    Add(list, sphere, {0, 1.95f, -4}, {0.5f, 0.5f, 0.5f}, {0.98f, 0.82f, 0.68f, 1}, {}, false);
    Add(list, cyl, {0, 2.2f, -4}, {0.5f, 0.15f, 0.5f}, {0.95f, 0.3f, 0.3f, 1}, {}, false);
    list.AddLabel("$120", {-7, 6.5f, 10}, 0.9f, {1, 1, 1, 1});
    list.AddLabel("<color=#FFE066>FERRIS</color> WHEEL", {8, 12.5f, 14}, 0.8f, {1, 1, 1, 1});

    // Heads-up display.
    const float w = 540, h = 960;
    // Interface y counts up from the bottom edge, so h - 92 lies near the top.
    list.AddQuad(150, h - 92, 240, 64, {0.12f, 0.14f, 0.2f, 0.72f}, r.Sprite("rounded"));
    list.AddQuad(160, h - 86, 52, 52, {1, 1, 1, 1}, r.Sprite("money"));
    list.AddText("<b>15.0K</b>", 215, h - 92, 170, 64, 40, {1, 1, 1, 1}, TextAnchor::MiddleLeft);
    list.AddQuad(w - 76, h - 80, 56, 56, {1, 1, 1, 0.95f}, r.Sprite("gear"));
    // A zone fill circle and its price.
    UiItem& ring = list.AddQuad(w * 0.5f - 70, 300, 140, 140, {1, 1, 1, 0.9f}, r.Sprite("ring"));
    (void)ring;
    // Ring and fill share the centre (270, 370): 300 + 70 and 312 + 58.
    UiItem& fill =
        list.AddQuad(w * 0.5f - 58, 312, 116, 116, {0.35f, 0.85f, 0.45f, 0.95f}, r.Sprite("circle"));
    fill.fill = QuadFill::Radial360;
    fill.fillOrigin = 2;
    fill.fillAmount = 0.65f;
    UiItem& price =
        list.AddText("BUILD <size=40><color=#FFD24D>$500</color></size>", 0, 450, w, 60, 32, {1, 1, 1, 1});
    price.outlineWidth = 0.1f;
    price.outlineColor = {0.12f, 0.14f, 0.2f, 1};
    price.bold = true;
    list.AddQuad(w * 0.5f + 40, 220, 90, 90, {1, 1, 1, 1}, r.Sprite("hand"));
    list.AddText("Hold to speed up!\nRelease to coast", 40, 120, w - 80, 90, 30, {0.15f, 0.2f, 0.3f, 1});
    list.AddQuad(20, 30, 44, 44, {1, 0.6f, 0.3f, 1}, r.Sprite("arrow_left"));
    list.AddQuad(w - 64, 30, 44, 44, {1, 0.6f, 0.3f, 1}, r.Sprite("arrow_right"));
    list.AddQuad(90, 30, 44, 44, {1, 1, 1, 1}, r.Sprite("smile"));
    list.AddQuad(140, 30, 44, 44, {1, 1, 1, 1}, r.Sprite("heart"));
    list.AddQuad(190, 30, 44, 44, {1, 1, 1, 1}, r.Sprite("star"));
    list.AddText("16.7 ms (60 fps)", 0, h - 20, w, 20, 19, {0, 0, 0.5f, 1}, TextAnchor::UpperLeft);
    // Laid out at 540 pixels wide; scale to the screen.
    const float scale = static_cast<float>(width) / w;
    for (UiItem& item : list.ui) {
        item.x *= scale, item.y *= scale, item.width *= scale, item.height *= scale;
        item.fontSize *= scale;
        // Sizes written inside tags, such as the price's 40, need the factor too, or they would
        // stay small beside the scaled font. The outline width is a fraction of the font size and
        // follows by itself.
        item.tagScale *= scale;
    }
}

}  // namespace engine
