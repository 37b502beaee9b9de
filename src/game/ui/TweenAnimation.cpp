/*
 * Turns a set of scene fields into a tween on the object and ties its life to the component being
 * enabled and disabled. Awake records the rest pose, SetTween builds the tween, and Pause drops it
 * and brings the object back to that pose. The handle t links them: SetTween fills it, Kill leaves
 * it set, and only Pause clears it, which is what lets OnEnable and Resume build again. Awake has
 * to run before Pause, which writes back the pose stored there.
 */
#include "ui/TweenAnimation.h"

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Transform.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

using engine::Ease;
using engine::LoopType;
using engine::RotateMode;
using engine::Transform;
using engine::Tween;
using engine::TweenHandle;
using engine::Vector3;

PARK_REGISTER_COMPONENT(TweenAnimation);

void TweenAnimation::RegisterFields(engine::TypeBuilder<TweenAnimation>& b) {
    PARK_FIELD(b, AnimationType)
        .Names({"Move", "Rotate", "Scale", "Jump", "Text", "TextFade", "SpriteFade", "SpriteColor",
                "RectTransformMove", "RectTransformRotate", "RectTransformScale", "TextColor", "ImageColor"});
    PARK_FIELD(b, target);
    PARK_FIELD(b, float1);
    PARK_FIELD(b, color1);
    PARK_FIELD(b, duration);
    PARK_FIELD(b, durationMax);
    PARK_FIELD(b, jumpPower);
    PARK_FIELD(b, easeType).Names(engine::EaseNames());
    PARK_FIELD(b, isToFrom);
    PARK_FIELD(b, isLocal);
    PARK_FIELD(b, Loops);
    PARK_FIELD(b, wait);
    PARK_FIELD(b, loopType).Names(engine::LoopTypeNames());
    PARK_FIELD(b, rotateMode).Names(engine::RotateModeNames());
    PARK_FIELD(b, isAdvancedText);
    PARK_FIELD(b, isPauseOnStart);
    PARK_FIELD(b, manualSetScale);
    PARK_METHOD(b, Resume);
    PARK_METHOD(b, Kill);
    PARK_METHOD(b, Restart);
}

void TweenAnimation::Awake() {
    Transform& tr = GetTransform();
    // Pause reads pos and rotation back by the same flag, so isLocal must not change after this
    // point, or a local pose would be applied as a world one. The scale is local in both cases.
    if (isLocal) {
        pos = tr.LocalPosition();
        rotation = tr.LocalEulerAngles();
    } else {
        pos = tr.Position();
        rotation = tr.EulerAngles();
    }
    // Compares by squared distance, 1e-10 meaning within 0.00001 of the marker, so rounding in the
    // loaded value does no harm. A manualSetScale of (2, 2, 2) is far from the marker and becomes
    // the rest scale itself.
    if ((manualSetScale - kCreationScaleMarker).SqrMagnitude() < 1e-10f)
        scale = tr.LocalScale();
    else
        scale = manualSetScale;
    // Drawn once and written over duration, so loops and later rebuilds keep the same length. With
    // duration 2 and durationMax 4 an object may get 3.1 s and hold it, which puts objects with
    // equal settings out of step.
    if (durationMax != -1.0f) duration = engine::Random::Range(duration, durationMax);
    // An object inactive here gets its tween from OnEnable instead. When it is built here,
    // OnEnable finds the handle set and does not build a second one.
    if (GetGameObject().ActiveInHierarchy()) SetTween();
}

void TweenAnimation::OnEnable() {
    if (!t.WasSet()) SetTween();
    // Throws away the tween just built and restores the rest pose, so the object stands still
    // until Resume or Restart. This happens at each enabling, not just the first.
    if (isPauseOnStart) Pause(false);
}

void TweenAnimation::OnDisable() {
    // Clearing the handle here makes the next OnEnable build a new tween, which then starts from
    // the rest pose and not from wherever the object was when disabled.
    Pause(false);
}

void TweenAnimation::OnDestroy() {
    t.Kill();
}

void TweenAnimation::Pause(bool isPause) {
    t.Pause();
    t.Kill();
    // Kill alone would leave WasSet true, and OnEnable and Resume would then build nothing.
    t.Reset();
    Transform& tr = GetTransform();
    if (isPause) {
        if (isLocal) {
            Tween::LocalMove(tr, pos, 2.0f).SetEase(Ease::OutQuint);
            Tween::LocalRotate(tr, rotation, 2.0f, RotateMode::Fast).SetEase(Ease::OutQuint);
        } else {
            Tween::Move(tr, pos, 2.0f).SetEase(Ease::OutQuint);
            Tween::Rotate(tr, rotation, 2.0f, RotateMode::Fast).SetEase(Ease::OutQuint);
        }
    } else if (isLocal) {
        tr.SetLocalPosition(pos);
        tr.SetLocalEulerAngles(rotation);
    } else {
        tr.SetPosition(pos);
        tr.SetEulerAngles(rotation);
    }
    tr.SetLocalScale(scale);
}

void TweenAnimation::Resume() {
    if (!t.WasSet()) SetTween();
}

void TweenAnimation::Kill() {
    t.Kill();
}

