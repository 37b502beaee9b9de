#pragma once
// Times NavMesh::Build of one bake input, and reports the mesh's polygons
// and the input's obstacles.
#include <benchmark/benchmark.h>

#include "nav/NavGeometry.h"
#include "nav/NavMesh.h"

namespace bench {

inline void MeasureNavBuild(benchmark::State& state, const engine::NavGeometry& geometry) {
    int polys = 0;
    for (auto _ : state) {
        auto result = engine::NavMesh::Build(geometry);
        if (!result.Ok()) {
            state.SkipWithError(result.Error().c_str());
            return;
        }
        polys = (*result)->PolygonCount();
        benchmark::DoNotOptimize(result->get());
    }
    state.counters["polygons"] = polys;
    state.counters["obstacles"] = static_cast<double>(geometry.obstacles.size());
}

}  // namespace bench
