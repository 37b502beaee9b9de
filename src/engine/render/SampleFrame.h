#pragma once
// A sample park frame drawn from plain props (ground, paths, a carousel, a
// ferris wheel, trees, lamps, cash, visitors and a heads-up display). The
// renderer's benchmark and tests draw it, and it shows at a glance whether
// the backend works on a machine.
#include "render/FrameRenderer.h"

namespace engine {

// Fills `list` (cleared first) with `people` figures and about 250 other
// items; the interface is laid out for a portrait screen `width` pixels wide.
// `phase` (degrees) turns the rides and figures.
void BuildSampleFrame(FrameRenderer& renderer, DrawList& list, int people, int width = 540,
                      float phase = 0.0f);

}  // namespace engine
