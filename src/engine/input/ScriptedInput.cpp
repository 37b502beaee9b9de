/*
 * Plays timed or frame-numbered commands back as one simulated touch, key taps and a stick value.
 * At and AtFrame keep two sorted queues, each with an index to its first pending command. Each
 * Poll runs the commands that are due, which only change the held state, then steers a walk under
 * way, and last writes the frame from that state.
 */
#include "input/ScriptedInput.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/World.h"

namespace engine {
namespace {
// Frame start times are sums of float frame lengths; a command written with
// six decimals must still land in the frame it was recorded in.
constexpr double kTimeSlack = 1e-4;

std::string Where(const std::string& file, int line) {
    return (file.empty() ? std::string("<script>") : file) + ":" + std::to_string(line) + ": ";
}
}  // namespace

ScriptedInput::ScriptedInput(const InputScript& script) : fileName_(script.fileName) {
    // Going through At sorts the commands and keeps the script's order for equal times.
    for (const InputCommand& c : script.commands) At(c.time, c);
}

// Each axis is clamped on its own, so (1, 1) stays as it is, with a length of 1.41.
InputCommand ScriptedInput::Stick(float x, float y) {
    InputCommand c;
    c.kind = InputCommandKind::Stick;
    c.value = {Mathf::Clamp(x, -1.0f, 1.0f), Mathf::Clamp(y, -1.0f, 1.0f)};
    return c;
}
InputCommand ScriptedInput::Hold() {
    InputCommand c;
    c.kind = InputCommandKind::Hold;
    return c;
}
InputCommand ScriptedInput::Release() {
    InputCommand c;
    c.kind = InputCommandKind::Release;
    return c;
}
InputCommand ScriptedInput::Click(float fractionX, float fractionY) {
    InputCommand c;
    c.kind = InputCommandKind::Click;
    c.value = {Mathf::Clamp01(fractionX), Mathf::Clamp01(fractionY)};
    return c;
}
InputCommand ScriptedInput::Key(std::string name) {
    InputCommand c;
    c.kind = InputCommandKind::Key;
    c.text = std::move(name);
    return c;
}
InputCommand ScriptedInput::WalkTo(std::string objectPath) {
    InputCommand c;
    c.kind = InputCommandKind::WalkTo;
    c.text = std::move(objectPath);
    return c;
}

// Only the pending part is searched, so a command for a time already past lands at its front and
// acts in the next Poll instead of being lost. upper_bound puts it after commands of equal time:
// adding 2.0 to 1.0, 2.0, 3.0 makes it the third.
void ScriptedInput::At(double seconds, InputCommand command) {
    command.time = seconds;
    command.frame = -1;
    auto it = std::upper_bound(byTime_.begin() + static_cast<std::ptrdiff_t>(nextTime_), byTime_.end(),
                               seconds, [](double t, const InputCommand& c) { return t < c.time; });
    byTime_.insert(it, std::move(command));
}

void ScriptedInput::AtFrame(int64_t frame, InputCommand command) {
    command.frame = frame;
    auto it = std::upper_bound(byFrame_.begin() + static_cast<std::ptrdiff_t>(nextFrame_), byFrame_.end(),
                               frame, [](int64_t f, const InputCommand& c) { return f < c.frame; });
    byFrame_.insert(it, std::move(command));
}

// With several tagged objects the first one listed is steered; null means there is nobody to
// steer.
GameObject* ScriptedInput::FindKeeper(const World& world) const {
    if (keeperSet_) return keeper_.Get();
    std::vector<GameObject*> players = world.FindGameObjectsWithTag("Player");
    return players.empty() ? nullptr : players.front();
}

// Checks the commands still pending against the world as it is now, so the target of a walk must
// already exist to pass. A lacking keeper is reported once, however many walks need it.
std::vector<std::string> ScriptedInput::Validate(const World& world) const {
    std::vector<std::string> errors;
    bool anyWalk = false;
    auto check = [&](const InputCommand& c) {
        if (c.kind != InputCommandKind::WalkTo) return;
        anyWalk = true;
        if (!world.FindByPath(c.text))
            errors.push_back(Where(fileName_, c.line) + "walkto: no object at '" + c.text + "'");
    };
    for (size_t i = nextTime_; i < byTime_.size(); ++i) check(byTime_[i]);
    for (size_t i = nextFrame_; i < byFrame_.size(); ++i) check(byFrame_[i]);
    if (anyWalk && !FindKeeper(world))
        errors.push_back((fileName_.empty() ? std::string("<script>") : fileName_) +
                         ": walkto needs a keeper, and no object is tagged 'Player'");
    return errors;
}

bool ScriptedInput::Finished() const {
    return PendingCount() == 0 && !walking_;
}

// Commands that have acted stay at the front of the queues until Poll drops them, so the sizes
// alone would count too many.
size_t ScriptedInput::PendingCount() const {
    return (byTime_.size() - nextTime_) + (byFrame_.size() - nextFrame_);
}

void ScriptedInput::StartWalk(World& world, const InputCommand& command) {
    GameObject* target = world.FindByPath(command.text);
    GameObject* keeper = FindKeeper(world);
    // A failed lookup only warns: an earlier walk or stick value carries on unchanged.
    if (!target || !keeper) {
        Log::Warning(Where(fileName_, command.line) + "walkto " + command.text +
                     (target ? ": no keeper to steer" : ": no such object"));
        return;
    }
    walkTarget_ = target;
    walkKeeper_ = keeper;
    walking_ = true;
    // Stays set from the first walk or stick command on, so joysticks keep taking the scripted
    // value, even when it is zero, over the touch that Poll makes.
    scriptedStick_ = true;
}

void ScriptedInput::Execute(World& world, const InputCommand& c) {
    switch (c.kind) {
        case InputCommandKind::Stick:
            // A stick command takes over from a walk; otherwise Steer would overwrite its value in
            // the same Poll.
            walking_ = false;
            scriptedStick_ = true;
            stick_ = c.value;
            break;
        case InputCommandKind::Hold:
            hold_ = true;
            break;
        case InputCommandKind::Release:
            // Lifting the finger lets go of the joystick too.
            hold_ = false;
            walking_ = false;
            stick_ = {};
            break;
        case InputCommandKind::Click:
            clickThisFrame_ = true;
            // Fractions become pixels at the screen size of this moment: (0.5, 0.25) on 1080 by
            // 1920 gives (540, 480).
            pointer_ = {c.value.x * static_cast<float>(Screen::Width()),
                        c.value.y * static_cast<float>(Screen::Height())};
            break;
        case InputCommandKind::Key: {
            int k = KeyIndex(c.text);
            // A name that KeyIndex doesn't know is skipped without a message.
            if (k >= 0) keysToRelease_.set(static_cast<size_t>(k));
            break;
        }
        case InputCommandKind::WalkTo:
            StartWalk(world, c);
            break;
    }
}

// Aims afresh each frame from the current positions, so a moving target is followed. If either
// object is gone, the walk ends with the stick at zero.
void ScriptedInput::Steer() {
    GameObject* target = walkTarget_.Get();
    GameObject* keeper = walkKeeper_.Get();
    if (!target || !keeper) {
        walking_ = false;
        stick_ = {};
        return;
    }
    Vector3 d = target->GetTransform().Position() - keeper->GetTransform().Position();
    float dist = std::sqrt(d.x * d.x + d.z * d.z);
    if (dist <= kArriveDistance) {
        walking_ = false;
        stick_ = {};
        return;
    }
    // Full stick from 1 unit away, then in proportion: 0.5 at half a unit, and 0.35 at 0.32. The
    // arrival test above also keeps dist above zero for the division below.
    float magnitude = Mathf::Clamp(dist / kEaseDistance, kMinWalkStick, 1.0f);
    // World X is the stick's horizontal axis, world Z its vertical one.
    stick_ = {d.x / dist * magnitude, d.z / dist * magnitude};
}

void ScriptedInput::Poll(World& world, InputFrame& frame) {
    // Last frame's click and key taps end now.
    clickThisFrame_ = false;
    keysToRelease_.reset();

    const Time& t = world.GetTime();
    // The clock already includes this frame: at 1.02 with a step of 0.02, the frame began at 1.00,
    // and that is what command times are compared with.
    const double frameStart = t.unscaledTime - t.unscaledDeltaTime;
    // Frame commands run before timed ones, so when both set the stick in one frame, the timed one
    // wins. Frame numbers already past are caught up here.
    while (nextFrame_ < byFrame_.size() && byFrame_[nextFrame_].frame <= t.frameCount) {
        // This reference points into the queue, so Execute must not schedule commands: an
        // insertion could move the elements under it.
        const InputCommand& c = byFrame_[nextFrame_++];
        Execute(world, c);
    }
    while (nextTime_ < byTime_.size() && byTime_[nextTime_].time <= frameStart + kTimeSlack) {
        const InputCommand& c = byTime_[nextTime_++];
        Execute(world, c);
    }
    // Commands already carried out are dropped now and then, so a long run
    // (the autoplay player adds commands as it goes) keeps flat memory.
    constexpr size_t kDropAfter = 4096;
    if (nextFrame_ >= kDropAfter) {
        byFrame_.erase(byFrame_.begin(), byFrame_.begin() + static_cast<std::ptrdiff_t>(nextFrame_));
        // The index must go back with the erase, since At, PendingCount and Validate count from
        // it.
        nextFrame_ = 0;
    }
    if (nextTime_ >= kDropAfter) {
        byTime_.erase(byTime_.begin(), byTime_.begin() + static_cast<std::ptrdiff_t>(nextTime_));
        nextTime_ = 0;
    }
    // Runs after the commands, so a walk begun in this frame already steers in it, and before the
    // held test, which reads stick_.
    if (walking_) Steer();

    const bool stickDeflected = stick_.x != 0.0f || stick_.y != 0.0f;
    const bool held = hold_ || clickThisFrame_ || stickDeflected || walking_;
    // frame still has the previous frame's touch count here. Only a new touch goes to the resting
    // point; one already down stays where it is, for example where a click moved it.
    if (held && !clickThisFrame_ && frame.touchCount == 0)
        pointer_ = {kHoldX * static_cast<float>(Screen::Width()),
                    kHoldY * static_cast<float>(Screen::Height())};

    if (held) {
        Touch& touch = frame.touches[0];
        // A touch begins only if the last frame had none. Its delta is then zero, because the old
        // position belongs to an earlier touch.
        const bool began = frame.touchCount == 0;
        touch.fingerId = 0;
        touch.deltaPosition = began ? Vector2{} : pointer_ - touch.position;
        touch.position = pointer_;
        touch.phase = began ? TouchPhase::Began : TouchPhase::Stationary;
        frame.touchCount = 1;
    } else {
        frame.touchCount = 0;
    }
    // Replaces the whole set, so a key tapped in the last frame is up again unless a command
    // pressed it anew.
    frame.keysHeld = keysToRelease_;
    frame.hasScriptedStick = scriptedStick_;
    frame.scriptedStick = stick_;
}

}  // namespace engine
