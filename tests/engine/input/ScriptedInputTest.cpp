/*
 * Covers input scripts from text to effect and back. ParseInputScript turns lines into commands
 * sorted by time, ScriptedInput plays them as an input source, and InputRecorder writes live input
 * as such a script. The tests check the parser's results and messages, the exact frame in which
 * commands act, walking to a named object, and that a recording replays to the same input. Timing
 * rests on frames of 1/60 s, and input is sampled after each Step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/World.h"
#include "input/EventInputSource.h"
#include "input/InputRecorder.h"
#include "input/InputScript.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "support/ReadOnlyFolder.h"

using namespace engine;

namespace {
// Splits at newlines and keeps empty pieces. Text ending in a newline gives a last empty string,
// and empty text gives one empty string, so the counts below also show that messages have no
// trailing newline.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
}  // namespace

TEST(InputScript, AcceptsEveryCommandWithCommentsAndBlankLines) {
    const char* text =
        "# a short session\n"
        "\n"
        "at 0 stick 0.5 -1\n"
        "at 0.25 hold   # finger down\n"
        "at 1.5 release\n"
        "at 2 click 0.5 0.1\n"
        "at 2.5 key left alt\n"
        "at 3 walkto /Park/Ferris/Zone\n"
        "at 1 key escape\n";  // out of order: sorted by time
    InputScriptResult r = ParseInputScript(text, "s.txt");
    ASSERT_TRUE(r) << r.Error();
    const auto& c = r->commands;
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].kind, InputCommandKind::Stick);
    EXPECT_EQ(c[0].value, (Vector2{0.5f, -1.0f}));
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, InputCommandKind::Hold);
    // Written last but timed at 1, so it sorts between the hold at 0.25 and the release at 1.5.
    EXPECT_EQ(c[2].kind, InputCommandKind::Key);
    EXPECT_EQ(c[2].text, "escape");
    EXPECT_EQ(c[3].kind, InputCommandKind::Release);
    EXPECT_EQ(c[4].kind, InputCommandKind::Click);
    EXPECT_EQ(c[5].text, "left alt");
    EXPECT_EQ(c[6].kind, InputCommandKind::WalkTo);
    EXPECT_EQ(c[6].text, "/Park/Ferris/Zone");
    EXPECT_DOUBLE_EQ(c[6].time, 3.0);
}

TEST(InputScript, RefusesBadLinesWithTheirLineNumbers) {
    const char* text =
        "at 0 hold\n"
        "jump 1\n"              // 2: no 'at'
        "at x hold\n"           // 3: bad time
        "at -1 hold\n"          // 4: negative time
        "at 1 fly\n"            // 5: unknown command
        "at 1 stick 0.5\n"      // 6: missing number
        "at 1 stick 2 0\n"      // 7: out of range
        "at 1 stick a b\n"      // 8: not numbers
        "at 1 click 0.5 1.5\n"  // 9: outside the screen
        "at 1 key nokey\n"      // 10: unknown key
        "at 1 walkto Park\n"    // 11: not a path
        "at 1 hold now\n"       // 12: extra argument
        "at 1\n"                // 13: no command
        "at 2 release\n";
    InputScriptResult r = ParseInputScript(text, "bad.txt");
    ASSERT_FALSE(r);
    // Every problem shows in one pass, one a line.
    const std::vector<std::string> errors = Lines(r.Error());
    ASSERT_EQ(errors.size(), 12u);
    for (size_t i = 0; i < errors.size(); ++i) {
        std::string prefix = "bad.txt:" + std::to_string(i + 2) + ": ";
        EXPECT_EQ(errors[i].rfind(prefix, 0), 0u) << errors[i];
    }
    EXPECT_NE(errors[3].find("unknown command 'fly'"), std::string::npos) << errors[3];
    EXPECT_NE(errors[8].find("unknown key 'nokey'"), std::string::npos) << errors[8];

    // A file that cannot be read fails through the same result type, with one message and no line
    // errors.
    InputScriptResult missing = LoadInputScript(::testing::TempDir() + "no_such_input_script.txt");
    ASSERT_FALSE(missing);
    EXPECT_EQ(Lines(missing.Error()).size(), 1u);
    EXPECT_NE(missing.Error().find("cannot read"), std::string::npos);
}

TEST(ScriptedInput, CommandsActInTheFrameThatBeginsAtTheirTime) {
    Screen::SetSize(540, 960);
    World world;  // frames of 1/60 s
    InputScriptResult r = ParseInputScript("at 0.5 click 0.25 0.5\nat 1 key space\n", "t.txt");
    ASSERT_TRUE(r) << r.Error();
    InputSystem::Of(world).UseSource<ScriptedInput>(*r);
    // -1 means not seen, so an event that is missing fails the frame checks below.
    int64_t downFrame = -1, upFrame = -1, keyFrame = -1;
    Vector2 downAt{};
    // 70 frames reach past the last command, which acts in frame 61.
    for (int i = 0; i < 70; ++i) {
        world.Step();
        int64_t f = world.GetTime().frameCount;
        if (Input::GetPointerDown()) {
            downFrame = f;
            downAt = Input::PointerPosition();
        }
        if (Input::GetPointerUp()) upFrame = f;
        if (Input::GetKeyDown("space")) {
            keyFrame = f;
            EXPECT_TRUE(Input::GetKey("space"));
        }
    }
    EXPECT_EQ(downFrame, 31);  // frame 31 begins at 30/60 s
    EXPECT_EQ(upFrame, 32);    // a click is released in the next frame
    // Clicks are given as fractions of the screen: 0.25 * 540 = 135 and 0.5 * 960 = 480.
    EXPECT_EQ(downAt, (Vector2{135, 480}));
    // Frame 61 begins after 60 frames of 1/60 s, which is exactly 1 s.
    EXPECT_EQ(keyFrame, 61);
}

namespace {
// Moves its object each frame by the joystick, as the keeper's movement would.
class StickWalker : public Behaviour {
    PARK_COMPONENT(StickWalker, Behaviour)
public:
    // Must be set before the first Update, which reads it without a check.
    Joystick* stick = nullptr;
    float unitsPerSecond = 6.0f;
    void Update() override {
        float dt = GetWorld().GetTime().DeltaTime();
        // Stick y becomes world z. Scaling by the frame time makes full deflection cover 6 units a
        // second, or 0.1 a frame.
        GetTransform().Translate(Vector3{stick->Horizontal(), 0, stick->Vertical()} * (unitsPerSecond * dt),
                                 Space::World);
    }
};
}  // namespace

TEST(ScriptedInput, WalkToSteersTheKeeperToWithinReachOfTheTarget) {
    World world;
    auto& park = world.CreateGameObject("Park");
    auto& target = world.CreateGameObject("Chest", &park.GetTransform());
    target.GetTransform().SetPosition({-7, 4, 5});  // height does not count
    auto& keeper = world.CreateGameObject("Keeper");
    keeper.SetTag("Player");
    auto& stickGo = world.CreateGameObject("Stick");
    auto& stick = stickGo.AddComponent<Joystick>();
    keeper.AddComponent<StickWalker>().stick = &stick;

    InputScriptResult r = ParseInputScript("at 0 walkto /Park/Chest\nat 0 walkto /Park/Nowhere\n", "w.txt");
    ASSERT_TRUE(r) << r.Error();
    // Used for validation alone and not installed as a source, so its commands move nothing.
    // Parsing accepts both paths by their form; whether the objects exist can be told only against
    // a world.
    ScriptedInput checked(*r);
    std::vector<std::string> problems = checked.Validate(world);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("w.txt:2: ", 0), 0u) << problems[0];

    auto& script = InputSystem::Of(world).UseSource<ScriptedInput>();
    script.At(0.0, ScriptedInput::WalkTo("/Park/Chest"));
    EXPECT_TRUE(script.Validate(world).empty());
    int frames = 0;
    // Steps first, so the script gets at least one frame before Finished is asked. The limit of
    // 600 frames is 10 s; the target is about 8.6 units away on the ground, under 2 s at full
    // pace.
    do {
        world.Step();
    } while (!script.Finished() && ++frames < 600);
    ASSERT_TRUE(script.Finished()) << "still walking after 10 s";
    Vector3 d = target.GetTransform().Position() - keeper.GetTransform().Position();
    // Measured in x and z alone, since the target sits 4 units higher than the keeper.
    EXPECT_LE(std::hypot(d.x, d.z), ScriptedInput::kArriveDistance);
    EXPECT_GT(frames, 60);  // it walked there, it did not jump

    world.Step();  // arrived: the stick is let go and the finger lifts
    EXPECT_EQ(stick.Direction(), (Vector2{0, 0}));
    EXPECT_FALSE(Input::GetPointer());
}

TEST(InputRecorder, RecordingReplaysToTheSameInput) {
    Screen::SetSize(540, 960);
    struct FrameInput {
        Vector2 stick;
        bool held, down, key;
    };
    std::vector<FrameInput> original, replayed;
    // Must run between one Step and the next, because the down flags last a single frame.
    auto sample = [](World&, Joystick& j) {
        return FrameInput{j.Direction(), Input::GetPointer(), Input::GetPointerDown(),
                          Input::GetKeyDown("e")};
    };

    std::string text;
    {
        // The recording world lives in its own block and is gone before the replay world is built.
        // The text and the samples are declared outside and outlive it.
        World world;
        auto& src = InputSystem::Of(world).UseSource<EventInputSource>();
        auto& recorder = world.GetOrAddSystem<InputRecorder>();
        auto& j = world.CreateGameObject("Stick").AddComponent<Joystick>();
        for (int f = 0; f < 40; ++f) {
            // Events are queued before the Step of the same turn, so sample f shows their effect.
            // The sequence covers a drag, a key held for two frames and a click.
            if (f == 3) src.TouchDown(0, {100, 100});
            if (f > 3 && f < 20) src.TouchMove(0, {100.0f + 4.0f * static_cast<float>(f), 100});
            if (f == 20) src.TouchUp(0, {0, 0});
            if (f == 25) src.KeyDown("e");
            if (f == 27) src.KeyUp("e");
            if (f == 30) src.MouseButtonDown(0, {270, 96});  // a one-frame click
            if (f == 31) src.MouseButtonUp(0, {270, 96});
            world.Step();
            original.push_back(sample(world, j));
        }
        text = recorder.Text();
        // The process id keeps test runs that share the temporary folder from using the same file.
        std::string path = ::testing::TempDir() + "recorded_input_" + std::to_string(::getpid()) + ".txt";
        const Status saved = recorder.Save(path);
        ASSERT_TRUE(saved) << saved.Error();
        EXPECT_TRUE(std::filesystem::exists(path));
        std::filesystem::remove(path);
    }
    // The press at (270, 96) on a 540x960 screen is (0.5, 0.1) as fractions. Down in one frame and
    // up in the next, it is written as one click.
    EXPECT_NE(text.find("click 0.5 0.1"), std::string::npos) << text;

    // Replays the recorder's text directly; the saved file was checked for existence only.
    InputScriptResult r = ParseInputScript(text, "rec.txt");
    ASSERT_TRUE(r) << r.Error();
    {
        World world;
        InputSystem::Of(world).UseSource<ScriptedInput>(*r);
        auto& j = world.CreateGameObject("Stick").AddComponent<Joystick>();
        for (int f = 0; f < 40; ++f) {
            world.Step();
            replayed.push_back(sample(world, j));
        }
    }
    // Stick values pass through decimal text and get a small tolerance; flags must match exactly
    // in the same frame.
    for (size_t f = 0; f < original.size(); ++f) {
        EXPECT_NEAR(replayed[f].stick.x, original[f].stick.x, 1e-3) << "frame " << f;
        EXPECT_NEAR(replayed[f].stick.y, original[f].stick.y, 1e-3) << "frame " << f;
        EXPECT_EQ(replayed[f].held, original[f].held) << "frame " << f;
        EXPECT_EQ(replayed[f].down, original[f].down) << "frame " << f;
        EXPECT_EQ(replayed[f].key, original[f].key) << "frame " << f;
    }
}

// A recording that cannot be written says so, naming the file; nothing is
// claimed to be saved.
TEST(InputRecorder, AFolderThatCannotBeWrittenFailsTheSaveNamingTheFile) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("recorder_read_only_" + std::to_string(::getpid()));
    // Clears anything left under this name before the folder is set up.
    std::filesystem::remove_all(dir);
    // Declared outside the block, so the result can be checked after the folder has been removed.
    Status saved;
    std::string path;
    {
        ReadOnlyFolder folder(dir);
        // If the read-only folder cannot be set up, the save would prove nothing, so the test is
        // skipped with the reason.
        if (!folder.Problem().empty()) GTEST_SKIP() << folder.Problem();
        World world;
        auto& recorder = world.GetOrAddSystem<InputRecorder>();
        // One frame passes first, so the recorder has run before it is asked to save.
        world.Step();
        path = (dir / "input.txt").string();
        saved = recorder.Save(path);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // Comes after the block, so that the ReadOnlyFolder object is already gone when the folder is
    // deleted.
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(saved.Ok());
    EXPECT_EQ(saved.Error(), "cannot write the input recording to " + path);
}
