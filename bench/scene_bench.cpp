// Load-and-check time of a generated park-sized scene: 40 ride stations made
// from one template (with overrides) plus paths, lamps and props, about 2,000
// objects with references between them.
#include <benchmark/benchmark.h>

#include "bench_figures.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/World.h"
#include "scenefile/AssetRegistry.h"
#include "scenefile/SceneFileSource.h"
#include "scenefile/SceneLoader.h"
#include "scenefile/SceneWriter.h"

namespace {
using namespace engine;

// Measures loading and writing of one generated scene. Park() builds the JSON text and its two
// template files on first use and hands the same static object to both benchmarks, so string
// building stays out of the timed loops. The component and asset classes give the loader fields to
// fill, check and link; their class and field names are the spellings used in the JSON, so the two
// must change together. The load benchmark makes a new world per iteration, while the write
// benchmark loads one world up front and writes it repeatedly.
class BenchMaterial : public Asset {
public:
    // Must equal the kind registered in Park() and the "kind" entries in the JSON.
    static constexpr const char* kAssetKind = "benchmaterial";
    const char* AssetKind() const override { return kAssetKind; }
};

// The ride template fills numbers, an object reference, a list of transform references, a shared
// asset and an object given as a template file. entry and tint keep their defaults, since neither
// the template nor the overrides mention them.
class BenchStation : public Behaviour {
    PARK_COMPONENT(BenchStation, Behaviour)
public:
    int price = 0;
    float fare = 0;
    int seats = 4;
    Vector3 entry;
    Color tint;
    Ref<GameObject> gate;
    std::vector<Ref<Transform>> seatPoints;
    std::shared_ptr<BenchMaterial> material;
    Ref<GameObject> visitor;
    // The ranges have to admit what Park() writes: seats is 8, and the highest price override is
    // 1000 * 39 = 39000.
    static void RegisterFields(TypeBuilder<BenchStation>& t) {
        PARK_FIELD(t, price).Range(0, 1e9);
        PARK_FIELD(t, fare).Range(0, 1e6);
        PARK_FIELD(t, seats).Range(1, 64);
        PARK_FIELD(t, entry);
        PARK_FIELD(t, tint);
        PARK_FIELD(t, gate);
        PARK_FIELD(t, seatPoints);
        PARK_FIELD(t, material);
        PARK_FIELD(t, visitor);
    }
};
PARK_REGISTER_COMPONENT(BenchStation);

// Gate reaches its station from inside the template and the props reach theirs by absolute path;
// the ride's parts leave station unset.
class BenchProp : public Behaviour {
    PARK_COMPONENT(BenchProp, Behaviour)
public:
    float speed = 1;
    Ref<BenchStation> station;
    std::shared_ptr<BenchMaterial> material;
    static void RegisterFields(TypeBuilder<BenchProp>& t) {
        PARK_FIELD(t, speed);
        PARK_FIELD(t, station);
        PARK_FIELD(t, material);
    }
};
PARK_REGISTER_COMPONENT(BenchProp);

struct ParkFiles {
    MemoryFileSource files;
    std::string scene;
};

// The lambda runs once, on the first call, and its result lives until the program ends, so the
// load options may keep a pointer to the files.
const ParkFiles& Park() {
    static ParkFiles park = [] {
        AssetRegistry::Register("benchmaterial", [](const DataValue&) {
            return AssetBuildResult(std::make_shared<BenchMaterial>());
        });
        ParkFiles p;
        // Station template: root, gate, 8 seats, 12 parts = 22 objects.
        std::string ride =
            R"({"name": "Ride", "components": [{"type": "BenchStation", "price": 100, "fare": 5,
            "seats": 8, "gate": "./Gate", "material": "Paint", "visitor": {"template": "templates/visitor.json"},
            "seatPoints": [)";
        // Emits "./Seats/Seat0" to "./Seats/Seat7"; the names must match the children written
        // under Seats below.
        for (int s = 0; s < 8; ++s)
            ride += std::string(s ? ", " : "") + "\"./Seats/Seat" + std::to_string(s) + "\"";
        // Here "." is the template's root, not the object holding the component: Gate has no
        // BenchStation of its own, the root has.
        ride += R"(]}], "assets": {"Paint": {"kind": "benchmaterial"}}, "children": [
            {"name": "Gate", "components": [{"type": "BenchProp", "station": ".:BenchStation"}]},
            {"name": "Seats", "children": [)";
        for (int s = 0; s < 8; ++s)
            ride += std::string(s ? ", " : "") + "{\"name\": \"Seat" + std::to_string(s) +
                    "\", \"transform\": {\"position\": [" + std::to_string(s) + ", 1, 0]}}";
        ride += R"(]}, {"name": "Parts", "children": [)";
        for (int s = 0; s < 11; ++s)
            ride +=
                std::string(s ? ", " : "") + "{\"name\": \"Part" + std::to_string(s) +
                "\", \"transform\": {\"rotation\": [0, " + std::to_string(s * 30) +
                ", 0]}, \"components\": [{\"type\": \"BenchProp\", \"speed\": 2, \"material\": \"Paint\"}]}";
        ride += "]}]}";
        p.files.Add("templates/ride.json", ride);
        p.files.Add(
            "templates/visitor.json",
            R"({"name": "Visitor", "components": [{"type": "BenchProp"}], "children": [{"name": "Body"}]})");

        std::string scene =
            R"({"assets": {"Paint": {"kind": "benchmaterial"}, "Grass": {"kind": "benchmaterial"}},
            "objects": [{"name": "Park", "children": [)";
        const int kRides = 40;
        // Ride r stands at x = 10r with price 1000r, so ride 3 gets x 30 and price 3000. The
        // override keys are paths inside the instance followed by a component type.
        for (int r = 0; r < kRides; ++r) {
            scene += std::string(r ? ", " : "") + "{\"instance\": \"templates/ride.json\", \"name\": \"Ride" +
                     std::to_string(r) + "\", \"transform\": {\"position\": [" + std::to_string(r * 10) +
                     ", 0, 0]}, \"overrides\": {\".:BenchStation\": {\"price\": " + std::to_string(1000 * r) +
                     "}, \"Gate:BenchProp\": {\"speed\": 3}}}";
        }
        // Props that point at stations: lamps, benches, bins.
        scene += R"(, {"name": "Props", "children": [)";
        // The text describes 40 rides of 23 objects (root, Gate, Seats with 8, Parts with 11),
        // these props, and the Park and Props parents: 920 + 1060 + 2 = 1982.
        const int kProps = 1060;
        // Props fill a grid 50 wide and take the stations in turn: prop 1059 lands at x 9, z 21
        // and points at Ride19.
        for (int i = 0; i < kProps; ++i)
            scene += std::string(i ? ", " : "") + "{\"name\": \"Prop" + std::to_string(i) +
                     "\", \"transform\": {\"position\": [" + std::to_string(i % 50) + ", 0, " +
                     std::to_string(i / 50) +
                     "]}, \"components\": [{\"type\": \"BenchProp\", \"material\": \"Grass\", \"station\": "
                     "\"/Park/Ride" +
                     std::to_string(i % kRides) + ":BenchStation\"}]}";
        scene += "]}]}]}";
        p.scene = std::move(scene);
        return p;
    }();
    return park;
}

void BM_SceneLoad_Park(benchmark::State& state) {
    const ParkFiles& park = Park();
    SceneLoadOptions options;
    options.files = &park.files;
    size_t made = 0;
    for (auto _ : state) {
        auto world = std::make_unique<World>();
        SceneLoadResult r = LoadSceneText(*world, park.scene, "scenes/park.json", options);
        if (!r.Ok()) {
            state.SkipWithError(r.ProblemsText().c_str());
            break;
        }
        made = world->ObjectCount();
        benchmark::DoNotOptimize(r);
        // Tearing the world down is the world's cost, not the loader's.
        state.PauseTiming();
        // The count was read above because the world is gone after this. The load result is still
        // destroyed inside the timed part, when the iteration's scope ends.
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(made));
    state.counters["objects"] = static_cast<double>(made);
    // The inverted rate is seconds per million objects, which equals microseconds per object: 2000
    // objects in 10 ms give 0.002 / 0.01 = 0.2, inverted to 5 us.
    state.counters["us_per_object"] =
        benchmark::Counter(static_cast<double>(made) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneLoad_Park)->Unit(benchmark::kMillisecond);

void BM_SceneWrite_Park(benchmark::State& state) {
    const ParkFiles& park = Park();
    SceneLoadOptions options;
    options.files = &park.files;
    World world;
    // Loaded once, outside the timing. The result has to live through the loop, since the writer
    // reads its contents together with the world.
    SceneLoadResult r = LoadSceneText(world, park.scene, "scenes/park.json", options);
    size_t bytes = 0;
    for (auto _ : state) {
        SceneWriteResult w = SceneWriter::Write(world, r.contents);
        bytes = w.text.size();
        benchmark::DoNotOptimize(w);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_SceneWrite_Park)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_FIGURE("scene-load", "load and check of a park-sized scene", "BM_SceneLoad_Park", nullptr, nullptr,
             "ms");
// The last argument names the counter set in BM_SceneLoad_Park; renaming one means renaming the
// other.
BENCH_FIGURE("scene-load", "cost per object", "BM_SceneLoad_Park", nullptr, nullptr, "us", 1.0,
             "us_per_object");
