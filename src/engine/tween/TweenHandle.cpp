/*
 * Lets callers query and steer a tween through a handle made of three numbers: a system id, a slot
 * index and a generation. Each handle operation first resolves these to the slot's records, so a
 * handle whose tween has ended reads as inactive and changes nothing. Setters write straight into
 * the records and return a copy of the handle, so calls can be chained. The delay and the relative
 * flag can be set only before the tween starts.
 */
#include "engine/tween/TweenHandle.h"

#include "engine/runtime/Object.h"
#include "tween/TweenSystem.h"

namespace engine {

using namespace tweenflags;

const std::vector<std::string>& LoopTypeNames() {
    static const std::vector<std::string> names{"Restart", "Yoyo", "Incremental"};
    return names;
}

const std::vector<std::string>& RotateModeNames() {
    static const std::vector<std::string> names{"Fast", "FastBeyond360", "WorldAxisAdd", "LocalAxisAdd"};
    return names;
}

namespace {
// A null state stands for both a vanished system and a stale generation. Find fills both pointers
// or neither, so callers test only the state before using the extra record.
TweenSystem::Record Resolve(uint32_t system, uint32_t index, uint32_t generation) {
    TweenSystem* s = TweenSystem::FromId(system);
    if (!s) return {nullptr, nullptr};
    return s->Find(index, generation);
}
}  // namespace

bool TweenHandle::IsActive() const {
    return Resolve(system_, index_, generation_).state != nullptr;
}

// A tween still waiting out its delay counts as playing too, since only the paused bit is tested.
bool TweenHandle::IsPlaying() const {
    auto r = Resolve(system_, index_, generation_);
    return r.state && !(r.state->flags & kPaused);
}

float TweenHandle::TimeScale() const {
    auto r = Resolve(system_, index_, generation_);
    return r.state ? r.state->timeScale : 0.0f;
}

void TweenHandle::Kill() const {
    if (Resolve(system_, index_, generation_).state) TweenSystem::FromId(system_)->Kill(index_);
}

void TweenHandle::Complete() const {
    if (Resolve(system_, index_, generation_).state) TweenSystem::FromId(system_)->CompleteNow(index_);
}

void TweenHandle::Pause() const {
    if (auto r = Resolve(system_, index_, generation_); r.state) r.state->flags |= kPaused;
}

void TweenHandle::Play() const {
    if (auto r = Resolve(system_, index_, generation_); r.state)
        r.state->flags &= static_cast<uint8_t>(~kPaused);
}

TweenHandle TweenHandle::SetEase(Ease ease, float shape, float period) const {
    if (auto r = Resolve(system_, index_, generation_); r.state) {
        // Custom means something only together with a curve, so here it falls back to the default
        // as Unset does.
        r.state->ease = ease == Ease::Unset || ease == Ease::Custom ? kDefaultEase : ease;
        r.extra->shape = shape;
        r.extra->period = period;
        r.state->flags &= static_cast<uint8_t>(~kCurve);
    }
    return *this;
}

TweenHandle TweenHandle::SetEase(const AnimationCurve& curve) const {
    if (auto r = Resolve(system_, index_, generation_); r.state) {
        r.extra->curve.keys.assign(curve.keys.begin(), curve.keys.end());
        r.state->ease = Ease::Custom;
        // The bit also keeps the tween off the inlined path in Advance, which cannot evaluate
        // curves.
        r.state->flags |= kCurve;
    }
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    if (auto r = Resolve(system_, index_, generation_); r.state && !(r.state->flags & kStarted))
        r.state->delayLeft = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

TweenHandle TweenHandle::SetLoops(int loops, LoopType type) const {
    if (auto r = Resolve(system_, index_, generation_); r.state) {
        // A negative count means endless. Zero is stored as given, but stepping treats it as one
        // loop.
        r.state->loops = loops < 0 ? -1 : loops;
        r.state->loopType = type;
    }
    return *this;
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
    if (auto r = Resolve(system_, index_, generation_); r.state && !(r.state->flags & kStarted)) {
        if (relative)
            r.state->flags |= kRelative;
        else
            r.state->flags &= static_cast<uint8_t>(~kRelative);
    }
    return *this;
}

TweenHandle TweenHandle::SetUnscaled(bool unscaled) const {
    if (auto r = Resolve(system_, index_, generation_); r.state) {
        if (unscaled)
            r.state->flags |= kUnscaled;
        else
            r.state->flags &= static_cast<uint8_t>(~kUnscaled);
    }
    return *this;
}

TweenHandle TweenHandle::SetTimeScale(float scale) const {
    if (auto r = Resolve(system_, index_, generation_); r.state) r.state->timeScale = scale;
    return *this;
}

TweenHandle TweenHandle::SetLink(const Object& object) const {
    // The transform, graphic and text kinds cast their target to a concrete type, so an arbitrary
    // object must not replace it.
    if (auto r = Resolve(system_, index_, generation_); r.state && r.state->kind <= TweenKind::Value) {
        r.extra->targetIndex = object.SlotIndex();
        r.extra->targetGeneration = object.SlotGeneration();
        r.state->slowFlags |= kHasTarget;
    }
    return *this;
}

TweenHandle TweenHandle::OnUpdate(TweenCallback callback) const {
    if (auto r = Resolve(system_, index_, generation_); r.state) {
        r.extra->onUpdate = std::move(callback);
        // Without this bit Advance could take its inlined path, which does not run update
        // callbacks.
        r.state->slowFlags |= kHasUpdate;
    }
    return *this;
}

TweenHandle TweenHandle::OnStepComplete(TweenCallback callback) const {
    if (auto r = Resolve(system_, index_, generation_); r.state) {
        r.extra->onStep = std::move(callback);
        r.state->slowFlags |= kHasStep;
    }
    return *this;
}

TweenHandle TweenHandle::OnComplete(TweenCallback callback) const {
    // No slow flag is needed, because the inlined path leaves the finishing frame to Step.
    if (auto r = Resolve(system_, index_, generation_); r.state) r.extra->onComplete = std::move(callback);
    return *this;
}

}  // namespace engine
