// A call the game goes on through when it throws: the text of what was
// thrown reaches the log once, naming the object and the call, however many
// frames the same call keeps throwing; the game goes on meanwhile.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/GuardedCall.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/World.h"

using namespace engine;

namespace {

class Thrower : public Behaviour {
    PARK_COMPONENT(Thrower, Behaviour)
public:
    const char* text = "no seat target";
    bool throwPlain = false;
    int attempts = 0, done = 0;
    void Update() override {
        ++attempts;
        if (guard.Run(*this, [&] { Call(); })) ++done;
    }

private:
    void Call() {
        if (throwPlain) throw 42;
        if (text) throw std::runtime_error(text);
    }
    GuardedCall guard{"calling visitors"};
};

std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (const LogLine& line : Log::Recent())
        if (line.level == LogLevel::Warning) out.push_back(line.text);
    return out;
}

}  // namespace

TEST(GuardedCall, LogsWhatWasThrownOnceAndTheGameGoesOn) {
    World world;
    Thrower& t = world.CreateGameObject("FerrisWheel").AddComponent<Thrower>();
    Log::ClearRecent();
    for (int f = 0; f < 120; ++f) world.Step();
    EXPECT_EQ(t.attempts, 120);  // tried every frame, the game never stopped
    EXPECT_EQ(t.done, 0);
    std::vector<std::string> log = Warnings();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              "Thrower on 'FerrisWheel': calling visitors failed and is tried again later: no seat target");

    // A new cause is news; one that is not a std::exception is said as such;
    // a call that works again says nothing.
    t.text = "the crowd is full";
    for (int f = 0; f < 10; ++f) world.Step();
    t.throwPlain = true;
    for (int f = 0; f < 10; ++f) world.Step();
    t.throwPlain = false;
    t.text = nullptr;
    for (int f = 0; f < 10; ++f) world.Step();
    EXPECT_EQ(t.done, 10);
    log = Warnings();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[1].find(": the crowd is full"), std::string::npos) << log[1];
    EXPECT_NE(log[2].find("an exception that is not a std::exception"), std::string::npos) << log[2];
}
