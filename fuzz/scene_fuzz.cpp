// Loads arbitrary bytes as a scene file into a fresh world, with a few
// templates held in memory. A scene that loads must also run a frame, write
// out, and load and write again to the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/AssetRegistry.h"
#include "platform/scene/SceneFileSource.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneWriter.h"

namespace {
using namespace engine;

class FuzzMaterial : public Asset {
public:
    static constexpr const char* kAssetKind = "material";
    const char* AssetKind() const override { return kAssetKind; }
    Color color;
};

enum class Kind { A, B, C };

class FuzzProbe : public Behaviour {
    PARK_COMPONENT(FuzzProbe, Behaviour)
public:
    bool flag = false;
    int count = 0;
    float speed = 1.0f;
    std::string label;
    Vector2 size;
    Vector3 offset;
    Quaternion turn;
    Color tint;
    Kind kind = Kind::A;
    AnimationCurve ease;
    Ref<GameObject> target;
    Ref<FuzzProbe> peer;
    Ref<Transform> anchor;
    std::shared_ptr<FuzzMaterial> material;
    std::vector<int> levels;
    std::vector<Ref<GameObject>> points;
    std::vector<std::vector<float>> grid;
    void Awake() override {
        // Touch what the loader promised to have set.
        if (target) (void)target->Name();
        if (peer) (void)peer->label.size();
        (void)ease.Evaluate(0.5f);
    }
    static void RegisterFields(TypeBuilder<FuzzProbe>& t) {
        PARK_FIELD(t, flag);
        PARK_FIELD(t, count).Range(-5, 1000);
        PARK_FIELD(t, speed).Range(0, 100);
        PARK_FIELD(t, label);
        PARK_FIELD(t, size);
        PARK_FIELD(t, offset);
        PARK_FIELD(t, turn);
        PARK_FIELD(t, tint);
        PARK_FIELD(t, kind).Names({"A", "B", "C"});
        PARK_FIELD(t, ease);
        PARK_FIELD(t, target);
        PARK_FIELD(t, peer);
        PARK_FIELD(t, anchor).Required();
        PARK_FIELD(t, material);
        PARK_FIELD(t, levels);
        PARK_FIELD(t, points);
        PARK_FIELD(t, grid);
    }
};
PARK_REGISTER_COMPONENT(FuzzProbe);

class FuzzSpinner : public FuzzProbe {
    PARK_COMPONENT(FuzzSpinner, FuzzProbe)
public:
    float rate = 0;
    static void RegisterFields(TypeBuilder<FuzzSpinner>& t) { PARK_FIELD(t, rate); }
};
PARK_REGISTER_COMPONENT(FuzzSpinner);

MemoryFileSource& Files() {
    static MemoryFileSource files = [] {
        AssetRegistry::Register("material", [](const DataValue& d) {
            auto m = std::make_shared<FuzzMaterial>();
            const DataValue* c = d.Find("r");
            if (c && !c->IsNumber()) return AssetBuildResult::Fail("\"r\" must be a number");
            if (c) m->color.r = static_cast<float>(c->AsNumber());
            return AssetBuildResult::Ok(m);
        });
        MemoryFileSource f;
        f.Add("templates/ride.json", R"({
          "name": "Ride", "assets": {"Paint": {"kind": "material", "r": 0.5}},
          "components": [{"type": "FuzzProbe", "anchor": "./Gate", "target": "./Seats/Seat1", "material": "Paint"}],
          "children": [
            {"name": "Gate", "components": [{"type": "FuzzSpinner", "anchor": ".", "peer": ".:FuzzProbe"}]},
            {"name": "Seats", "children": [{"name": "Seat1"}, {"name": "Seat2"}]}
          ]})");
        f.Add("templates/visitor.json", R"({"name": "Visitor", "components": [{"type": "FuzzProbe",
          "anchor": "./Body", "points": ["./Body"]}], "children": [{"name": "Body"}]})");
        f.Add("templates/nested.json", R"({"instance": "templates/ride.json", "name": "Nested",
          "children": [{"instance": "templates/visitor.json"}]})");
        f.Add("templates/loop.json", R"({"name": "Loop", "children": [{"instance": "templates/loop.json"}]})");
        return f;
    }();
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFileSource& files = Files();
    SceneLoadOptions options;
    options.files = &files;
    options.limits.maxObjects = 5000;  // keeps each run short
    std::string text(reinterpret_cast<const char*>(data), size);

    World world;
    SceneLoadResult first = LoadSceneText(world, text, "scenes/fuzz.json", options);
    // Running one file by hand with SCENE_FUZZ_VERBOSE=1 shows what it found.
    static const bool verbose = std::getenv("SCENE_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "%s", first.Ok() ? "loaded\n" : first.ProblemsText().c_str());
    for (const SceneProblem& p : first.problems) (void)p.ToString();
    if (!first.Ok()) return 0;
    world.Step();
    SceneWriteResult written = SceneWriter::Write(world, first.contents);
    if (!written.problems.empty()) return 0;

    World again;
    SceneLoadResult second = LoadSceneText(again, written.text, "scenes/written.json", options);
    if (!second.Ok()) {
        std::fprintf(stderr, "written scene does not load:\n%s\n%s", second.ProblemsText().c_str(),
                     written.text.c_str());
        std::abort();
    }
    SceneWriteResult rewritten = SceneWriter::Write(again, second.contents);
    if (rewritten.text != written.text) {
        std::fprintf(stderr, "second write differs:\n%s\n----\n%s", written.text.c_str(), rewritten.text.c_str());
        std::abort();
    }
    return 0;
}
