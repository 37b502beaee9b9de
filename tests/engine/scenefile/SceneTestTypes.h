/*
 * Supplies the behaviours and asset builders that scene text in the tests refers to by type and
 * kind name. RegisterFields ties members to the field names used in that text. RegisterTestAssets
 * has to run before a scene declaring these asset kinds is loaded, since its builders turn an
 * asset's data into a shared object.
 */
#pragma once
// Component and asset types the scene tests load: one field of every kind.
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/World.h"
#include "scenefile/AssetRegistry.h"
#include "scenefile/SceneFileSource.h"
#include "scenefile/SceneLoader.h"

namespace scene_test {

// A function-local static in an inline function, so the files that include this header share one
// vector. Nothing here empties it, so entries carry over between tests in one process.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class TestMaterial : public engine::Asset {
public:
    // The same string is repeated as a literal in RegisterTestAssets, so a rename has to touch
    // both.
    static constexpr const char* kAssetKind = "testmaterial";
    const char* AssetKind() const override { return kAssetKind; }
    engine::Color color;
};

class TestMesh : public engine::Asset {
public:
    static constexpr const char* kAssetKind = "testmesh";
    const char* AssetKind() const override { return kAssetKind; }
    int sides = 3;
};

enum class Mode { Idle, Run, Stop };

class Probe : public engine::Behaviour {
    PARK_COMPONENT(Probe, engine::Behaviour)
public:
    bool flag = false;
    int count = 0;
    float speed = 1.0f;
    std::string label;
    engine::Vector2 size;
    engine::Vector3 offset;
    engine::Quaternion turn;
    engine::Color tint;
    Mode mode = Mode::Idle;
    engine::AnimationCurve ease;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Probe> peer;
    engine::Ref<engine::GameObject> prefab;
    std::shared_ptr<TestMaterial> material;
    std::vector<int> levels;
    std::vector<engine::Ref<engine::Transform>> points;
    std::vector<std::vector<float>> grid;

    // What Awake saw: references are resolved before it runs.
    bool awakeSawTarget = false;
    void Awake() override {
        // Sampled here because a check made after loading could not tell a target resolved before
        // Awake from one resolved later.
        awakeSawTarget = target.Get() != nullptr;
        Log().push_back(Name() + ".Awake");
    }

    static void RegisterFields(engine::TypeBuilder<Probe>& t) {
        PARK_FIELD(t, flag);
        PARK_FIELD(t, count).Range(0, 10);
        PARK_FIELD(t, speed).Range(0, 100);
        PARK_FIELD(t, label);
        PARK_FIELD(t, size);
        PARK_FIELD(t, offset);
        PARK_FIELD(t, turn);
        PARK_FIELD(t, tint);
        // The names follow the order of the enumerators, so a new Mode value needs its name at the
        // same position.
        PARK_FIELD(t, mode).Names({"Idle", "Run", "Stop"});
        PARK_FIELD(t, ease);
        PARK_FIELD(t, target);
        PARK_FIELD(t, peer);
        PARK_FIELD(t, prefab);
        PARK_FIELD(t, material);
        PARK_FIELD(t, levels);
        PARK_FIELD(t, points);
        PARK_FIELD(t, grid);
    }
};

// A component whose reference must be set.
class Needy : public engine::Behaviour {
    PARK_COMPONENT(Needy, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> must;
    std::shared_ptr<TestMesh> mesh;
    static void RegisterFields(engine::TypeBuilder<Needy>& t) {
        PARK_FIELD(t, must).Required();
        PARK_FIELD(t, mesh);
    }
};

inline void RegisterTestAssets() {
    engine::AssetRegistry::Register("testmaterial", [](const engine::DataValue& d) {
        auto m = std::make_shared<TestMaterial>();
        const engine::DataValue* c = d.Find("color");
        // A missing or non-numeric color fails the build with a message instead of giving a
        // default material.
        if (!c || !c->IsNumber())
            return engine::AssetBuildResult::Fail("a test material needs a number \"color\"");
        // Only the red channel is read: 0.25 sets r and leaves the other channels at their
        // defaults.
        m->color.r = static_cast<float>(c->AsNumber());
        return engine::AssetBuildResult(m);
    });
    engine::AssetRegistry::Register("testmesh", [](const engine::DataValue& d) {
        auto m = std::make_shared<TestMesh>();
        // The fallback 3 matches the member's initial value. The cast cuts towards zero, so 4.9
        // would give 4 sides.
        m->sides = static_cast<int>(d["sides"].AsNumber(3));
        return engine::AssetBuildResult(m);
    });
}

}  // namespace scene_test
