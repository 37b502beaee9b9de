#pragma once
// The real park (assets/scenes/park.json) loaded into a headless test world
// with its walkable mesh baked and scripted input, and the helpers tests on
// it share: objects by path, waiting on a condition, walking the keeper.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/WallClock.h"
#include "engine/runtime/World.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "nav/NavigationSystem.h"
#include "rides/RideManager.h"
#include "scenefile/SceneLoader.h"
#include "support/GameTestWorld.h"

class RealParkWorld : public GameTestWorld {
protected:
    engine::ScriptedInput* input = nullptr;

    static std::string ParkFile() { return std::string(PARK_SOURCE_DIR) + "/assets/scenes/park.json"; }
    void LoadPark() {
        engine::SceneLoadResult r = engine::LoadScene(*world, ParkFile());
        ASSERT_TRUE(r.Ok()) << r.ProblemsText();
        ASSERT_TRUE(engine::NavigationSystem::Of(*world).BakeScene(*world));
        input = &engine::InputSystem::Of(*world).UseSource<engine::ScriptedInput>();
    }
    // The calendar clock the game reads, set by the test (Unix seconds).
    int64_t clock = 1'750'000'000;
    void UseTestClock() {
        engine::WallClock::Install([this] { return clock; });
    }
    void TearDown() override {
        GameTestWorld::TearDown();
        engine::WallClock::Install({});
    }
    // A fresh world on the same saved data, as at the next start of the game.
    void Restart() {
        world.reset();
        world = std::make_unique<engine::World>();
        LoadPark();
    }
    double Now() const { return world->GetTime().unscaledTime; }
    engine::GameObject& Object(const std::string& path) {
        engine::GameObject* go = world->FindByPath(path);
        if (!go) throw std::logic_error("no object " + path);
        return *go;
    }
    RideManager& Station(const std::string& path) { return *Object(path).GetComponent<RideManager>(); }
    // Runs frames until `done` holds or `limit` simulated seconds have passed.
    bool RunUntil(const std::function<bool()>& done, double limit) {
        const double end = Now() + limit;
        while (Now() < end) {
            if (done()) return true;
            world->RunFrames(6);
        }
        return done();
    }
    bool WalkTo(const std::string& path, double limit = 30) {
        input->At(Now(), engine::ScriptedInput::WalkTo(path));
        world->RunFrames(2);
        return RunUntil([&] { return !input->Walking(); }, limit);
    }
    float Balance() const { return engine::Prefs::GetFloat("CurrentMoney", 15000.0f); }

public:
    // Every ride station of the park that carries visitors.
    static constexpr const char* kRides[] = {
        "/Park/Area1/Rides/Carousel", "/Park/Area1/Rides/FerrisWheel", "/Park/Area1/Rides/SwingBoat",
        "/Park/Area1/Rides/ToyRide",  "/Park/Area1/Rides/BounceUfo",   "/Park/Area2/Rides/WaterBoat",
        "/Park/Area2/Rides/RailRide", "/Park/Area2/Rides/SplineUfo",   "/Park/Area2/Rides/RideBus"};
    static std::string RideName(const char* path) {
        const std::string p(path);
        return p.substr(p.rfind('/') + 1);
    }

protected:
    // A saved game with the Ferris wheel bought and managed, the tutorial done.
    static void SaveManagedWheel() {
        engine::Prefs::SetInt("IsTutorial_1", 1);
        engine::Prefs::SetInt("BuiltFerrisWheel", 1);
        engine::Prefs::SetInt("hasManagerFerrisWheel", 1);
        engine::Prefs::SetInt("CurrentManagerIndex", 1);
        engine::Prefs::SetInt("CurrentLevel", 2);
    }
    // How many runs each of kRides ends within `seconds` of play from now.
    std::vector<int> CountRuns(double seconds) {
        std::vector<int> runs(std::size(kRides), 0);
        std::vector<char> was(std::size(kRides), 0);
        for (const double end = Now() + seconds; Now() < end;) {
            world->RunFrames(6);
            for (size_t i = 0; i < std::size(kRides); ++i) {
                const bool riding = Station(kRides[i]).rideStart;
                if (was[i] && !riding) ++runs[i];
                was[i] = riding;
            }
        }
        return runs;
    }
    // A saved game with every ride bought (and managed, when asked, with
    // every seat upgrade the rides offer, when asked), the second area open
    // and the tutorial done.
    static void SaveFinishedPark(bool managed, bool upgraded = false) {
        engine::Prefs::SetInt("IsTutorial_1", 1);
        engine::Prefs::SetInt("BuiltPart2Gate2", 1);
        for (const char* path : kRides) {
            const std::string name = RideName(path);
            engine::Prefs::SetInt("Built" + name, 1);
            if (managed) engine::Prefs::SetInt("hasManager" + name, 1);
            // More than any ride offers: all of them.
            if (upgraded) engine::Prefs::SetInt("SeatUpgrades" + name, 99);
        }
    }
};
