// Loads arbitrary bytes as a scene file into a fresh world, with a few
// templates held in memory; the same bytes also drive a generator of valid
// scenes with arbitrary values, which must load without a problem. Every
// scene that loads must also run a frame, write out, and load and write
// again to the same text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/World.h"
#include "scenefile/AssetRegistry.h"
#include "scenefile/SceneFileSource.h"
#include "scenefile/SceneLoader.h"
#include "scenefile/SceneWriter.h"

namespace {
using namespace engine;

// Turns each fuzz input into two scene texts and puts both through CheckScene. The first is the
// raw bytes, which may be refused; the second comes from Generator, which uses the bytes as
// choices, writes JSON through Text, and has to load. Files() supplies the shared templates and
// the material kind to both. The field names, ranges and object names in FuzzProbe, the templates
// and Generator describe the same format, so a change to one usually needs the others changed too.
// Failures end in abort, which the fuzzer records as a crash.
class FuzzMaterial : public Asset {
public:
    // Has to equal the kind registered in Files() and used by the templates and the generated
    // assets.
    static constexpr const char* kAssetKind = "material";
    const char* AssetKind() const override { return kAssetKind; }
    Color color;
};

// The order matters: the generator writes a kind as its number or as the letter 'A' plus that
// number, and the name list in RegisterFields follows the same order.
enum class Kind { A, B, C };

// Holds one field of each shape under test: scalars, text, vectors, a curve, an enum, object and
// component references, an asset, and plain and nested lists.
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
    // Follows the references and evaluates the curve, so that a dangling or half-built value fails
    // here rather than going unnoticed. Unset references are allowed and skipped.
    void Awake() override {
        // Touch what the loader promised to have set.
        if (target) (void)target->Name();
        if (peer) (void)peer->label.size();
        (void)ease.Evaluate(0.5f);
    }
    // The generator has to stay inside these limits, count in -5 to 1000 and speed in 0 to 100,
    // and has to write anchor each time, since that field is required.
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

// Adds one field to those of its base. Scenes also set the base fields on it, and references to a
// FuzzProbe are pointed at objects that carry a FuzzSpinner, so lookup by base type is exercised
// too.
class FuzzSpinner : public FuzzProbe {
    PARK_COMPONENT(FuzzSpinner, FuzzProbe)
public:
    float rate = 0;
    static void RegisterFields(TypeBuilder<FuzzSpinner>& t) { PARK_FIELD(t, rate); }
};
PARK_REGISTER_COMPONENT(FuzzSpinner);

// Built on the first call and shared by all later inputs, so the material kind is registered once
// per process. Nothing here changes the files after that.
MemoryFileSource& Files() {
    static MemoryFileSource files = [] {
        AssetRegistry::Register("material", [](const DataValue& d) {
            auto m = std::make_shared<FuzzMaterial>();
            const DataValue* c = d.Find("r");
            // A missing "r" leaves the colour at its default, while one of another type fails the
            // asset with a message.
            if (c && !c->IsNumber()) return AssetBuildResult::Fail("\"r\" must be a number");
            if (c) m->color.r = static_cast<float>(c->AsNumber());
            return AssetBuildResult(m);
        });
        MemoryFileSource f;
        // Generator::Scene lists these object names by hand, and its overrides rely on Gate having
        // a FuzzSpinner and on Seats/Seat2.
        f.Add("templates/ride.json", R"({
          "name": "Ride", "assets": {"Paint": {"kind": "material", "r": 0.5}},
          "components": [{"type": "FuzzProbe", "anchor": "./Gate", "target": "./Seats/Seat1", "material": "Paint"}],
          "children": [
            {"name": "Gate", "components": [{"type": "FuzzSpinner", "anchor": ".", "peer": ".:FuzzProbe"}]},
            {"name": "Seats", "children": [{"name": "Seat1"}, {"name": "Seat2"}]}
          ]})");
        f.Add("templates/visitor.json", R"({"name": "Visitor", "components": [{"type": "FuzzProbe",
          "anchor": "./Body", "points": ["./Body"]}], "children": [{"name": "Body"}]})");
        // An instance that adds another instance as its child. The generator does not use this
        // template, so it is reached from raw bytes.
        f.Add("templates/nested.json", R"({"instance": "templates/ride.json", "name": "Nested",
          "children": [{"instance": "templates/visitor.json"}]})");
        // Instances itself, so a loader that followed it without a limit would not come to an end.
        // Raw bytes can name it; the generator does not.
        f.Add("templates/loop.json",
              R"({"name": "Loop", "children": [{"instance": "templates/loop.json"}]})");
        return f;
    }();
    return files;
}

