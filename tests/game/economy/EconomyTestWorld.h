/*
 * Provides the EconomyWorld fixture, and two functions that reach fields and operations by their
 * registered names. SetUp prepares the base fixture, then Build makes a new world and fills the
 * pointers the tests use. A test can call Build again to play a restart: stored preferences stay,
 * but pointers taken from the earlier world are then dead. Run moves time on, and Labels,
 * StoredMoney and Coins read back what the managers did.
 */
#pragma once
// A small park for the money tests: the managers, a heads-up display with
// every widget the display manager drives, a camera and the money pool with
// a banknote template, on the shared headless test world.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/PoolingSystem.h"
#include "economy/MoneyManager.h"
#include "economy/MoneyObjMove.h"
#include "engine/graphics/Camera.h"
#include "rides/HireManager.h"
#include "support/GameTestWorld.h"
#include "support/SmallParkParts.h"
#include "ui/SoundManager.h"
#include "ui/ZentGameEvents.h"

// Sets a registered field by its scene name, as scene data would.
template <class M>
void SetField(engine::Component& c, std::string_view name, M value) {
    // M is deduced from the argument, so callers pass the field's own type: an object field takes
    // a Ref, not a bare pointer.
    parkparts::FieldOf<M>(c, name) = std::move(value);
}

// Calls an operation registered by name, as a button does.
inline void Press(engine::Component& c, std::string_view method) {
    const engine::MethodInfo* m = c.Type().FindMethod(method);
    // A misspelt name ends the test with a clear message instead of a call through a null pointer.
    if (!m) throw std::logic_error("no operation " + std::string(method));
    m->invoke(&c);
}

// The display widgets come with the shared heads-up display.
struct EconomyWorld : GameTestWorld, parkparts::Hud {
    // Managers.
    GameManager* game = nullptr;
    MoneyManager* moneyManager = nullptr;
    UiManager* ui = nullptr;
    SoundManager* sound = nullptr;
    PoolingSystem* pool = nullptr;
    // Settings buttons and sound.
    engine::GameObject* btnVib = nullptr;
    engine::GameObject* btnVibOff = nullptr;
    engine::GameObject* btnSound = nullptr;
    engine::GameObject* btnSoundOff = nullptr;
    engine::GameObject* settingsBg = nullptr;
    engine::AudioSource* music = nullptr;
    engine::AudioSource* effects = nullptr;

    static constexpr engine::Color kTemplateColor{1, 1, 1, 1};
    // Differs from the template colour, so a label that shows a deduction can be told from an
    // untouched copy.
    static constexpr engine::Color kDeductColor{1, 0, 0, 1};
    static constexpr engine::Color kNormal = parkparts::kBonusNormal;
    static constexpr engine::Color kHover = parkparts::kBonusHover;

    void SetUp() override {
        // The base part goes first; Build then replaces whatever world it finds.
        GameTestWorld::SetUp();
        Build();
    }

