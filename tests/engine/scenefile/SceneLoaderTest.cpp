/*
 * Loads scene text through the real loader and compares either the resulting objects or the exact
 * problem messages. Most tests use Fixture, which serves scenes and templates from memory; the
 * last one writes real files to a temporary folder. Good scenes are read back through Probe, a
 * component with a field of nearly every kind a scene can set. Faulty scenes must report each
 * problem with its place and leave no objects behind. The message strings are compared in full, so
 * rewording one in the loader means changing it here too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/scenefile/SceneTestTypes.h"
#include "scenefile/SceneLoader.h"
#include "scenefile/SceneWriter.h"

using namespace engine;
using scene_test::Mode;
using scene_test::Needy;
using scene_test::Probe;

// Scene text names components by string, so both types must be registered for "Probe" and "Needy"
// to resolve; an unregistered name is a fault, as "Spinner" is below.
PARK_REGISTER_COMPONENT(Probe);
PARK_REGISTER_COMPONENT(Needy);

namespace {

// Bundles the in-memory files with load options that point at them. The options hold the address
// of this object's own file source, so a copied Fixture would still read the original's files.
struct Fixture {
    MemoryFileSource files;
    SceneLoadOptions options;
    Fixture() {
        scene_test::RegisterTestAssets();
        options.files = &files;
    }
    // Stores the text under one fixed name, which is why the expected messages begin with
    // scenes/test.json. A further call replaces the text, so one fixture can load several scenes
    // in turn.
    SceneLoadResult Load(World& world, const std::string& sceneText) {
        files.Add("scenes/test.json", sceneText);
        return LoadScene(world, "scenes/test.json", options);
    }
};

// The path must name an existing object that carries a Probe. The path is added to the failure
// text, as many calls look alike.
Probe& ProbeAt(World& world, const char* path) {
    GameObject* go = world.FindByPath(path);
    EXPECT_NE(go, nullptr) << path;
    Probe* p = go ? go->GetComponent<Probe>() : nullptr;
    EXPECT_NE(p, nullptr) << path;
    return *p;
}

// The shared template of five objects: the root, Gate, Seats and two seats. Paths starting with
// "./" begin at the template's root, not at the object they are written on, and ".:Probe" means
// the Probe on that root. Gate's peer therefore points up at the root. The text carries a comment
// line, so loading it also requires the reader to accept comments.
const char* kRideTemplate = R"({
  // One ride station; instances override what differs.
  "name": "Ride",
  "components": [{"type": "Probe", "target": "./Gate", "points": ["./Seats/Seat1", "./Seats/Seat2"]}],
  "children": [
    {"name": "Gate", "components": [{"type": "Probe", "speed": 1, "peer": ".:Probe"}]},
    {"name": "Seats", "children": [{"name": "Seat1"}, {"name": "Seat2"}]}
  ]
})";

struct BrokenCase {
    const char* what;
    // Null for the nesting case, whose text is built in the loop.
    const char* scene;
    const char* expected;  // the one problem it must produce
};

}  // namespace

TEST(SceneLoader, EveryFaultKindGivesItsExactMessage) {
    // Faults found while reading the text carry line and column; later ones carry the object's
    // path and the field. Columns count from 1: in the syntax case the stray brace follows two
    // spaces and the 13 characters of {"name": "A", so it stands at column 16. A value with
    // several faults still gives one problem: the tint [2, -1, 1e39] is reported for the number
    // too large to store, not for the channels out of range.
    const BrokenCase cases[] = {
        {"syntax", "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
         "scenes/test.json:2:16: syntax error while parsing object key - unexpected '}'; expected string "
         "literal"},
        {"not a scene", "[1, 2]",
         "scenes/test.json: a scene file holds an object with \"objects\", got an array"},
        {"unknown key", R"({"objects": [{"name": "A", "colour": 1}]})",
         "scenes/test.json: /A: colour: unknown key"},
        {"missing name", R"({"objects": [{"tag": "x"}]})", "scenes/test.json: name: an object needs a name"},
        {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Spinner"}]}]})",
         "scenes/test.json: /A: components[0]: unknown component type 'Spinner'"},
        {"abstract component", R"({"objects": [{"name": "A", "components": [{"type": "Behaviour"}]}]})",
         "scenes/test.json: /A: components[0]: component type 'Behaviour' is abstract"},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "sped": 2}]}]})",
         "scenes/test.json: /A: Probe.sped: Probe has no field 'sped'"},
        {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": "fast"}]}]})",
         "scenes/test.json: /A: Probe.speed: expected a number, got a text"},
        {"fraction for int",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 2.5}]}]})",
         "scenes/test.json: /A: Probe.count: expected a whole number, got a number"},
        {"out of range", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 12}]}]})",
         "scenes/test.json: /A: Probe.count: 12 is out of range 0 to 10"},
        {"bad vector", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "offset": [1, 2]}]}]})",
         "scenes/test.json: /A: Probe.offset: expected [x, y, z], got an array of 2"},
        {"vector element too large",
         R"({"objects": [{"name": "A", "transform": {"position": [1e39, 0, 0]}}]})",
         "scenes/test.json: /A: transform.position: expected [x, y, z], but [0] is 1e+39, too large for a "
         "number"},
        {"vector element of a text",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "offset": [1, "2", 3]}]}]})",
         "scenes/test.json: /A: Probe.offset: expected [x, y, z], got a text at [1]"},
        {"number beyond any type", "{\"objects\": [\n  {\"name\": \"A\", \"x\": 1e400}]}",
         "scenes/test.json:2:22: number 1e400 is too large (the largest is about 1.8e308)"},
        {"colour channel out of 0 to 1",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": [0.5, -1, 1]}]}]})",
         "scenes/test.json: /A: Probe.tint: colour channels lie in 0 to 1; [1] is -1"},
        {"colour channel too large",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": [2, -1, 1e39]}]}]})",
         "scenes/test.json: /A: Probe.tint: expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], "
         "but [2] "
         "is 1e+39, too large for a number"},
        {"material colour out of 0 to 1",
         R"({"assets": {"Red": {"kind": "material", "color": [2, 0, 0]}}, "objects": []})",
         "scenes/test.json: assets.Red: color: colour components lie in 0 to 1; [0] is 2"},
        {"bad colour", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": "#12345"}]}]})",
         "scenes/test.json: /A: Probe.tint: expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], "
         "got a text"},
        {"unknown enum", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mode": "Fast"}]}]})",
         "scenes/test.json: /A: Probe.mode: 'Fast' is not one of Idle, Run, Stop"},
        {"enum number", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mode": 3}]}]})",
         "scenes/test.json: /A: Probe.mode: 3 is out of range 0 to 2"},
        {"unordered curve",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "ease": {"keys": [[1, 0], [0, 1]]}}]}]})",
         "scenes/test.json: /A: Probe.ease.keys[1]: curve keys must be in time order"},
        {"bad array element",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "levels": [1, "x"]}]}]})",
         "scenes/test.json: /A: Probe.levels[1]: expected a whole number, got a text"},
        {"duplicate siblings", R"({"objects": [{"name": "P", "children": [{"name": "S"}, {"name": "S"}]}]})",
         "scenes/test.json: /P/S: name: another child of /P is named 'S'; sibling names must be unique"},
        {"dangling reference",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "/A/B"}]}]})",
         "scenes/test.json: /A: Probe.target: '/A/B' resolves to nothing: /A has no child 'B'"},
        {"no such root",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "/Park"}]}]})",
         "scenes/test.json: /A: Probe.target: '/Park' resolves to nothing: there is no root object 'Park'"},
        {"component missing", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peer": "/B"}]},
                                              {"name": "B"}]})",
         "scenes/test.json: /A: Probe.peer: /B has no Probe component"},
        {"wrong component kind",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peer": "/A:Needy"}, {"type": "Needy", "must": "/A"}]}]})",
         "scenes/test.json: /A: Probe.peer: Needy is not a Probe"},
        {"component on object ref",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "/A:Probe"}]}]})",
         "scenes/test.json: /A: Probe.target: an object reference names no component; drop ':Probe'"},
        {"relative outside template",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "./B"}]}]})",
         "scenes/test.json: /A: Probe.target: './B' resolves to nothing: './' paths work only inside a "
         "template or an "
         "instance"},
        {"required not set", R"({"objects": [{"name": "A", "components": [{"type": "Needy"}]}]})",
         "scenes/test.json: /A: Needy.must: a required reference is not set"},
        {"required null", R"({"objects": [{"name": "A", "components": [{"type": "Needy", "must": null}]}]})",
         "scenes/test.json: /A: Needy.must: this reference may not be empty"},
        {"undeclared asset",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "material": "Red"}]}]})",
         "scenes/test.json: /A: Probe.material: asset 'Red' is not declared in this file or the scene"},
        {"asset of another kind", R"({"assets": {"Box": {"kind": "testmesh"}},
            "objects": [{"name": "A", "components": [{"type": "Probe", "material": "Box"}]}]})",
         "scenes/test.json: /A: Probe.material: asset 'Box' is a testmesh, not a testmaterial"},
        {"bad asset data", R"({"assets": {"Red": {"kind": "testmaterial", "color": "red"}}, "objects": []})",
         "scenes/test.json: assets.Red: a test material needs a number \"color\""},
        {"missing template", R"({"objects": [{"instance": "templates/none.json"}]})",
         "scenes/test.json: instance: template 'templates/none.json': file not found"},
        {"missing field template",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "prefab": {"template": "templates/none.json"}}]}]})",
         "scenes/test.json: /A: Probe.prefab: template 'templates/none.json': file not found"},
        {"template cycle", R"({"objects": [{"instance": "templates/a.json"}]})",
         "templates/b.json: /A: instance: template cycle: templates/a.json -> templates/b.json -> "
         "templates/a.json"},
        {"escaping path", R"({"objects": [{"instance": "templates/../../secret.json"}]})",
         "scenes/test.json: instance: file path 'templates/../../secret.json' leaves the assets folder"},
        {"absolute path", R"({"objects": [{"instance": "/etc/passwd"}]})",
         "scenes/test.json: instance: file path '/etc/passwd' is absolute; paths are relative to the assets "
         "folder"},
        {"override path",
         R"({"objects": [{"instance": "templates/ride.json", "overrides": {"Gat:Probe": {}}}]})",
         "scenes/test.json: /Ride: overrides.Gat:Probe: 'Gat' resolves to nothing: /Ride has no child 'Gat'"},
        {"override component",
         R"({"objects": [{"instance": "templates/ride.json", "overrides": {"Seats:Probe": {}}}]})",
         "scenes/test.json: /Ride/Seats: overrides.Seats:Probe: /Ride/Seats has no Probe component"},
        {"override value",
         R"({"objects": [{"instance": "templates/ride.json", "overrides": {"Gate:Probe": {"speed": -1}}}]})",
         "scenes/test.json: /Ride/Gate: Probe.speed: -1 is out of range 0 to 100"},
        {"duplicate key", "{\"objects\": [{\"name\": \"A\",\n  \"name\": \"B\"}]}",
         "scenes/test.json:2:3: key \"name\" is given twice in one object"},
        {"nesting", nullptr, "scenes/test.json:1:128: nesting deeper than 64 levels"},
    };
    for (const BrokenCase& c : cases) {
        // Adds the case's name to a failure, which would otherwise show just the loop's line.
        SCOPED_TRACE(c.what);
        // Each case gets a new fixture and world, so objects left by one cannot clash with names
        // in the next.
        Fixture f;
        f.files.Add("templates/ride.json", kRideTemplate);
        // These two templates include each other: a is an instance of b, and b has a child that is
        // an instance of a. They do no harm to the other cases, since a template is read when
        // something refers to it.
        f.files.Add("templates/a.json", R"({"instance": "templates/b.json"})");
        f.files.Add("templates/b.json", R"({"name": "A", "children": [{"instance": "templates/a.json"}]})");
        // The nesting text already has 5 levels open where the 64 brackets begin, at column 69.
        // The 60th bracket opens level 65, the first past the limit, at column 69 + 59 = 128,
        // which is the column in the expected message.
        std::string scene = c.scene
                                ? c.scene
                                : R"({"objects": [{"name": "A", "components": [{"type": "Probe", "grid": )" +
                                      std::string(64, '[') + std::string(64, ']') + "}]}]}";
        World world;
        SceneLoadResult r = f.Load(world, scene);
        // Exactly one problem: a fault must not set off follow-up messages. This also guards the
        // access to problems[0] below.
        ASSERT_EQ(r.problems.size(), 1u) << r.ProblemsText();
        EXPECT_EQ(r.problems[0].ToString(), c.expected);
    }
}

TEST(SceneLoader, CollectsEveryProblemAndRunsNothingOfAFaultyScene) {
    scene_test::Log().clear();
    Fixture f;
    World world;
    SceneLoadResult r = f.Load(world, R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "count": 99, "target": "/Nowhere"}]},
        {"name": "B", "components": [{"type": "Probe", "speed": true}, {"type": "Nope"}]}
    ]})");
    std::vector<std::string> got;
    for (const auto& p : r.problems) got.push_back(p.ToString());
    // Values are read for the whole file before references are resolved. That is why the bad
    // target of A comes last, after both faults of B, although it stands earlier in the text.
    EXPECT_EQ(
        got,
        (std::vector<std::string>{
            "scenes/test.json: /A: Probe.count: 99 is out of range 0 to 10",
            "scenes/test.json: /B: Probe.speed: expected a number, got true",
            "scenes/test.json: /B: components[1]: unknown component type 'Nope'",
            "scenes/test.json: /A: Probe.target: '/Nowhere' resolves to nothing: there is no root object "
            "'Nowhere'",
        }));
    EXPECT_TRUE(scene_test::Log().empty());  // no Awake ran
    // Runs a frame before counting, so that anything waiting for the end of the frame to be
    // destroyed is gone too.
    world.Step();
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(SceneLoader, GoodSceneResolvesReferencesBeforeAwakeInCreationOrder) {
    scene_test::Log().clear();
    Fixture f;
    World world;
    SceneLoadResult r = f.Load(world, R"({
      "assets": {"Red": {"kind": "testmaterial", "color": 1}},
      "objects": [
        {"name": "Park", "tag": "Ground", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "components": [{"type": "Probe", "flag": true, "count": 7, "speed": 2.5, "label": "hi", "size": [1, 2],
                         "offset": [0, 1, 0], "turn": [0, 0, 90], "tint": "#ff000080", "mode": "Stop",
                         "ease": {"keys": [[0, 0, 0, 1], [1, 1]]}, "target": "/Park/Late", "peer": "/Park/Late:Probe",
                         "material": "Red", "levels": [3, 4], "points": ["/Park/Late", "/Park"], "grid": [[1], [2, 3]]}],
         "children": [
           {"name": "Late", "active": true, "components": [{"type": "Probe", "enabled": false, "mode": 1,
                                                             "target": "/Park", "material": "Red"}]}
         ]}
      ]})");
    ASSERT_TRUE(r.Ok()) << r.ProblemsText();
    Probe& park = ProbeAt(world, "/Park");
    Probe& late = ProbeAt(world, "/Park/Late");
    // The parent wakes before its child, in file order. Late is disabled in the file and still
    // gets its Awake.
    EXPECT_EQ(scene_test::Log(), (std::vector<std::string>{"Park.Awake", "Late.Awake"}));
    EXPECT_TRUE(park.awakeSawTarget);  // the target comes later in the file
    EXPECT_TRUE(park.flag);
    EXPECT_EQ(park.count, 7);
    EXPECT_FLOAT_EQ(park.speed, 2.5f);
    EXPECT_EQ(park.label, "hi");
    EXPECT_EQ(park.size, Vector2(1, 2));
    EXPECT_EQ(park.offset, Vector3(0, 1, 0));
    // Rotations are written as Euler angles and stored as a quaternion, so the angle is compared
    // with a tolerance.
    EXPECT_NEAR(park.turn.EulerAngles().z, 90.0f, 1e-3f);
    // The last pair of hex digits is alpha: 80 is 128, and 128/255 is about 0.502, not exactly one
    // half.
    EXPECT_EQ(park.tint, Color(1, 0, 0, 128.0f / 255.0f));
    EXPECT_EQ(park.mode, Mode::Stop);
    ASSERT_EQ(park.ease.keys.size(), 2u);
    // The fourth number of a key is its out tangent; the second key shows that the tangents may be
    // left out.
    EXPECT_EQ(park.ease.keys[0].outTangent, 1.0f);
    EXPECT_EQ(park.target.Get(), &late.GetGameObject());
    EXPECT_EQ(park.peer.Get(), &late);
    EXPECT_EQ(park.levels, (std::vector<int>{3, 4}));
    ASSERT_EQ(park.points.size(), 2u);
    // The list holds transforms, yet its paths name objects: each entry resolves to the transform
    // of the object found.
    EXPECT_EQ(park.points[1].Get(), &park.GetTransform());
    EXPECT_EQ(park.grid, (std::vector<std::vector<float>>{{1}, {2, 3}}));
    EXPECT_FALSE(late.IsEnabled());
    // An enum may be given as a number: 1 is Run, counting Idle as 0. Park gives its mode by name
    // instead.
    EXPECT_EQ(late.mode, Mode::Run);
    // One shared material: changing it changes every user.
    ASSERT_NE(park.material, nullptr);
    // Compares the pointers: two equal but separate materials would not do.
    EXPECT_EQ(park.material, late.material);
    EXPECT_EQ(park.material->name, "Red");
    EXPECT_EQ(park.GetGameObject().Tag(), "Ground");
    EXPECT_EQ(park.GetTransform().LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(park.GetTransform().LocalScale(), Vector3(2, 2, 2));
    EXPECT_NEAR(park.GetTransform().LocalEulerAngles().y, 90.0f, 1e-3f);
}

TEST(SceneLoader, TemplateInstancesWithOverridesAndFieldTemplates) {
    Fixture f;
    f.files.Add("templates/ride.json", kRideTemplate);
    // The visitor refers to its own Body, which later shows whether an instantiated copy refers to
    // its own child or to the template's.
    f.files.Add("templates/visitor.json",
                R"({"name": "Visitor", "components": [{"type": "Probe", "target": "./Body"}],
                                             "children": [{"name": "Body"}]})");
    World world;
    // Two instances of one template, the second left plain for comparison. The override keys show
    // the three forms: a component on a child, an object by its path, and the component on the
    // instance's root. Ferris also gains a child that the template does not have.
    SceneLoadResult r = f.Load(world, R"({"objects": [
      {"name": "Park", "components": [{"type": "Probe", "prefab": {"template": "templates/visitor.json"}}],
       "children": [
        {"instance": "templates/ride.json", "name": "Ferris", "transform": {"position": [5, 0, 0]},
         "overrides": {"Gate:Probe": {"speed": 2, "enabled": false}, "Seats/Seat2": {"active": false},
                       ".:Probe": {"label": "ferris"}},
         "children": [{"name": "Sign", "components": [{"type": "Probe", "target": "./Gate",
                                                       "prefab": {"template": "templates/./visitor.json"}}]}]},
        {"instance": "templates/ride.json", "name": "Wheel"}
      ]}
    ]})");
    ASSERT_TRUE(r.Ok()) << r.ProblemsText();
    Probe& ferris = ProbeAt(world, "/Park/Ferris");
    Probe& wheel = ProbeAt(world, "/Park/Wheel");
    Probe& ferrisGate = ProbeAt(world, "/Park/Ferris/Gate");
    Probe& wheelGate = ProbeAt(world, "/Park/Wheel/Gate");
    // Relative references stay inside their own instance.
    EXPECT_EQ(ferris.target.Get(), &ferrisGate.GetGameObject());
    EXPECT_EQ(wheel.target.Get(), &wheelGate.GetGameObject());
    // The peer is written on Gate as ".:Probe" and resolves to the instance's root, not to Gate's
    // own Probe.
    EXPECT_EQ(ferrisGate.peer.Get(), &ferris);
    EXPECT_EQ(ferris.points[1].Get(), &world.FindByPath("/Park/Ferris/Seats/Seat2")->GetTransform());
    // Overrides touch only their instance.
    EXPECT_FLOAT_EQ(ferrisGate.speed, 2.0f);
    EXPECT_FALSE(ferrisGate.IsEnabled());
    // Wheel keeps the template's speed of 1, so the override of 2 went to Ferris's objects and not
    // into the shared template.
    EXPECT_FLOAT_EQ(wheelGate.speed, 1.0f);
    EXPECT_TRUE(wheelGate.IsEnabled());
    // An override without a component name acts on the object itself, here on its active flag.
    EXPECT_FALSE(world.FindByPath("/Park/Ferris/Seats/Seat2")->ActiveSelf());
    EXPECT_TRUE(world.FindByPath("/Park/Wheel/Seats/Seat2")->ActiveSelf());
    EXPECT_EQ(ferris.label, "ferris");
    EXPECT_EQ(ferris.GetTransform().LocalPosition(), Vector3(5, 0, 0));
    Probe& sign = ProbeAt(world, "/Park/Ferris/Sign");
    // Sign was added by the instance and has no child Gate of its own; its "./" starts at the root
    // of Ferris, as in the template's own objects.
    EXPECT_EQ(sign.target.Get(), &ferrisGate.GetGameObject());
    // A field template is loaded once, kept out of the scene, and instantiates.
    GameObject* visitor = ProbeAt(world, "/Park").prefab.Get();
    ASSERT_NE(visitor, nullptr);
    EXPECT_TRUE(visitor->IsTemplate());
    // Sign wrote the path as templates/./visitor.json. Paths are brought to one form before
    // lookup, so both spellings give the same template object.
    EXPECT_EQ(sign.prefab.Get(), visitor);
    EXPECT_EQ(r.contents.FindTemplate("templates/visitor.json"), visitor);
    GameObject& copy = world.Instantiate(*visitor);
    Probe* copied = copy.GetComponent<Probe>();
    ASSERT_NE(copied, nullptr);
    // The copy's target is the copy's own Body, so Instantiate moves references that the loader
    // resolved inside the template.
    EXPECT_EQ(copied->target.Get(), &copy.GetTransform().Find("Body")->GetGameObject());
}

TEST(SceneLoader, LimitsBoundHostileFiles) {
    Fixture f;
    // The scene holds A, B, C and D, so the fourth object breaks the limit. Both low limits stay
    // in force for the rest of the test, and the later scenes are small enough not to meet them.
    f.options.limits.maxObjects = 3;
    f.options.limits.maxArrayElements = 4;
    World world;
    SceneLoadResult r = f.Load(world, R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"name": "C"},
                                        {"name": "D"}]}]})");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].ToString(), "scenes/test.json: /A: more than 3 objects");

    // Five levels against a limit of four. A single object keeps the object limit out of it, so
    // one problem remains.
    r = f.Load(world,
               R"({"objects": [{"name": "A", "components": [{"type": "Probe", "levels": [1,2,3,4,5]}]}]})");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].ToString(),
              "scenes/test.json: /A: Probe.levels: array has 5 elements; the limit is 4");

    // An object of very many keys is refused before the parser (whose
    // ordered objects would take time in the square of the count), at the
    // key past the default limit of 10000.
    std::string wide = "{\"objects\": [{\"name\": \"A\"";
    // The key "name" is the first, k0 the second and k9998 the 10000th, so k9999 is the first one
    // past the limit.
    for (int i = 0; i < 30000; ++i) wide += ", \"k" + std::to_string(i) + "\": 0";
    wide += "}]}";
    r = f.Load(world, wide);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].message, "an object with more than 10000 keys");
    EXPECT_EQ(r.problems[0].line, 1);
    // find counts from 0 and columns from 1, hence the added one. The closing quote in the search
    // keeps longer names such as k99990 from matching.
    EXPECT_EQ(static_cast<size_t>(r.problems[0].column), wide.find("\"k9999\"") + 1);

    // A chain of templates, each the instance of the next, without a cycle.
    f.options.limits.maxDepth = 8;
    // t0 names t1 and so on up to t9, which names t10, a file that is not there. The depth limit
    // must stop the load before that missing file can be reported.
    for (int i = 0; i < 10; ++i)
        f.files.Add("templates/t" + std::to_string(i) + ".json",
                    "{\"instance\": \"templates/t" + std::to_string(i + 1) + ".json\"}");
    r = f.Load(world, R"({"objects": [{"instance": "templates/t0.json"}]})");
    ASSERT_EQ(r.problems.size(), 1u);
    // t0 to t7 make up the eight levels allowed; the instance inside t7 would open the ninth, so
    // t7 is the file named.
    EXPECT_EQ(r.problems[0].ToString(), "templates/t7.json: instance: templates nest deeper than 8 levels");
    f.options.limits.maxDepth = 64;

    // The scene itself is 15 bytes, followed by 8388608 spaces, giving the 8388623 in the message.
    // Trailing spaces are valid JSON, so size is the one thing wrong with it.
    std::string big = "{\"objects\": []}" + std::string(kMaxSceneFileBytes, ' ');
    r = f.Load(world, big);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].ToString(),
              "scenes/test.json: file is 8388623 bytes; the limit is 8388608 bytes (8 MiB)");

    // Problem floods stop at the cap with a final line.
    f.options.limits.maxProblems = 5;
    std::string many = R"({"objects": [{"name": "A")";
    // Each of the 50 unknown keys is a problem of its own.
    for (int i = 0; i < 50; ++i) many += ", \"k" + std::to_string(i) + "\": 1";
    r = f.Load(world, many + "}]}");
    // Five problems up to the cap, plus the closing line that says the load stopped.
    ASSERT_EQ(r.problems.size(), 6u);
    EXPECT_EQ(r.problems.back().message, "too many problems; stopped after 5");
}

TEST(SceneLoader, ReadsFromDiskBelowTheAssetsFolderAndChecksWithoutTouchingTheWorld) {
    namespace fs = std::filesystem;
    scene_test::RegisterTestAssets();
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path root = fs::path(::testing::TempDir()) / ("scene_disk_" + std::to_string(::getpid()));
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "templates");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(root / "templates" / "ride.json") << kRideTemplate;
    std::ofstream(root / "scenes" / "park.json") << R"({"objects": [{"instance": "templates/ride.json"}]})";
    std::ofstream(root / "scenes" / "bad.json") << R"({"objects": [{"instance": "templates/missing.json"}]})";
    World world;
    // No file source is given here, so the files come from disk. The scene lies in scenes/ while
    // its template path starts at templates/, so the assets folder has to be taken as the one
    // above scenes/.
    SceneLoadResult r = LoadScene(world, (root / "scenes" / "park.json").string());
    EXPECT_TRUE(r.Ok()) << r.ProblemsText();
    EXPECT_NE(world.FindByPath("/Ride/Seats/Seat1"), nullptr);

    auto problems = CheckSceneFile((root / "scenes" / "bad.json").string());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].message, "template 'templates/missing.json': file not found");
    // The current world is the newest one alive, so a world that the check had made and left
    // behind would show up here.
    EXPECT_EQ(World::Current(), &world);
    // Still the five objects of the ride loaded above: the root, Gate, Seats and two seats.
    EXPECT_EQ(world.ObjectCount(), 5u);
    fs::remove_all(root);
}
