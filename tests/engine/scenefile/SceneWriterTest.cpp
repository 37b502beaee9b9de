/*
 * Checks that a loaded scene survives being written and loaded again, and that the writer reports
 * references it has no text for. Scenes and templates come from an in-memory file source, so the
 * written text can be added to it and loaded like the original. The writer gets both the world and
 * the contents returned by the load, and the two have to belong together.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scenefile/SceneTestTypes.h"
#include "scenefile/SceneLoader.h"
#include "scenefile/SceneWriter.h"

using namespace engine;
using scene_test::Probe;

namespace {

// Mixes values that are awkward to print back: an escaped quote and backslash, the largest finite
// float in both signs, 0.1 with no exact binary form, an angle just below 360, a null list entry
// and an empty inner list. The extra member of Red is ignored by the testmaterial builder.
const char* kScene = R"({
  "assets": {"Red": {"kind": "testmaterial", "color": 0.25, "extra": [1, "two", null, {"x": false}]}},
  "objects": [
    {"name": "Park", "transform": {"rotation": [10, 45, 30], "position": [0.1, 0, -3]},
     "components": [{"type": "Probe", "flag": true, "count": 3, "speed": 0.1, "label": "quote \" and \\",
                     "size": [0.5, 2], "offset": [1e-3, 3.4028235e38, -3.4028235e38], "turn": [0, 270, 15.5], "tint": [0.3, 0.2, 0.1, 1],
                     "mode": "Run", "ease": {"keys": [[0, 0, 0, 2], [1, 1, 2, 0]]}, "target": "/Park/Ride/Gate",
                     "peer": "/Park/Ride:Probe", "prefab": {"template": "templates/visitor.json"},
                     "material": "Red", "levels": [1, -2], "points": ["/Park", null], "grid": [[0.5], []]}],
     "children": [
       {"instance": "templates/ride.json", "overrides": {"Gate:Probe": {"speed": 4, "tint": "#10203040"}}},
       {"name": "Off", "active": false, "tag": "Hidden",
        "transform": {"scale": [1, 2, 1], "rotation": [89.6539, 61.5003, 359.9997]},
        "components": [{"type": "Probe", "enabled": false, "material": "Red"}]}
     ]}
  ]
})";

// The paths are relative to the object that holds the component: "./Gate" on Ride means its child,
// and ".:Probe" on Gate means the Probe on Gate itself.
const char* kRide = R"({"name": "Ride", "components": [{"type": "Probe", "target": "./Gate"}],
                        "children": [{"name": "Gate", "components": [{"type": "Probe", "peer": ".:Probe"}]}]})";
const char* kVisitor = R"({"name": "Visitor", "components": [{"type": "Probe"}]})";

// Compares probes living in different worlds, where addresses can't match. Target and peer are
// therefore compared by path and the material by name, while prefab is compared only by being set
// and points only by length.
void ExpectSameProbe(const Probe& a, const Probe& b) {
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.offset, b.offset);
    // Scene text gives rotations as three angles, so the rebuilt quaternion may differ slightly
    // and gets a tolerance. The plain numbers must match exactly.
    EXPECT_LT(Quaternion::Angle(a.turn, b.turn), 1e-2f);
    EXPECT_EQ(a.tint, b.tint);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.ease, b.ease);
    EXPECT_EQ(a.levels, b.levels);
    EXPECT_EQ(a.grid, b.grid);
    EXPECT_EQ(a.IsEnabled(), b.IsEnabled());
    // An unset reference becomes "-", so two unset ones are equal and a set one never matches an
    // unset one.
    auto path = [](const GameObject* go) { return go ? go->Path() : std::string("-"); };
    EXPECT_EQ(path(a.target.Get()), path(b.target.Get()));
    EXPECT_EQ(path(a.peer ? &a.peer->GetGameObject() : nullptr),
              path(b.peer ? &b.peer->GetGameObject() : nullptr));
    EXPECT_EQ(a.prefab.Get() != nullptr, b.prefab.Get() != nullptr);
    EXPECT_EQ(a.material ? a.material->name : "", b.material ? b.material->name : "");
    ASSERT_EQ(a.points.size(), b.points.size());
}

}  // namespace

// Equal texts show that writing has settled, but a value lost in the first write would be missing
// from both. Comparing the live objects of the two worlds catches that case.
TEST(SceneWriter, LoadWriteLoadWriteGivesTheSameTextAndValues) {
    scene_test::RegisterTestAssets();
    MemoryFileSource files;
    files.Add("scenes/park.json", kScene);
    files.Add("templates/ride.json", kRide);
    files.Add("templates/visitor.json", kVisitor);
    SceneLoadOptions options;
    // The options hold only a pointer, so files must outlive both loads. It also means the text
    // added later is visible to the second load, next to the templates it still refers to.
    options.files = &files;

    World first;
    SceneLoadResult r1 = LoadScene(first, "scenes/park.json", options);
    ASSERT_TRUE(r1.Ok()) << r1.ProblemsText();
    SceneWriteResult w1 = SceneWriter::Write(first, r1.contents);
    EXPECT_TRUE(w1.problems.empty());

    files.Add("scenes/written.json", w1.text);
    World second;
    SceneLoadResult r2 = LoadScene(second, "scenes/written.json", options);
    ASSERT_TRUE(r2.Ok()) << r2.ProblemsText() << w1.text;
    SceneWriteResult w2 = SceneWriter::Write(second, r2.contents);
    EXPECT_EQ(w1.text, w2.text);

    // Covers the root, the top of a template instance, an object inside that instance with
    // overridden values, and an inactive object. All four carry a Probe, which the dereference at
    // the end of the loop relies on.
    for (const char* path : {"/Park", "/Park/Ride", "/Park/Ride/Gate", "/Park/Off"}) {
        SCOPED_TRACE(path);
        GameObject* a = first.FindByPath(path);
        GameObject* b = second.FindByPath(path);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->ActiveSelf(), b->ActiveSelf());
        EXPECT_EQ(a->Tag(), b->Tag());
        EXPECT_EQ(a->GetTransform().LocalPosition(), b->GetTransform().LocalPosition());
        EXPECT_EQ(a->GetTransform().LocalScale(), b->GetTransform().LocalScale());
        EXPECT_LT(Quaternion::Angle(a->GetTransform().LocalRotation(), b->GetTransform().LocalRotation()),
                  1e-2f);
        ExpectSameProbe(*a->GetComponent<Probe>(), *b->GetComponent<Probe>());
    }
    // Shared references are written by name, template references by file.
    EXPECT_NE(w1.text.find("\"material\": \"Red\""), std::string::npos);
    EXPECT_NE(w1.text.find("\"template\": \"templates/visitor.json\""), std::string::npos);
    EXPECT_NE(w1.text.find("\"peer\": \"/Park/Ride:Probe\""), std::string::npos);
    // This tint comes from the override on Gate's Probe, so finding it shows that a change laid
    // over a template instance is written too.
    EXPECT_NE(w1.text.find("\"tint\": \"#10203040\""), std::string::npos);
    // Values equal to the type's defaults are left out.
    EXPECT_EQ(w1.text.find("\"flag\": false"), std::string::npos);
}

// Loads a plain scene, then sets two references in code that the writer cannot express. The
// problems are expected in the order Probe registers the fields, target before material.
TEST(SceneWriter, SaysWhatItCannotWrite) {
    scene_test::RegisterTestAssets();
    MemoryFileSource files;
    files.Add("scenes/s.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})");
    files.Add("templates/ride.json", kRide);
    SceneLoadOptions options;
    options.files = &files;
    World world;
    SceneLoadResult r = LoadScene(world, "scenes/s.json", options);
    ASSERT_TRUE(r.Ok()) << r.ProblemsText();
    Probe& probe = *world.FindByPath("/A")->GetComponent<Probe>();
    auto material = std::make_shared<scene_test::TestMaterial>();
    material->name = "MadeInCode";
    probe.material = material;
    // The target is the template's child rather than its root, because the expected problem
    // concerns references to the inside of a template.
    GameObject& tmpl = world.CreateTemplate("Loose");
    world.CreateGameObject("Inner", &tmpl.GetTransform());
    probe.target = &tmpl.GetTransform().GetChild(0)->GetGameObject();
    SceneWriteResult w = SceneWriter::Write(world, r.contents);
    ASSERT_EQ(w.problems.size(), 2u);
    EXPECT_EQ(w.problems[0].ToString(),
              "/A: Probe.target: a reference into the inside of a template cannot be written");
    EXPECT_EQ(w.problems[1].ToString(),
              "/A: Probe.material: asset 'MadeInCode' was declared by no scene file");
}
