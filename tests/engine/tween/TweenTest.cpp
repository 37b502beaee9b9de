/*
 * Runs tweens frame by frame in a real World and compares the values they write with figures
 * worked out by hand. The expected numbers count one world.Step() as 1/60 s at time scale 1, so a
 * frame count divided by 60 gives the elapsed seconds. Tween calls are not handed a world, and the
 * tests that start tweens create their World first. Results come back through lambdas that write
 * to locals, or are read from the transform or widget being moved. The easing curves and the
 * typed-text helpers are called directly, with no world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/runtime/World.h"
#include "engine/tween/Tween.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "tween/TweenText.h"

using namespace engine;

namespace {

// Sixty steps make one second at time scale 1, so 36 frames bring a tween of 1 s to 0.6 of its
// length.
void Frames(World& w, int n) {
    for (int i = 0; i < n; ++i) w.Step();
}

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Same orientation (q and -q are the same rotation).
void ExpectSameRotation(Quaternion a, Quaternion b, float eps = 1e-3f) {
    // For unit quaternions the dot product is the cosine of half the angle between them, so an eps
    // of 1e-3 accepts a difference of about 5 degrees.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1.0f, eps);
}

}  // namespace

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Starts at 1, the value of Linear, and stops before Custom, so neither 0 nor Custom is
    // evaluated here.
    for (int i = 1; i < static_cast<int>(Ease::Custom); ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_NEAR(EaseValue(e, 0.0f), 0.0f, 1e-5f) << EaseNames()[static_cast<size_t>(i)];
        EXPECT_NEAR(EaseValue(e, 1.0f), 1.0f, 1e-5f) << EaseNames()[static_cast<size_t>(i)];
    }
}

TEST(Ease, IntegerOrderAndNamesFollowTheSceneFormat) {
    // Pins the numbers themselves: an enumerator inserted in the middle would shift the later ones
    // and fail here, even if every curve still worked.
    EXPECT_EQ(static_cast<int>(Ease::Linear), 1);
    EXPECT_EQ(static_cast<int>(Ease::InQuint), 14);
    EXPECT_EQ(static_cast<int>(Ease::OutQuint), 15);
    EXPECT_EQ(static_cast<int>(Ease::InOutBounce), 31);
    EXPECT_EQ(static_cast<int>(Ease::InOutFlash), 35);
    EXPECT_EQ(EaseNames()[14], "InQuint");
    EXPECT_EQ(EaseNames()[35], "InOutFlash");
    EXPECT_EQ(EaseNames().size(), static_cast<size_t>(kEaseCount));
    // Shapes that the game's numbers depend on.
    EXPECT_NEAR(EaseValue(Ease::InQuart, 0.6f), 0.1296f, 1e-5f);
    // OutQuint is 1 - (1 - t)^5, and 0.5^5 is 0.03125.
    EXPECT_NEAR(EaseValue(Ease::OutQuint, 0.5f), 1.0f - 0.03125f, 1e-5f);
    EXPECT_NEAR(EaseValue(Ease::OutQuad, 0.5f), 0.75f, 1e-5f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);                // overshoots
    // With no third argument the curve runs three legs, 0 to 1, back to 0, then to 1 again, so the
    // turning points lie at one third and two thirds.
    EXPECT_NEAR(EaseValue(Ease::Flash, 1.0f / 3.0f), 1.0f, 1e-4f);  // first flash peak
    EXPECT_NEAR(EaseValue(Ease::Flash, 2.0f / 3.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(EaseValue(Ease::Flash, 1.0f, 2.0f), 0.0f, 1e-5f);  // an even count ends at the start
}

TEST(Tween, FloatFollowsItsEaseAndCompletesOnce) {
    World world;
    float value = -1;
    int completed = 0;
    TweenHandle h =
        Tween::Float(0, 1, 1.0f, [&](float v) { value = v; }).SetEase(Ease::InQuart).OnComplete([&] {
            ++completed;
        });
    // 36 frames are 0.6 s of 1 s, and InQuart gives 0.6^4 = 0.1296.
    Frames(world, 36);
    EXPECT_NEAR(value, 0.1296f, 1e-3f);
    EXPECT_TRUE(h.IsActive());
    // Brings the total to 60 frames, the full second: the end value is written, OnComplete runs
    // and the handle goes dead in the same stretch.
    Frames(world, 24);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.IsActive());
    Frames(world, 10);
    EXPECT_EQ(completed, 1);
    h.Kill();  // dead handle: nothing happens
}

TEST(Tween, DefaultEaseIsOutQuad) {
    World world;
    float value = 0;
    Tween::Float(0, 1, 1.0f, [&](float v) { value = v; });
    // Half the time under OutQuad gives 1 - 0.5^2 = 0.75, where a linear tween would give 0.5.
    Frames(world, 30);
    EXPECT_NEAR(value, 0.75f, 1e-3f);
}

TEST(Tween, KillStopsWithoutCompletionAndIsSafeTwice) {
    World world;
    float value = 0;
    int completed = 0;
    TweenHandle h = Tween::Float(0, 1, 1.0f, [&](float v) { value = v; }).OnComplete([&] { ++completed; });
    Frames(world, 30);
    // Kept for an exact comparison below: a killed tween must neither jump to its end value nor
    // call the setter again.
    float stopped = value;
    h.Kill();
    EXPECT_FALSE(h.IsActive());
    h.Kill();
    Frames(world, 60);
    EXPECT_EQ(value, stopped);
    EXPECT_EQ(completed, 0);
    // The freed slot serves a new tween; the old handle does not reach it.
    TweenHandle next = Tween::Float(0, 1, 1.0f, [](float) {});
    // Would end the new tween too if a handle were matched by its slot alone.
    h.Kill();
    EXPECT_TRUE(next.IsActive());
}

TEST(Tween, CallbacksMayKillAndStartTweens) {
    World world;
    int steps = 0;
    // Both handles are declared ahead so that the callback can capture them by reference. self is
    // assigned before the first Step, so it already holds the running tween when the callback uses
    // it.
    TweenHandle self;
    TweenHandle chained;
    self = Tween::Float(0, 1, 0.1f, [](float) {}).SetLoops(-1).OnStepComplete([&] {
        // The tween loops without end, so Kill is what stops it, at about 0.2 s and from inside
        // its own callback. The chained tween then has about 0.3 s of the 30 frames left for its
        // 0.1 s.
        if (++steps == 2) {
            self.Kill();
            chained = Tween::Float(0, 1, 0.1f, [](float) {});
        }
    });
    Frames(world, 30);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(chained.IsActive());  // ran its 0.1 s and ended
}

TEST(Tween, DelayWaitsAndReadsStartValuesAfterIt) {
    World world;
    auto& go = world.CreateGameObject("box");
    Transform& t = go.GetTransform();
    Tween::LocalMove(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Frames(world, 15);
    EXPECT_EQ(t.LocalPosition().x, 0.0f);
    // The start is read when the delay ends, so half-way is 4 + (10 - 4) / 2 = 7. A start captured
    // at creation would give 5.
    t.SetLocalPosition({4, 0, 0});  // moved during the delay
    Frames(world, 15);              // delay over
    Frames(world, 30);              // half of the tween
    EXPECT_NEAR(t.LocalPosition().x, 7.0f, 1e-3f);
    Frames(world, 30);
    EXPECT_NEAR(t.LocalPosition().x, 10.0f, 1e-4f);
}

TEST(Tween, YoyoCountsEachLegAsOneLoop) {
    World world;
    auto& go = world.CreateGameObject("sign");
    Transform& t = go.GetTransform();
    int steps = 0, completed = 0;
    std::vector<float> atSteps;
    Tween::LocalMoveY(t, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Yoyo)
        .OnStepComplete([&] {
            // The position is read inside the callback, so the exact end of a leg must be applied
            // before OnStepComplete runs, even when the frame goes past it.
            ++steps;
            atSteps.push_back(t.LocalPosition().y);
        })
        .OnComplete([&] { ++completed; });
    Frames(world, 90);  // 1.5 s: on the way back
    EXPECT_NEAR(t.LocalPosition().y, 0.5f, 1e-3f);
    // 190 frames in all are about 3.17 s, past the third leg. With an odd number of legs the yoyo
    // rests at the far end, 1, not at the start.
    Frames(world, 100);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(atSteps, (std::vector<float>{1.0f, 0.0f, 1.0f}));
    EXPECT_NEAR(t.LocalPosition().y, 1.0f, 1e-5f);
}

TEST(Tween, IncrementalLoopsAddTheChangeEachLoop) {
    World world;
    float value = 0;
    Tween::Float(0, 2, 0.5f, [&](float v) { value = v; })
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Incremental);
    // 0.75 s is one and a half loops: the first goes from 0 to 2, the second from 2 to 4, so the
    // value is 3. The third loop ends at 6.
    Frames(world, 45);  // half-way through the second loop
    EXPECT_NEAR(value, 3.0f, 1e-3f);
    Frames(world, 60);
    EXPECT_NEAR(value, 6.0f, 1e-4f);

    // An endless spin about the local Y axis keeps turning the same way.
    auto& go = world.CreateGameObject("chest");
    Transform& t = go.GetTransform();
    Tween::LocalRotate(t, {0, 360, 0}, 0.4f, RotateMode::LocalAxisAdd)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    // 0.5 s at 360 degrees per 0.4 s is 450 degrees, which reads as 90.
    Frames(world, 30);  // 1.25 turns
    EXPECT_NEAR(t.LocalEulerAngles().y, 90.0f, 0.05f);
}

TEST(Tween, RotateModes) {
    World world;
    auto& go = world.CreateGameObject("wheel");
    Transform& t = go.GetTransform();

    // Fast: 270 degrees is reached the short way, through 315.
    Tween::Rotate(t, {0, 270, 0}, 1.0f, RotateMode::Fast).SetEase(Ease::Linear);
    // The short way from 0 to 270 is 90 degrees backwards, so half-way is -45, read as 315.
    Frames(world, 30);
    EXPECT_NEAR(t.EulerAngles().y, 315.0f, 0.05f);
    Frames(world, 30);
    EXPECT_NEAR(t.EulerAngles().y, 270.0f, 0.05f);

    // Beyond 360: 720 is two full turns.
    t.SetRotation(Quaternion::Identity());
    Tween::Rotate(t, {0, 720, 0}, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    // A quarter of 720 is 180. A turn by the short way would not move at all, since 720 degrees is
    // the starting orientation.
    Frames(world, 15);
    EXPECT_NEAR(t.EulerAngles().y, 180.0f, 0.05f);
    Frames(world, 45);
    // Compared as a quaternion because a finished turn may read as 0 or as nearly 360 degrees.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(t.Rotation(), Quaternion::Identity())), 1.0f, 1e-4f);

    // The add modes turn about world or own axes from a tilted start.
    Quaternion tilt = Quaternion::Euler(0, 0, 90);
    auto& a = world.CreateGameObject("a").GetTransform();
    auto& b = world.CreateGameObject("b").GetTransform();
    a.SetRotation(tilt);
    b.SetRotation(tilt);
    Tween::Rotate(a, {0, 90, 0}, 0.5f, RotateMode::WorldAxisAdd);
    Tween::Rotate(b, {0, 90, 0}, 0.5f, RotateMode::LocalAxisAdd);
    // 0.5 s is 30 frames; one more makes sure the end is passed even if the summed steps fall just
    // short of it.
    Frames(world, 31);
    // A turn about a world axis multiplies on the left, one about the object's own axis on the
    // right. The tilt lays the object's own Y axis along the world X axis, so mixing up the two
    // modes would fail.
    ExpectSameRotation(a.Rotation(), Quaternion::Euler(0, 90, 0) * tilt);
    ExpectSameRotation(b.Rotation(), tilt * Quaternion::Euler(0, 90, 0));
}

TEST(Tween, LookAtTurnsToFaceThePointOptionallyAboutOneAxis) {
    World world;
    auto& t = world.CreateGameObject("visitor").GetTransform();
    Tween::LookAt(t, {5, 0, 0}, 0.5f);
    Frames(world, 31);
    ExpectNear(t.Forward(), {1, 0, 0});

    auto& u = world.CreateGameObject("u").GetTransform();
    // Unconstrained, forward would tilt up to about (0, 0.707, 0.707). About Y alone the height
    // difference drops out, leaving (0, 0, 1).
    Tween::LookAt(u, {0, 10, 10}, 0.5f, AxisConstraint::Y);  // above and ahead: stays level
    Frames(world, 31);
    ExpectNear(u.Forward(), {0, 0, 1});
}

TEST(Tween, PathEndsOnLastPointAtEvenSpeedFacingAhead) {
    World world;
    auto& t = world.CreateGameObject("walker").GetTransform();
    const std::vector<Vector3> straight{{2, 0, 0}, {4, 0, 0}, {10, 0, 0}};
    // The path begins at the walker's own position, the origin, so it is 10 long and half the time
    // means x = 5. Equal time for each segment would still leave it between 2 and 4.
    Tween::Path(t, straight, 1.0f, {.subdivisions = 11, .lookAhead = 0.075f}).SetEase(Ease::Linear);
    Frames(world, 30);
    EXPECT_NEAR(t.Position().x, 5.0f, 0.05f);  // half the length, though past the second point
    ExpectNear(t.Forward(), {1, 0, 0});
    Frames(world, 30);
    ExpectNear(t.Position(), {10, 0, 0}, 1e-4f);

    // A curved path passes through its way points and ends on the last.
    auto& c = world.CreateGameObject("curve").GetTransform();
    const std::vector<Vector3> bend{{5, 0, 5}, {10, 2, 0}};
    // Starts far above any real distance so that the first update replaces it.
    float closest = 1e9f;
    Tween::Path(c, bend, 2.0f, {.subdivisions = 11, .lookAhead = 0.075f}).SetEase(Ease::Linear).OnUpdate([&] {
        // Only one point per frame is sampled. At least 14.4 units in 120 frames puts samples 0.12
        // or more apart, so even an exact path can miss the way point by some 0.06; hence the
        // limit of 0.1.
        closest = std::min(closest, Vector3::Distance(c.Position(), {5, 0, 5}));
    });
    Frames(world, 121);
    EXPECT_LT(closest, 0.1f);
    ExpectNear(c.Position(), {10, 2, 0}, 1e-4f);
}

TEST(Tween, JumpArcsAndLands) {
    World world;
    auto& t = world.CreateGameObject("note").GetTransform();
    Tween::Jump(t, {2, 0, 0}, 1.0f, 1, 1.0f).SetEase(Ease::Linear);
    // Half-way through a single jump is the top of the arc: the full height of 1, with half the
    // distance covered.
    Frames(world, 30);
    EXPECT_NEAR(t.Position().y, 1.0f, 1e-3f);
    EXPECT_NEAR(t.Position().x, 1.0f, 1e-3f);
    Frames(world, 30);
    ExpectNear(t.Position(), {2, 0, 0}, 1e-5f);
}

TEST(Tween, UnscaledTweensRunAtTimeScaleZero) {
    World world;
    world.GetTime().timeScale = 0.0f;
    float scaled = 0, unscaled = 0;
    Tween::Float(0, 1, 1.0f, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
    Tween::Float(0, 1, 1.0f, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUnscaled();
    Frames(world, 30);
    // Exact, because at time scale 0 the scaled tween makes no progress from its start value.
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, 0.5f, 1e-3f);
}

// A frame of any finite length ends: endless loops keep their phase and a
// yoyo its direction, and a counted tween completes once.
TEST(Tween, HugeTimeStepsPassWholeLoopsAtOnce) {
    // One frame lasts about 1.7e28 s, 1.7e10 s and 83 s in turn. The first is far more loops than
    // could be walked one by one or counted in an int.
    for (float timeScale : {1e30f, 1e12f, 5000.0f}) {
        World world;
        world.GetTime().timeScale = timeScale;
        float endless = -1, yoyo = -1;
        int steps = 0, completed = 0;
        Tween::Float(0, 1, 1.0f, [&](float v) { endless = v; }).SetEase(Ease::Linear).SetLoops(-1);
        Tween::Float(0, 1, 0.5f, [&](float v) { yoyo = v; })
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Yoyo)
            .OnStepComplete([&] { ++steps; });
        Tween::Float(0, 1, 1.0f, [](float) {}).SetLoops(1000000, LoopType::Restart).OnComplete([&] {
            ++completed;
        });
        Frames(world, 3);
        EXPECT_GE(endless, 0.0f) << timeScale;
        EXPECT_LE(endless, 1.0f) << timeScale;
        EXPECT_GE(yoyo, 0.0f) << timeScale;
        EXPECT_LE(yoyo, 1.0f) << timeScale;
        // Tested only for having run: no exact number of step callbacks is promised here for such
        // jumps.
        EXPECT_GT(steps, 0) << timeScale;
        // A million loops of 1 s need 1e6 s. At 1e12 the first frame already covers that, while at
        // 5000 three frames reach only 250 s, so the tween must still be running.
        EXPECT_EQ(completed, timeScale > 1e6f ? 1 : 0) << timeScale;
    }
    // A step of a few loops still runs each one: a yoyo of 0.25 s legs, 2.6 s on.
    World world;
    world.GetTime().timeScale = 156.0f;  // 2.6 s in one frame
    float v = -1;
    int legs = 0;
    Tween::Float(0, 1, 0.25f, [&](float x) { v = x; })
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo)
        .OnStepComplete([&] { ++legs; });
    Frames(world, 1);
    // 2.6 s / 0.25 s is 10.4 legs: ten finished and 0.4 of the eleventh. Ten is even, so the
    // eleventh runs outward and the value is 0.4, not 0.6.
    EXPECT_EQ(legs, 10);
    EXPECT_NEAR(v, 0.4f, 1e-3f);  // 0.1 s into an outward leg
}

TEST(Tween, OwnTimeScaleAndPauseChangeWhileRunning) {
    World world;
    float value = 0;
    TweenHandle h = Tween::Float(0, 1, 1.0f, [&](float v) { value = v; }).SetEase(Ease::Linear);
    Frames(world, 15);
    h.SetTimeScale(2.0f);
    // 0.25 s at normal speed and 0.25 s at double speed add up to 0.75 of the tween.
    Frames(world, 15);
    EXPECT_NEAR(value, 0.75f, 1e-3f);
    h.Pause();
    Frames(world, 30);
    EXPECT_NEAR(value, 0.75f, 1e-3f);
    EXPECT_FALSE(h.IsPlaying());
    h.Play();
    // The last 0.25 takes 7.5 frames at double speed, so 8 are enough only if the time scale
    // survives the pause.
    Frames(world, 8);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(value, 1.0f);
}

TEST(Tween, BoundTweenDiesQuietlyWithItsObject) {
    World world;
    auto& go = world.CreateGameObject("banknote");
    int completed = 0, updates = 0;
    TweenHandle h = Tween::Scale(go.GetTransform(), 2.0f, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] {
        ++completed;
    });
    float linked = 0;
    // A Float tween has no target object, so SetLink ties it to one; the Scale tween above is
    // bound through its transform.
    TweenHandle link = Tween::Float(0, 1, 1.0f, [&](float v) { linked = v; }).SetLink(go);
    Frames(world, 10);
    world.Destroy(go);
    // Lets the destruction take effect before the counters are noted, so the long run below shows
    // that nothing is written afterwards.
    Frames(world, 2);
    int seen = updates;
    float linkedSeen = linked;
    Frames(world, 60);
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(link.IsActive());
    EXPECT_EQ(updates, seen);
    EXPECT_EQ(linked, linkedSeen);
    EXPECT_EQ(completed, 0);
}

TEST(Tween, WidgetsColourAlphaFillAndTypedText) {
    World world;
    auto& go = world.CreateGameObject("panel");
    auto& img = go.AddComponent<Image>();
    auto& txt = world.CreateGameObject("label").AddComponent<Text>();
    img.color = Color{1, 1, 1, 1};
    img.fillAmount = 1.0f;
    Tween::Color(img, Color{0, 0.5f, 1, 1}, 1.0f).SetEase(Ease::Linear);
    Tween::Fill(img, 0.0f, 0.5f).SetEase(Ease::Linear);
    Tween::Fade(txt, 0.0f, 1.0f).SetEase(Ease::Linear);
    Tween::Text(txt, "<b>Hi</b> there", 1.0f).SetEase(Ease::Linear);
    Frames(world, 15);
    // The fill tween lasts only 0.5 s, so it is half-way at 15 frames and done at 30, when the
    // colour and text tweens reach their middle.
    EXPECT_NEAR(img.fillAmount, 0.5f, 1e-3f);
    Frames(world, 15);
    EXPECT_NEAR(img.color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(img.color.g, 0.75f, 1e-3f);
    EXPECT_NEAR(txt.color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(img.fillAmount, 0.0f, 1e-5f);
    EXPECT_EQ(txt.text, "<b>Hi</b> t");  // 4 of 8 visible characters, tags whole
    Frames(world, 30);
    EXPECT_EQ(txt.text, "<b>Hi</b> there");
}

TEST(TweenText, PrefixKeepsTagsWholeAndCountsCodePoints) {
    std::string out;
    const std::string text = "<color=#FF0000>Sal\xC3\xA9</color>!";
    // The bytes C3 A9 are one code point in UTF-8, so the visible text counts 5 although it takes
    // 6 bytes; the tags count nothing.
    EXPECT_EQ(TypedTextLength(text), 5u);
    TypedTextPrefix(text, 0, out);
    // Even with no visible characters both tags are written, so the markup is balanced at any
    // length.
    EXPECT_EQ(out, "<color=#FF0000></color>");
    TypedTextPrefix(text, 4, out);
    EXPECT_EQ(out, "<color=#FF0000>Sal\xC3\xA9</color>");
    // out still holds the previous result, so the call must replace its contents, not append to
    // them.
    TypedTextPrefix("a < b", 3, out);  // a lone '<' is a character
    EXPECT_EQ(out, "a <");
}

TEST(Tween, ShakeStaysWithinStrengthAndReturnsToRest) {
    World world;
    auto& t = world.CreateGameObject("icon").GetTransform();
    float maxOffset = 0;
    int steps = 0;
    Tween::ShakeScale(t, 0.15f, 0.15f, 2, 90.0f, true)
        .SetLoops(5, LoopType::Yoyo)
        .OnUpdate([&] {
            // Measured from a rest scale of one, the scale a new object is expected to have.
            Vector3 d = t.LocalScale() - Vector3::One();
            maxOffset = std::max({maxOffset, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        })
        .OnStepComplete([&] { ++steps; });
    // Five loops of 0.15 s take 45 frames, so the shake is over well before the last one.
    Frames(world, 60);
    EXPECT_EQ(steps, 5);
    // Without a lower bound, a shake that never moved would pass the other checks.
    EXPECT_GT(maxOffset, 0.01f);
    // An offset of 0.15 on all three axes has the length 0.15 * sqrt(3), about 0.26, and no single
    // axis can exceed that.
    EXPECT_LE(maxOffset, 0.15f * 1.7321f + 1e-4f);
    ExpectNear(t.LocalScale(), Vector3::One(), 1e-5f);
}

TEST(Tween, CurveEaseAndRelativeMode) {
    World world;
    auto& t = world.CreateGameObject("part").GetTransform();
    t.SetLocalPosition({1, 1, 1});
    AnimationCurve stepUp;
    // Rises from 0 to 1 by half-time and then holds 1 until the end.
    stepUp.keys = {{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}};
    // Relative adds the given vector to the start: (1, 1, 1) + (0, 2, 0) = (1, 3, 1). Taken as
    // absolute, y would stop at 2.
    Tween::LocalMove(t, {0, 2, 0}, 1.0f).SetRelative().SetEase(stepUp);
    Frames(world, 30);
    EXPECT_NEAR(t.LocalPosition().y, 3.0f, 1e-3f);  // the curve is already at 1 half-way
    Frames(world, 30);
    ExpectNear(t.LocalPosition(), {1, 3, 1}, 1e-5f);
}

TEST(Tween, GenericValueThroughGetterAndSetter) {
    World world;
    Vector3 v{1, 2, 3};
    // The getter supplies the start (1, 2, 3), and half-way to (3, 2, 1) all three components meet
    // at 2.
    Tween::To<Vector3>([&] { return v; }, [&](Vector3 x) { v = x; }, Vector3{3, 2, 1}, 1.0f)
        .SetEase(Ease::Linear);
    Frames(world, 30);
    ExpectNear(v, {2, 2, 2});
    Color c{0, 0, 0, 0};
    Tween::To<Color>([&] { return c; }, [&](Color x) { c = x; }, Color{1, 1, 1, 1}, 0.5f)
        .SetEase(Ease::Linear)
        .Complete();
    // No frame runs after Complete(), so that call itself must write the exact end value.
    EXPECT_EQ(c, (Color{1, 1, 1, 1}));
}
