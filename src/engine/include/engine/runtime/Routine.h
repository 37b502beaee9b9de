#pragma once
// Timed sequences as C++20 coroutines. A routine is straight-line code that
// waits with co_await; a behaviour starts it and may stop it by handle.
//
//   engine::Routine Blink() {
//       co_await engine::WaitForSeconds{0.5f};   // scaled game time
//       ...
//   }
//   handle = StartRoutine(Blink());
//
// The body runs at once up to its first wait. A wait always ends in a later
// frame (or at this frame's end for EndOfFrame), never inside the call that
// started it. Routines resume after the per-frame updates, in the order they
// became due. Frames come from a pool: starting routines does not allocate in
// steady state.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct NextFrame {};
struct EndOfFrame {};
// Resumes in the first frame (after this one) in which the predicate holds.
// The predicate must be a named local of the routine (it is referred to, not
// copied), which keeps the awaited value trivially copyable:
//   auto done = [&] { return op->IsDone(); };
//   co_await WaitUntil(done);
struct WaitUntil {
    WaitUntil() = default;
    bool (*test)(const void* context) = nullptr;
    const void* context = nullptr;
    template <class F>
    explicit WaitUntil(const F& predicate)
        : test([](const void* c) { return static_cast<bool>((*static_cast<const F*>(c))()); }),
          context(&predicate) {}
};

enum class WaitKind : uint8_t { None, Seconds, Realtime, Frame, EndOfFrame, Until };

namespace detail {
void* AllocateRoutineFrame(size_t size);
void FreeRoutineFrame(void* p, size_t size);
}  // namespace detail

class Routine {
public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        float waitSeconds = 0.0f;
        WaitUntil until;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { throw; }

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitForSeconds w) {
            waitKind = WaitKind::Seconds;
            waitSeconds = w.seconds;
            return {};
        }
        Awaiter await_transform(WaitForSecondsRealtime w) {
            waitKind = WaitKind::Realtime;
            waitSeconds = w.seconds;
            return {};
        }
        Awaiter await_transform(NextFrame) {
            waitKind = WaitKind::Frame;
            return {};
        }
        Awaiter await_transform(EndOfFrame) {
            waitKind = WaitKind::EndOfFrame;
            return {};
        }
        Awaiter await_transform(WaitUntil w) {
            waitKind = WaitKind::Until;
            until = w;
            return {};
        }

        static void* operator new(size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* p, size_t size) { detail::FreeRoutineFrame(p, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

// Identifies a started routine; only good for stopping it. Empty when the
// routine could not start.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