// ---- generated scenes ---------------------------------------------------------
// Raw bytes rarely make a scene that loads, so the same bytes also drive a
// generator that writes valid scenes with arbitrary values. Those must load
// without a single problem and survive the round trip.

class Text {
public:
    // Raw, Str and Num write values: the next key or element needs a comma.
    Text& Raw(std::string_view s) {
        out_ += s;
        first_ = false;
        return *this;
    }
    Text& Str(std::string_view s) {
        out_ += '"';
        for (char c : s) {
            // Made unsigned before the comparison and the print: where char is signed, byte 0xC3
            // would be negative and print as ffffffc3 instead of 00c3.
            auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (u < 0x20 || u >= 0x7f) {
                char buf[8];
                // Each control or non-ASCII byte becomes its own escape, so any byte string gives
                // valid ASCII JSON. Six characters and the terminator fit the buffer.
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out_ += buf;
            } else {
                out_ += c;
            }
        }
        out_ += '"';
        first_ = false;
        return *this;
    }
    Text& Num(double v) {
        char buf[40];
        // JSON has no infinity or NaN, so those become 0. Seventeen significant digits are enough
        // for a double to read back unchanged.
        std::snprintf(buf, sizeof buf, "%.17g", std::isfinite(v) ? v : 0.0);
        out_ += buf;
        first_ = false;
        return *this;
    }
    Text& Key(std::string_view k) {
        Comma();
        Str(k);
        out_ += ": ";
        // The value after a key must not get a comma, even when it is written by code that calls
        // Comma() first.
        first_ = true;
        return *this;
    }
    void Comma() {
        if (!first_) out_ += ", ";
        first_ = false;
    }
    // One flag serves every depth: opening a container means its first element needs no comma, and
    // closing it makes it a finished value of its parent. Key a, Open, Comma, 1, Comma, 2, Close
    // gives "a": [1, 2], and the next key starts with a comma.
    void Open(char c) {
        out_ += c;
        first_ = true;
    }
    void Close(char c) {
        out_ += c;
        first_ = false;
    }
    const std::string& Get() const { return out_; }

private:
    std::string out_;
    bool first_ = true;
};

// Plan for one object, filled in before any JSON is written. A parent of -1 means top level;
// children holds indices into the same list.
struct GenObject {
    int parent = -1;
    int kind = 0;  // 0 plain, 1 ride instance, 2 visitor instance
    bool probe = false;
    std::string path;
    std::vector<int> children;
};

class Generator {
public:
    explicit Generator(FuzzedDataProvider& in) : in_(in) {}

    // Plans all objects first and writes them second, so that a reference can name an object that
    // appears later in the text. Meant for one call per Generator, since the text and the path
    // lists are not cleared.
    std::string Scene() {
        int n = in_.ConsumeIntegralInRange(1, 8);
        // Sized up front, so the reference taken in the loop stays valid while children are added
        // to other entries.
        objects_.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            GenObject& o = objects_[static_cast<size_t>(i)];
            // A parent has a lower index than its child, so there are no cycles and the parent's
            // path is already known: O1 under O0 becomes /O0/O1.
            o.parent = i == 0 ? -1 : in_.ConsumeIntegralInRange(-1, i - 1);
            o.kind = in_.ConsumeIntegralInRange(0, 2);
            o.probe = o.kind == 1 || in_.ConsumeBool();
            // Both templates have a FuzzProbe on their root, so an instance counts as a probe
            // whatever was drawn.
            if (o.kind == 2) o.probe = true;
            std::string name = "O" + std::to_string(i);
            o.path = (o.parent < 0 ? "" : objects_[static_cast<size_t>(o.parent)].path) + "/" + name;
            if (o.parent >= 0) objects_[static_cast<size_t>(o.parent)].children.push_back(i);
            paths_.push_back(o.path);
            if (o.probe) probes_.push_back(o.path);
            if (o.kind == 1) {
                // These paths repeat the object names in ride.json. An instance called O0 adds
                // /O0/Gate, /O0/Seats and both seats as targets, and its Gate as a probe.
                for (const char* sub : {"/Gate", "/Seats", "/Seats/Seat1", "/Seats/Seat2"})
                    paths_.push_back(o.path + sub);
                probes_.push_back(o.path + "/Gate");
            } else if (o.kind == 2) {
                paths_.push_back(o.path + "/Body");
            }
        }
        t_.Open('{');
        t_.Key("assets")
            .Raw("{\"Red\": {\"kind\": \"material\", \"r\": ")
            .Num(in_.ConsumeFloatingPoint<double>());
        t_.Raw("}}");
        t_.Key("objects");
        t_.Open('[');
        // Starts from the top-level objects; Object() writes the rest through their child lists,
        // so each object appears once.
        for (int i = 0; i < n; ++i)
            if (objects_[static_cast<size_t>(i)].parent < 0) Object(i);
        t_.Close(']');
        t_.Close('}');
        return t_.Get();
    }