    // Builds the park afresh on the same store (a restart).
    void Build() {
        // The old world has to be gone before the next one is made. With the assignment alone, the
        // new world would be constructed while the old one still lived, and two would exist for a
        // moment.
        world.reset();
        world = std::make_unique<engine::World>();
        engine::World& w = *world;
        engine::GameObject& cam = w.CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<engine::Camera>();

        engine::GameObject& managers = w.CreateGameObject("Managers");
        game = &managers.AddComponent<GameManager>();
        managers.AddComponent<ZentGameEvents>();
        managers.AddComponent<HireManager>();

        engine::GameObject& hud = w.CreateGameObject("HUD");
        ui = &hud.AddComponent<UiManager>();
        // Zone A: needle angles -40 to -60 degrees; zone B: -80 to -100.
        static_cast<parkparts::Hud&>(*this) = parkparts::BuildHud(
            w, hud, *ui,
            {.label = {0, 400, 0}, .bonusMin = {-400.0f, -440.0f}, .bonusMax = {-420.0f, -460.0f}});
        auto button = [&](const char* name) { return &parkparts::Child(w, name, hud, {}, false); };
        btnVib = button("Vib");
        btnVibOff = button("VibOff");
        btnSound = button("Sound");
        btnSoundOff = button("SoundOff");
        settingsBg = button("SettingsBG");
        SetField(*ui, "colorMoneyDeduct", kDeductColor);
        // The buttons are linked by scene name, just as a scene would do it, so a renamed field
        // shows up in every test that uses this park.
        SetField(*ui, "settingBtnVib", engine::Ref<engine::GameObject>(btnVib));
        SetField(*ui, "settingBtnVibOff", engine::Ref<engine::GameObject>(btnVibOff));
        SetField(*ui, "settingBtnSound", engine::Ref<engine::GameObject>(btnSound));
        SetField(*ui, "settingBtnSoundOff", engine::Ref<engine::GameObject>(btnSoundOff));
        SetField(*ui, "settingBG", engine::Ref<engine::GameObject>(settingsBg));

        engine::GameObject& soundObj = w.CreateGameObject("Sound");
        music = &soundObj.AddComponent<engine::AudioSource>();
        music->clip = Clip("Music", "music");
        music->loop = true;
        // A second source on the same object, so that effects do not share a source with the
        // looping music.
        effects = &soundObj.AddComponent<engine::AudioSource>();
        sound = &soundObj.AddComponent<SoundManager>();
        // Both sources have the same type, so a lookup by type could not tell them apart; the
        // names decide which is which.
        SetField(*sound, "bg", engine::Ref<engine::AudioSource>(music));
        SetField(*sound, "sfx", engine::Ref<engine::AudioSource>(effects));
        // Coins() looks this clip up by the name Coin, so the two must change together. Effects
        // without a clip here stay unset.
        SetField(*sound, "sfx_CollectMoney", Clip("Coin", "coin"));
        SetField(*sound, "sfx_BuildRide", Clip("Build", "build"));

        engine::GameObject& noteTemplate = w.CreateTemplate("Banknote");
        // The tests ask pooled banknotes for this component, so the template has to carry it.
        noteTemplate.AddComponent<MoneyObjMove>();
        engine::GameObject& poolObj = w.CreateGameObject("Pools");
        PoolManager& pools = poolObj.AddComponent<PoolManager>();
        pool = &w.CreateGameObject("MoneyPool", &poolObj.GetTransform()).AddComponent<PoolingSystem>();
        // The pool needs its template and the pool manager needs the pool; both links are made
        // before the first frame runs.
        pool->poolObj = &noteTemplate;
        pools.poolMoney = pool;

        // Added last, when the display, the sound and the pool already stand, so they are there
        // for anything its creation step looks up.
        moneyManager = &managers.AddComponent<MoneyManager>();
    }

    // The clip is shared, so it lives as long as a source or manager still holds it.
    static std::shared_ptr<engine::AudioClip> Clip(const char* name, const char* synth) {
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = name;
        clip->synth = synth;
        return clip;
    }

    // Frames of 1/60 s covering `seconds` of game time.
    void Run(float seconds) { world->RunFrames(static_cast<int64_t>(std::lround(seconds * 60.0f))); }

    // Live floating labels (copies of the template).
    std::vector<engine::Text*> Labels() const {
        std::vector<engine::Text*> out;
        for (engine::Transform* child : labelParent->Children()) {
            engine::GameObject& go = child->GetGameObject();
            // The template hangs under the same parent as its copies, and a label marked for
            // destruction can still be listed there; neither counts as live.
            if (&go != labelTemplate && !go.IsDestroyPending())
                out.push_back(go.GetComponent<engine::Text>());
        }
        return out;
    }
    // The odd fallback makes a balance that was never stored differ from a stored 0.
    float StoredMoney() const { return engine::Prefs::GetFloat("CurrentMoney", -12345.0f); }
    size_t Coins() const {
        // Counts one-shot plays of the coin clip only, so music and other effects do not disturb
        // the number.
        return audio.CountOf(engine::AudioCallKind::PlayOneShot, audio.ClipNamed("Coin"));
    }
};
