/*
 * Groups boxes into runs of one kind while keeping overlapping boxes in the order they were added.
 * Add looks back for the latest overlapping run, then joins the first run of its kind from there
 * on, or appends a new one.
 */
#include "render/DrawBatches.h"

#include <algorithm>
#include <limits>

namespace engine {

void ScreenBox::Grow(const ScreenBox& o) {
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

ScreenBox ScreenBox::Everywhere() {
    constexpr float kFar = std::numeric_limits<float>::max();
    return {-kFar, -kFar, kFar, kFar};
}

void DrawBatches::Clear() {
    runs_.clear();
    members_.clear();
}

void DrawBatches::Reserve(size_t things) {
    runs_.reserve(things);
    members_.reserve(things);
}

uint32_t DrawBatches::Add(uint32_t kind, const ScreenBox& box) {
    // The latest run holding something this one overlaps: it must be drawn
    // in that run (same kind) or after it.
    size_t lowest = 0;
    for (size_t r = runs_.size(); r-- > 0;) {
        const Run& run = runs_[r];
        if (!run.bounds.Meets(box)) continue;
        bool meets = false;
        // Bounds are the union of the members and can cover empty gaps, so only a member hit
        // counts.
        for (uint32_t m = run.firstBox; m != kNone && !meets; m = members_[m].next)
            meets = members_[m].box.Meets(box);
        if (!meets) continue;
        // With runs of kinds 1, 2, 1, a kind 1 box that last meets run 1 gets lowest = 2 and joins
        // run 2.
        lowest = r + (run.kind == kind ? 0 : 1);
        break;
    }
    const auto member = static_cast<uint32_t>(members_.size());
    members_.push_back({box, kNone});
    for (size_t r = lowest; r < runs_.size(); ++r) {
        Run& run = runs_[r];
        if (run.kind != kind) continue;
        run.bounds.Grow(box);
        members_[run.lastBox].next = member;
        run.lastBox = member;
        return static_cast<uint32_t>(r);
    }
    runs_.push_back({kind, box, member, member});
    return static_cast<uint32_t>(runs_.size() - 1);
}

}  // namespace engine