private:
    float Float() {
        float f = in_.ConsumeFloatingPoint<float>();
        return std::isfinite(f) ? f : 0.0f;
    }
    void Floats(int n) {
        t_.Open('[');
        for (int i = 0; i < n; ++i) {
            t_.Comma();
            t_.Num(Float());
        }
        t_.Close(']');
    }
    // The list must not be empty, or size() - 1 would wrap around. paths_ has at least one entry
    // because a scene has at least one object; for probes_ the caller checks.
    const std::string& Pick(const std::vector<std::string>& from) {
        return from[in_.ConsumeIntegralInRange<size_t>(0, from.size() - 1)];
    }
    void Transform() {
        t_.Key("transform");
        t_.Open('{');
        if (in_.ConsumeBool()) {
            t_.Key("position");
            Floats(3);
        }
        if (in_.ConsumeBool()) {
            t_.Key("rotation");
            t_.Open('[');
            for (int i = 0; i < 3; ++i) {
                t_.Comma();
                // Whole, half and arbitrary angles, gimbal cases included.
                switch (in_.ConsumeIntegralInRange(0, 2)) {
                    case 0:
                        t_.Num(in_.ConsumeIntegralInRange(-8, 8) * 45);
                        break;
                    case 1:
                        t_.Num(in_.ConsumeIntegralInRange(-720, 720) * 0.5);
                        break;
                    default:
                        t_.Num(in_.ConsumeFloatingPointInRange<double>(-1e4, 1e4));
                        break;
                }
            }
            t_.Close(']');
        }
        if (in_.ConsumeBool()) {
            t_.Key("scale");
            Floats(3);
        }
        t_.Close('}');
    }
    // Writes the fields shared by both component types, each behind its own draw except anchor.
    // The caller has opened the object and closes it afterwards.
    void ProbeFields(bool spinner) {
        if (in_.ConsumeBool()) t_.Key("flag").Raw(in_.ConsumeBool() ? "true" : "false");
        if (in_.ConsumeBool()) t_.Key("count").Num(in_.ConsumeIntegralInRange(-5, 1000));
        if (in_.ConsumeBool()) t_.Key("speed").Num(in_.ConsumeFloatingPointInRange<double>(0, 100));
        if (in_.ConsumeBool()) t_.Key("label").Str(in_.ConsumeRandomLengthString(24));
        if (in_.ConsumeBool()) {
            t_.Key("size");
            Floats(2);
        }
        if (in_.ConsumeBool()) {
            t_.Key("offset");
            Floats(3);
        }
        if (in_.ConsumeBool()) {
            t_.Key("turn");
            t_.Open('[');
            for (int i = 0; i < 3; ++i)
                t_.Comma(), t_.Num(in_.ConsumeFloatingPointInRange<double>(-400, 400));
            t_.Close(']');
        }
        if (in_.ConsumeBool()) {
            t_.Key("tint");
            if (in_.ConsumeBool()) {
                char buf[12];
                std::snprintf(buf, sizeof buf, "#%08x", in_.ConsumeIntegral<uint32_t>());
                t_.Str(buf);
            } else {
                // Colour channels lie in 0 to 1.
                t_.Open('[');
                for (int i = 0; i < 4; ++i) t_.Comma(), t_.Num(in_.ConsumeFloatingPointInRange<double>(0, 1));
                t_.Close(']');
            }
        }
        if (in_.ConsumeBool()) {
            // Both spellings of an enum are tried: k = 2 is written as 2 or as "C".
            int k = in_.ConsumeIntegralInRange(0, 2);
            if (in_.ConsumeBool())
                t_.Key("kind").Num(k);
            else
                t_.Key("kind").Str(std::string(1, static_cast<char>('A' + k)));
        }
        if (in_.ConsumeBool()) {
            t_.Key("ease").Raw("{\"keys\": ");
            t_.Open('[');
            float time = 0;
            int keys = in_.ConsumeIntegralInRange(0, 4);
            for (int i = 0; i < keys; ++i) {
                // Times add up, so keys come out in order, though two may coincide: steps of 2, 0
                // and 3 give times 2, 2 and 5. With no keys the list is empty.
                time += std::fabs(in_.ConsumeFloatingPointInRange<float>(0, 10));
                t_.Comma();
                t_.Open('[');
                t_.Comma(), t_.Num(time);
                for (int j = 0; j < 3; ++j)
                    t_.Comma(), t_.Num(in_.ConsumeFloatingPointInRange<float>(-100, 100));
                t_.Close(']');
            }
            t_.Close(']');
            t_.Raw("}");
        }
        if (in_.ConsumeBool()) {
            t_.Key("target");
            // Covers the three ways to fill an object reference: nothing, a template file, or the
            // path of an object in the scene.
            switch (in_.ConsumeIntegralInRange(0, 2)) {
                case 0:
                    t_.Raw("null");
                    break;
                case 1:
                    t_.Raw("{\"template\": \"templates/visitor.json\"}");
                    break;
                default:
                    t_.Str(Pick(paths_));
                    break;
            }
        }
        // The path may stand alone or name the component type. The type given is the base, even
        // where the object's component is a FuzzSpinner.
        if (in_.ConsumeBool() && !probes_.empty())
            t_.Key("peer").Str(Pick(probes_) + (in_.ConsumeBool() ? ":FuzzProbe" : ""));
        // Written without a draw, because a FuzzProbe without its required anchor would make the
        // scene fail to load.
        t_.Key("anchor").Str(Pick(paths_) + (in_.ConsumeBool() ? ":Transform" : ""));
        if (in_.ConsumeBool()) t_.Key("material").Raw(in_.ConsumeBool() ? "\"Red\"" : "null");
        if (in_.ConsumeBool()) {
            t_.Key("levels");
            t_.Open('[');
            int n = in_.ConsumeIntegralInRange(0, 5);
            // Covers the full 32-bit range. Num prints such values exactly and without an
            // exponent.
            for (int i = 0; i < n; ++i) t_.Comma(), t_.Num(in_.ConsumeIntegral<int32_t>());
            t_.Close(']');
        }
        if (in_.ConsumeBool()) {
            t_.Key("points");
            t_.Open('[');
            int n = in_.ConsumeIntegralInRange(0, 4);
            for (int i = 0; i < n; ++i) {
                t_.Comma();
                if (in_.ConsumeBool())
                    t_.Raw("null");
                else
                    t_.Str(Pick(paths_));
            }
            t_.Close(']');
        }
        if (in_.ConsumeBool()) {
            t_.Key("grid");
            t_.Open('[');
            int rows = in_.ConsumeIntegralInRange(0, 3);
            // Rows are drawn separately, so they can differ in length or be empty, as can the grid
            // itself.
            for (int r = 0; r < rows; ++r) t_.Comma(), Floats(in_.ConsumeIntegralInRange(0, 3));
            t_.Close(']');
        }
        // rate exists on FuzzSpinner alone, so a plain probe must not receive it.
        if (spinner && in_.ConsumeBool()) t_.Key("rate").Num(Float());
        if (in_.ConsumeBool()) t_.Key("enabled").Raw(in_.ConsumeBool() ? "true" : "false");
    }
    // Writes one object and then its children by recursion. The depth is at most 8, because a
    // scene has at most 8 objects and each child has a higher index than its parent.
    void Object(int i) {
        const GenObject& o = objects_[static_cast<size_t>(i)];
        t_.Comma();
        t_.Open('{');
        if (o.kind != 0)
            t_.Key("instance").Str(o.kind == 1 ? "templates/ride.json" : "templates/visitor.json");
        t_.Key("name").Str("O" + std::to_string(i));
        if (in_.ConsumeBool()) t_.Key("active").Raw(in_.ConsumeBool() ? "true" : "false");
        if (in_.ConsumeBool()) t_.Key("tag").Str(in_.ConsumeBool() ? "Ground" : "Ride");
        if (in_.ConsumeBool()) Transform();
        if (o.kind == 1 && in_.ConsumeBool()) {
            t_.Key("overrides");
            t_.Open('{');
            // Addresses the component that ride.json puts on Gate. ProbeFields writes an anchor
            // here too, which replaces the template's own.
            t_.Key("Gate:FuzzSpinner");
            t_.Open('{');
            ProbeFields(true);
            t_.Close('}');
            if (in_.ConsumeBool()) t_.Key("Seats/Seat2").Raw("{\"active\": false}");
            t_.Close('}');
        }
        // Applies to plain objects; an instance already gets its probe from the template.
        if (o.kind == 0 && o.probe) {
            t_.Key("components");
            t_.Open('[');
            t_.Comma();
            t_.Open('{');
            bool spinner = in_.ConsumeBool();
            t_.Key("type").Str(spinner ? "FuzzSpinner" : "FuzzProbe");
            ProbeFields(spinner);
            t_.Close('}');
            t_.Close(']');
        }
        if (!o.children.empty()) {
            t_.Key("children");
            t_.Open('[');
            for (int c : o.children) Object(c);
            t_.Close(']');
        }
        t_.Close('}');
    }

    // Held by reference, so the provider has to outlive the generator. Each draw uses up input, so
    // the same bytes give the same scene.
    FuzzedDataProvider& in_;
    Text t_;
    std::vector<GenObject> objects_;
    std::vector<std::string> paths_;
    std::vector<std::string> probes_;
};

