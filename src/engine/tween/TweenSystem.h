#pragma once
// The tween engine's store and clock. One TweenSystem per world advances
// every running tween once per frame in the tween phase (see World.h), the
// scaled ones by deltaTime and the unscaled ones by unscaledDeltaTime.
//
// Storage is pooled: tweens live in fixed blocks of slots that are never
// moved or freed while the world lives, a finished slot goes back to a free
// list, and callbacks sit in inline buffers. Once the pool has grown to the
// game's peak, starting, running and ending tweens allocates nothing.
// Tweens advance in the order they were started; a tween started by a tween
// callback first advances in the next frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/AnimationCurve.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/World.h"
#include "engine/tween/Ease.h"
#include "engine/tween/SmallFunction.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

// What a tween drives. Kinds after Value act on a bound object.
enum class TweenKind : uint8_t {
    Float,          // a float handed to a callback
    Value,          // up to four floats through a getter and a setter
    Position,       // world position (axis mask)
    LocalPosition,  // local position (axis mask)
    Rotation,       // world rotation (rotate mode)
    LocalRotation,  // local rotation (rotate mode)
    LocalScale,     // local scale (axis mask)
    Jump,           // world position along jump arcs
    LocalJump,      // local position along jump arcs
    Path,           // world position along a Catmull-Rom path
    LookAt,         // world rotation turning to face a point
    Color,          // a widget's colour
    Alpha,          // a widget's alpha
    Fill,           // an image's fill amount
    Text,           // a text widget's text, typed in
    ShakeScale,     // local scale shaken about its start value
    ShakeLocalPosition,
};

// Bits of TweenState::flags.
namespace tweenflags {
inline constexpr uint8_t kAlive = 1;
inline constexpr uint8_t kPaused = 2;
inline constexpr uint8_t kStarted = 4;
inline constexpr uint8_t kUnscaled = 8;
inline constexpr uint8_t kRelative = 16;
inline constexpr uint8_t kCurve = 64;
// Bits of TweenState::slowFlags.
inline constexpr uint8_t kHasTarget = 1;
inline constexpr uint8_t kHasUpdate = 2;
inline constexpr uint8_t kHasStep = 4;
inline constexpr uint8_t kHasColdFloat = 8;
}  // namespace tweenflags

// Hot part of a tween: what every frame touches, one cache line. The value
// callback of a float tween sits here when its captures fit in 16 bytes
// (HotFloatCallback, engine/tween/Tween.h).

struct alignas(64) TweenState {
    float position = 0;  // seconds into the current loop
    float duration = 0;
    float delayLeft = 0;
    float timeScale = 1;
    int32_t loops = 1;  // -1 endless
    int32_t completedLoops = 0;
    TweenKind kind = TweenKind::Float;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    uint8_t flags = 0;
    uint8_t slowFlags = 0;     // tweenflags::kHas...: anything that needs the general path
    float from0 = 0, to0 = 0;  // float tweens
    HotFloatCallback onFloat;
};
static_assert(sizeof(TweenState) == 64, "one cache line per running tween");

// Cold part: callbacks and the data of the rarer kinds.
struct TweenExtra {
    uint32_t generation = 1;
    uint32_t targetIndex = 0, targetGeneration = 0;  // bound object, if any
    float shape = kEaseDefaultParameter;
    float period = 0;
    RotateMode rotateMode = RotateMode::Fast;
    uint8_t axisMask = 7;  // bit 0 x, 1 y, 2 z
    uint8_t components = 1;
    float from[4] = {0, 0, 0, 0};
    float to[4] = {0, 0, 0, 0};
    SmallFunction<void(float)> onFloat;
    SmallFunction<void(float*)> getter;
    SmallFunction<void(const float*)> setter;
    TweenCallback onUpdate, onStep, onComplete;
    AnimationCurve curve;
    std::vector<Vector3> points;  // path way points (start point first once running)
    std::vector<float> lengths;   // path: cumulative length at each sample
    std::string text;             // typed text: the full text
    std::string scratch;          // typed text: what is shown
    Vector3 vector{};             // rotation target Euler angles, look-at point, jump end, shake strength
    Vector3 up{0, 1, 0};
    float value0 = 0;        // jump power, path look-ahead, shake randomness (degrees)
    float value1 = 0;        // path total length, shake vibrato
    int32_t count = 0;       // jumps, path subdivisions, visible characters, shake points
    int32_t lastShown = -1;  // typed text: characters shown
    uint64_t seed = 0;
    uint8_t option = 0;  // look-at axis constraint, shake fade-out
};

class TweenSystem final : public WorldSystem {
public:
    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // The system of a world, created on first use.
    static TweenSystem& Of(World& world) { return world.GetOrAddSystem<TweenSystem>(); }
    // The system of the current world (programming fault if there is none).
    static TweenSystem& Current();
    static TweenSystem* FromId(uint32_t id);

    void OnTweens(World& world) override;
    // Advances every running tween by one frame of the given clocks (seconds).
    void Advance(float deltaTime, float unscaledDeltaTime);

    size_t ActiveCount() const;
    size_t Capacity() const { return blocks_.size() * kBlockSize; }
    // Pre-grows the pool so the first frames do not allocate either.
    void Reserve(size_t tweens);

    // ---- used by Tween and TweenHandle ------------------------------------
    struct Record {
        TweenState* state;
        TweenExtra* extra;
    };
    // A new tween of `kind`, bound to `target` if given.
    TweenHandle Create(TweenKind kind, float duration, const Object* target, Record& out);
    // The live tween a handle names, or {nullptr, nullptr}.
    Record Find(uint32_t index, uint32_t generation);
    void Kill(uint32_t index);
    void CompleteNow(uint32_t index);

private:
    static constexpr size_t kBlockSize = 1024;
    struct Block {
        TweenState state[kBlockSize];
        TweenExtra extra[kBlockSize];
    };
    TweenState& State(uint32_t i) { return blocks_[i / kBlockSize]->state[i % kBlockSize]; }
    TweenExtra& Extra(uint32_t i) { return blocks_[i / kBlockSize]->extra[i % kBlockSize]; }
    void Grow();
    void Step(uint32_t index, TweenState& s, float deltaTime, float unscaledDeltaTime);
    // Passes the whole loops of a step that spans a great many at once.
    void SkipLoops(TweenState& s, int maxLoops);
    void Release(uint32_t index);
    void Finish(uint32_t index, TweenState& s, TweenExtra& e, Object* target, bool backward);

    uint32_t id_ = 0;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_;  // start order; may hold killed tweens until the next pass
};

}  // namespace engine