void TweenAnimation::Restart() {
    t.Kill();
    GetTransform().SetLocalPosition(Vector3{0, 0, 0});
    if (AnimationType == DoAnimationType::TextFade) {
        engine::TextGraphic* text =
            isAdvancedText ? static_cast<engine::TextGraphic*>(GetComponent<engine::AdvancedText>())
                           : static_cast<engine::TextGraphic*>(GetComponent<engine::Text>());
        // Back to full alpha, so the new fade runs from 1 down to float1 and not from where the
        // last one stopped.
        if (text) text->SetAlpha(1.0f);
    }
    SetTween();
}

// Overwrites t without killing what it held, so a caller must have no live tween: OnEnable and
// Resume test WasSet, and Restart kills first. Returning early leaves t as it was, so with no
// handle set a later Resume tries again.
void TweenAnimation::SetTween() {
    // Only the first animation component of an object decides whether it runs.
    if (TweenAnimation* first = GetComponent<TweenAnimation>(); first && !first->IsEnabled()) return;
    Transform& tr = GetTransform();
    TweenHandle h;
    bool loops = true;
    switch (AnimationType) {
        case DoAnimationType::Move:
            if (isToFrom) {
                toPos = tr.LocalPosition();
                tr.SetLocalPosition(target);
                target = toPos;
            }
            h = isLocal ? Tween::LocalMove(tr, target, duration) : Tween::Move(tr, target, duration);
            if (isLocal)
                h.OnStepComplete([self = engine::Ref<TweenAnimation>(this)] {
                    if (self) self->onStepComplete.Invoke();
                });
            break;
        case DoAnimationType::Rotate:
            h = isLocal ? Tween::LocalRotate(tr, target, duration, rotateMode)
                        : Tween::Rotate(tr, target, duration, rotateMode);
            // Rotate sets its delay here, together with its completion hook, and is left out of
            // the common SetDelay below.
            if (wait > 0.0f)
                h.SetDelay(wait).OnComplete([self = engine::Ref<TweenAnimation>(this)] {
                    if (self) self->RepeatWorldRotation();
                });
            break;
        case DoAnimationType::Scale:
            h = Tween::Scale(tr, target, duration);
            break;
        case DoAnimationType::Jump:
            h = isLocal ? Tween::LocalJump(tr, target, jumpPower, 1, duration)
                        : Tween::Jump(tr, target, jumpPower, 1, duration);
            break;
        case DoAnimationType::Text:
            if (auto* text = GetComponent<engine::Text>()) {
                // The full string has to be copied before the text is blanked, since it is what
                // the tween types out. This kind takes no loop count, so it types once.
                std::string full = text->text;
                text->SetText("");
                h = Tween::Text(*text, full, duration);
            }
            loops = false;
            break;
        case DoAnimationType::TextFade: {
            engine::TextGraphic* text =
                isAdvancedText ? static_cast<engine::TextGraphic*>(GetComponent<engine::AdvancedText>())
                               : static_cast<engine::TextGraphic*>(GetComponent<engine::Text>());
            if (text) h = Tween::Fade(*text, float1, duration);
            break;
        }
        case DoAnimationType::SpriteFade:
            if (auto* sprite = GetComponent<engine::SpriteRenderer>())
                h = Tween::Fade(*sprite, float1, duration);
            break;
        case DoAnimationType::SpriteColor:
            if (auto* sprite = GetComponent<engine::SpriteRenderer>())
                h = Tween::Color(*sprite, color1, duration);
            break;
        case DoAnimationType::RectTransformMove:
            // The three RectTransform kinds are the ones marked unscaled, so they do not follow
            // the game's time scale. They also ignore isLocal: move and rotate are local in any
            // case, and the rotation uses Fast whatever rotateMode says.
            h = Tween::LocalMove(tr, target, duration).SetUnscaled();
            break;
        case DoAnimationType::RectTransformRotate:
            h = Tween::LocalRotate(tr, target, duration, RotateMode::Fast).SetUnscaled();
            break;
        case DoAnimationType::RectTransformScale:
            h = Tween::Scale(tr, target, duration).SetUnscaled();
            break;
        case DoAnimationType::TextColor:
            if (auto* text = GetComponent<engine::Text>()) h = Tween::Color(*text, color1, duration);
            break;
        case DoAnimationType::ImageColor:
            if (auto* image = GetComponent<engine::Image>()) h = Tween::Color(*image, color1, duration);
            break;
    }
    h.SetEase(easeType);
    if (loops) h.SetLoops(Loops, loopType);
    if (AnimationType != DoAnimationType::Rotate) h.SetDelay(wait);
    t = h;
}

// Completion hook of a delayed Rotate: an endless rotation repeats itself in
// world space. An endless tween never completes, so this only matters if a
// scene gives a finite loop count, and then it does nothing.
void TweenAnimation::RepeatWorldRotation() {
    // With Loops at 3, say, the rotation returns here after its third loop and is not started
    // again.
    if (Loops != -1) return;
    Tween::Rotate(GetTransform(), target, duration, rotateMode)
        .SetEase(easeType)
        .SetLoops(Loops, loopType)
        .SetDelay(wait)
        .OnComplete([self = engine::Ref<TweenAnimation>(this)] {
            if (self) self->RepeatWorldRotation();
        });
}
