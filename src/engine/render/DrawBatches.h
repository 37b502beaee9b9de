#pragma once
// Groups things drawn in a set order, each of one kind (a geometry, a
// shader), into as few runs of one kind as the picture allows. Blending makes
// the order of what overlaps on screen part of the picture; the order of what
// does not overlap is free. So a thing may move ahead of a thing of another
// kind only where their screen rectangles do not meet, and the runs drawn in
// order give the same frame as drawing one thing at a time.
//
// Use: Clear(), then Add(kind, rect) for each thing in drawing order; each
// returns its run. Runs are numbered in drawing order; RunKind says each
// run's kind. Steady frames allocate nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A rectangle on screen in any fixed units (clip space, pixels).
struct ScreenBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Meets(const ScreenBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    void Grow(const ScreenBox& o);
    // What holds the whole screen and more (a thing that reaches behind the
    // camera, whose projection is unbounded).
    static ScreenBox Everywhere();
};

class DrawBatches {
public:
    void Clear();
    // Room for this many things a frame without growing.
    void Reserve(size_t things);
    // Adds the next thing in drawing order; returns the run it is drawn in.
    uint32_t Add(uint32_t kind, const ScreenBox& box);
    size_t RunCount() const { return runs_.size(); }
    uint32_t RunKind(uint32_t run) const { return runs_[run].kind; }

private:
    struct Run {
        uint32_t kind;
        ScreenBox bounds;   // of every member
        uint32_t firstBox;  // members' boxes: a chain through boxes_
        uint32_t lastBox;
    };
    struct Member {
        ScreenBox box;
        uint32_t next;  // the run's next member, or kNone
    };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    std::vector<Run> runs_;
    std::vector<Member> members_;
};

}  // namespace engine
