#pragma once
// A configured looping animation for any scene object, set up in the scene:
// move, rotate, scale, jump, type out a text, fade or tint. Decorations carry
// it, and the ride motion controller resumes it at ride start and eases it
// back to rest (Pause(true)) at ride stop. It remembers the object's rest
// pose at creation and builds one tween from its settings.
#include <utility>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/tween/Tween.h"

enum class DoAnimationType {
    Move = 0,
    Rotate = 1,
    Scale = 2,
    Jump = 3,
    Text = 4,
    TextFade = 5,
    SpriteFade = 6,
    SpriteColor = 7,
    RectTransformMove = 8,
    RectTransformRotate = 9,
    RectTransformScale = 10,
    TextColor = 11,
    ImageColor = 12,
};

class TweenAnimation : public engine::Behaviour {
    PARK_COMPONENT(TweenAnimation, engine::Behaviour)

public:
    // Subscribers called at each completed loop of a local Move.
    class StepEvent {
    public:
        // Returns an id for RemoveListener.
        int AddListener(engine::TweenCallback callback) {
            listeners_.emplace_back(++lastId_, std::move(callback));
            return lastId_;
        }
        void RemoveListener(int id) {
            for (size_t i = 0; i < listeners_.size(); ++i)
                if (listeners_[i].first == id) {
                    listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
                    return;
                }
        }
        void Invoke() const {
            for (const auto& l : listeners_)
                if (l.second) l.second();
        }
        size_t Count() const { return listeners_.size(); }

    private:
        std::vector<std::pair<int, engine::TweenCallback>> listeners_;
        int lastId_ = 0;
    };

    // The rest-scale marker: the scale the object has at creation is used.
    static constexpr engine::Vector3 kCreationScaleMarker{-1, -1, -11};

    StepEvent onStepComplete;
    DoAnimationType AnimationType = DoAnimationType::Move;
    engine::Vector3 target{};  // end position, Euler angles (degrees), scale or jump end
    float float1 = 0;          // end alpha of the fade kinds
    engine::Color color1 = engine::Color::White();
    float duration = 2;      // seconds per loop
    float durationMax = -1;  // when not -1: duration is drawn from [duration, durationMax] at creation
    float jumpPower = 2;     // jump height, world units
    engine::Ease easeType = engine::Ease::Linear;
    bool isToFrom = false;
    bool isLocal = false;
    int Loops = -1;
    float wait = 0;  // seconds before the tween starts
    engine::LoopType loopType = engine::LoopType::Yoyo;
    engine::RotateMode rotateMode = engine::RotateMode::LocalAxisAdd;
    bool isAdvancedText = false;
    bool isPauseOnStart = false;
    engine::Vector3 manualSetScale = kCreationScaleMarker;
    engine::Vector3 toPos{};
    engine::TweenHandle t;
    engine::Vector3 pos{};
    engine::Vector3 rotation{};
    engine::Vector3 scale{1, 1, 1};

    static void RegisterFields(engine::TypeBuilder<TweenAnimation>& b);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Stops the tween; true eases the object back to its rest pose over 2 s,
    // false snaps it back. The scale snaps back either way.
    void Pause(bool isPause);
    // Builds and starts the tween if there is none.
    void Resume();
    // Kills the tween without completing it; Resume builds no new one until
    // a Pause or Restart.
    void Kill();
    // Kills the tween, puts the object at local (0, 0, 0) and builds anew.
    void Restart();

private:
    void SetTween();
    void RepeatWorldRotation();
};
