#pragma once
// What the renderer before draws were grouped by geometry and world poses
// were kept cost on the CPU, recorded once before its frozen copy left the
// benchmarks. The render benchmark prints its own figures against these.
//
// Measured 2027-01-04 at commit 329eae45d650, on a 15-core AMD EPYC virtual
// machine (Linux 7.3, Mesa llvmpipe with four threads, the release preset),
// by
//   build/release/bench/park_bench
//       --benchmark_filter='BM_Render_RealPark_(540x960|1080x1920)'
//       --benchmark_min_time=0.2
// pinned to four cores, in alternating rounds with the renderer of the day:
// the long run at 540x960 (every ride bought and managed, the second area
// open, five simulated minutes of play), 40 rounds of ten scene reads and
// draw preparations each, median of the rounds.
namespace bench::recorded {

// Scene read into the draw list and the frame's draws prepared, CPU per
// frame, ms. (The renderer of that day: 0.1896 ms, ratio 0.330, quartiles
// 0.326..0.335 over 40 rounds.)
inline constexpr double kRendererBeforeCpuMs = 0.5768;
// Draw calls per frame the renderer before made for the same frames.
inline constexpr double kRendererBeforeDrawCalls = 159.7;

}  // namespace bench::recorded
