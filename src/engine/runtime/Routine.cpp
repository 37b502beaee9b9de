/*
 * Runs coroutines on behalf of Behaviours, resuming each one when the wait it last yielded is
 * over. Start runs a body up to its first wait, and Resume then records what it waits for.
 * ResumeDue handles frame, time and condition waits, while ResumeEndOfFrame handles end-of-frame
 * waits. Entries are addressed by index while bodies run, so finished or stopped ones are only
 * marked, and Compact removes them once no body is active. Coroutine frames come from a pool of
 * freed blocks.
 */
#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/runtime/Log.h"
#include "engine/runtime/World.h"

namespace engine {
namespace detail {
namespace {
// Coroutine frames come in a handful of sizes; keep freed frames per 64-byte
// size class and hand them out again.
constexpr size_t kClass = 64;
constexpr size_t kClasses = 64;  // up to 4 KiB pooled
struct FramePool {
    std::vector<void*> free[kClasses];
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
    }
};
FramePool& Pool() {
    static FramePool pool;
    return pool;
}
}  // namespace

void* AllocateRoutineFrame(size_t size) {
    // Rounds up to a size class: 100 bytes gives class 2, a 128-byte block. Class 63, 4032 bytes,
    // is the largest pooled.
    size_t cls = (size + kClass - 1) / kClass;
    if (cls >= kClasses) return ::operator new(size);
    auto& list = Pool().free[cls];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    // Allocates the full class size, not the requested size, so the block fits any later frame of
    // this class.
    return ::operator new(cls* kClass);
}

// The size must be the one given at allocation, since it alone decides between the pool and
// operator delete.
void FreeRoutineFrame(void* p, size_t size) {
    size_t cls = (size + kClass - 1) / kClass;
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    Pool().free[cls].push_back(p);
}
}  // namespace detail

RoutineScheduler::~RoutineScheduler() {
    for (Entry& e : entries_)
        if (e.handle) e.handle.destroy();
}

// Takes over the coroutine frame. A body that finishes without waiting is already retired on
// return, and stopping its handle then does nothing.
RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
    Entry e;
    e.handle = routine.Release();
    e.owner = &owner;
    e.id = nextId_++;
    entries_.push_back(e);
    owner.routineCount_++;
    RoutineHandle h{entries_.back().id};
    // The body runs now, up to its first wait.
    Resume(entries_.size() - 1);
    return h;
}

void RoutineScheduler::Resume(size_t index) {
    Routine::Handle h = entries_[index].handle;
    entries_[index].running = true;
    // A depth above zero holds off Compact, so index still names this entry after the body
    // returns, even if the body started or stopped other routines.
    ++resumeDepth_;
    h.resume();
    --resumeDepth_;
    // entries_ may have grown (and moved) while the body ran.
    Entry& e = entries_[index];
    e.running = false;
    if (e.stopped || h.done()) {
        Retire(index);
        return;
    }
    const Time& t = world_.GetTime();
    auto& p = h.promise();
    e.kind = p.waitKind;
    e.waitFrame = t.frameCount;
    e.seq = nextSeq_++;
    switch (p.waitKind) {
        case WaitKind::Seconds:
            e.due = t.time + p.waitSeconds;
            break;
        case WaitKind::Realtime:
            e.due = t.unscaledTime + p.waitSeconds;
            break;
        default:
            e.due = 0.0;
            break;
    }
}

// Frees the frame and releases the owner's count, but leaves the entry in place so that indexes
// held by callers stay valid. Clearing the owner keeps the count from dropping twice.
void RoutineScheduler::Retire(size_t index) {
    Entry& e = entries_[index];
    if (e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
    if (e.owner) {
        e.owner->routineCount_--;
        e.owner = nullptr;
    }
    e.stopped = true;
    dirty_ = true;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.id != handle.id || e.stopped) continue;
        // A body can stop itself or a routine that is resuming it; destroying a frame that is not
        // suspended is undefined, so Resume retires it later.
        if (e.running) {
            e.stopped = true;  // retired when its body suspends
        } else {
            Retire(i);
        }
        return;
    }
}

void RoutineScheduler::StopAllOwnedBy(Behaviour& owner) {
    // The owner's count ends the scan early once none of its routines are left.
    for (size_t i = 0; i < entries_.size() && owner.routineCount_ > 0; ++i) {
        Entry& e = entries_[i];
        if (e.owner != &owner || e.stopped) continue;
        if (e.running)
            e.stopped = true;
        else
            Retire(i);
    }
}

// Gathers the due routines first, then sorts and resumes them, so bodies that run in this pass
// cannot add to it.
void RoutineScheduler::ResumeDue() {
    const Time& t = world_.GetTime();
    constexpr double kEps = 1e-9;
    due_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        // A wait begun in this frame is never due in it: zero seconds asked for in frame 10 ends
        // in frame 11 at the earliest.
        if (e.stopped || e.running || e.waitFrame >= t.frameCount) continue;
        bool isDue = false;
        double key = 0.0;
        switch (e.kind) {
            case WaitKind::Seconds:
                isDue = t.time + kEps >= e.due;
                key = e.due;
                break;
            case WaitKind::Realtime:
                isDue = t.unscaledTime + kEps >= e.due;
                key = e.due;  // real and scaled keys only meet in order within a kind
                break;
            case WaitKind::Frame:
                isDue = true;
                // Puts frame and condition waits ahead of timed ones, whose keys are normally zero
                // or more.
                key = -1.0;
                break;
            case WaitKind::Until: {
                auto& p = e.handle.promise();
                // A missing test counts as met. Tests run before any body of this pass, so what
                // those bodies change is seen at the next pass.
                isDue = !p.until.test || p.until.test(p.until.context);
                key = -1.0;
                break;
            }
            default:
                break;
        }
        if (isDue) due_.push_back({key, i});
    }
    // Earlier due times go first, and equal ones go in the order their waits began: (1.0, seq 7),
    // (1.0, seq 4), (0.5, seq 9) run as 9, 4, 7.
    std::sort(due_.begin(), due_.end(), [this](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return entries_[a.second].seq < entries_[b.second].seq;
    });
    for (const auto& d : due_) {
        // A body resumed earlier in this loop may have stopped this one.
        if (entries_[d.second].stopped) continue;
        Resume(d.second);
    }
    Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    const int64_t frame = world_.GetTime().frameCount;
    // Fixed before the loop, so routines started by these bodies are left for a later pass.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.stopped || e.running || e.kind != WaitKind::EndOfFrame) continue;
        // A wait for the end of the frame begun during this end-of-frame pass
        // resumes at the next frame's end.
        if (e.waitFrame > frame) continue;
        Resume(i);
        // A routine that waits for the end of the frame again resumes next frame.
        if (!entries_[i].stopped && entries_[i].kind == WaitKind::EndOfFrame)
            entries_[i].waitFrame = frame + 1;
    }
    Compact();
}

void RoutineScheduler::Compact() {
    // Erasing shifts indexes, which a Resume further up the call stack still relies on.
    if (!dirty_ || resumeDepth_ > 0) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.stopped && !e.handle; }),
                   entries_.end());
    dirty_ = false;
}

size_t RoutineScheduler::ActiveCount() const {
    size_t n = 0;
    for (const Entry& e : entries_)
        if (!e.stopped) ++n;
    return n;
}

}  // namespace engine