// Loads the text; a scene that loads must run a frame, write out, and load
// and write again to the same text.
void CheckScene(const std::string& text, bool mustLoad) {
    MemoryFileSource& files = Files();
    SceneLoadOptions options;
    options.files = &files;
    options.limits.maxObjects = 5000;  // keeps each run short

    World world;
    SceneLoadResult first = LoadSceneText(world, text, "scenes/fuzz.json", options);
    // Running one file by hand with SCENE_FUZZ_VERBOSE=1 shows what it found.
    static const bool verbose = std::getenv("SCENE_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "%s", first.Ok() ? "loaded\n" : first.ProblemsText().c_str());
    // Formats each problem even when nothing is printed, so the message code is fuzzed as well.
    for (const SceneProblem& p : first.problems) (void)p.ToString();
    // Raw bytes that do not load are an expected outcome and end the check. A generated scene that
    // does not load is a failure, reported with its text.
    if (!first.Ok()) {
        if (!mustLoad) return;
        std::fprintf(stderr, "generated scene does not load:\n%s\n%s\n", first.ProblemsText().c_str(),
                     text.c_str());
        std::abort();
    }
    world.Step();
    // Taken after the frame has run, so the text describes the world as the step left it.
    SceneWriteResult written = SceneWriter::Write(world, first.contents);
    // If the writer reports problems, its text is not held to the round trip.
    if (!written.problems.empty()) return;

    World again;
    SceneLoadResult second = LoadSceneText(again, written.text, "scenes/written.json", options);
    // From here on raw and generated scenes are treated alike: text the writer produced without
    // problems has to load.
    if (!second.Ok()) {
        std::fprintf(stderr, "written scene does not load:\n%s\n%s", second.ProblemsText().c_str(),
                     written.text.c_str());
        std::abort();
    }
    SceneWriteResult rewritten = SceneWriter::Write(again, second.contents);
    // Compares two outputs of the writer, not output and input, because the input may spell the
    // same scene differently.
    if (rewritten.text != written.text) {
        std::fprintf(stderr, "second write differs:\n%s\n----\n%s", written.text.c_str(),
                     rewritten.text.c_str());
        std::abort();
    }
}

}  // namespace

// Uses the same bytes twice, first as the scene text and then as the generator's choices. With no
// bytes the provider returns the lowest value of each range, so an empty input still generates one
// plain object named O0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckScene(std::string(reinterpret_cast<const char*>(data), size), false);
    FuzzedDataProvider in(data, size);
    Generator generator(in);
    CheckScene(generator.Scene(), true);
    return 0;
}
