/*
 * Builds a complete money scene in memory and hands tests raw pointers into it. Links between
 * components are mostly written by registered field name, so a wrong name or type stops the test.
 * Build makes the widgets before the component that drives them, fills in that component's links,
 * and adds the money manager last, when display, sound and pool are in place. A test then presses
 * operations by name, runs frames, and reads back the labels, the stored money and the coin
 * sounds.
 */
#pragma once
// A small park for the money tests: the managers, a heads-up display with
// every widget the display manager drives, a camera and the money pool with
// a banknote template, on the shared headless test world.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/PoolingSystem.h"
#include "economy/MoneyManager.h"
#include "economy/MoneyObjMove.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Prefs.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "rides/HireManager.h"
#include "support/GameTestWorld.h"
#include "ui/SoundManager.h"
#include "ui/UiManager.h"
#include "ui/ZentGameEvents.h"

// Sets a registered field by its scene name, as scene data would.
template <class M>
void SetField(engine::Component& c, std::string_view name, M value) {
    // M is deduced from the argument and nothing is converted, so a caller must pass the field's
    // exact type. That is why the calls in Build spell out each Ref type instead of passing a bare
    // pointer.
    const engine::FieldInfo* f = c.Type().FindField(name);
    // The ops pointer stands for the field's type. Matching it against M's own table is what makes
    // the cast of the raw address below valid; without the check an M could be written over a
    // field of another type.
    if (!f || f->ops != &engine::detail::OpsFor<M>())
        throw std::logic_error("no field of that name and type: " + std::string(name));
    *static_cast<M*>(f->address(&c)) = std::move(value);
}

// Calls an operation registered by name, as a button does.
inline void Press(engine::Component& c, std::string_view method) {
    // The lookup goes through the component's registered type, so a method renamed in its class
    // but not here still compiles and fails only when the test runs.
    const engine::MethodInfo* m = c.Type().FindMethod(method);
    if (!m) throw std::logic_error("no operation " + std::string(method));
    m->invoke(&c);
}

// Fixture that borrows what it points at: the objects belong to the world, and Build assigns every
// pointer below again. After a restart a test must read these fields afresh, because copies taken
// earlier point into the destroyed world.
struct EconomyWorld : GameTestWorld {
    // Managers.
    GameManager* game = nullptr;
    MoneyManager* moneyManager = nullptr;
    UiManager* ui = nullptr;
    SoundManager* sound = nullptr;
    PoolingSystem* pool = nullptr;
    // Display widgets.
    engine::Text* total = nullptr;
    engine::GameObject* labelTemplate = nullptr;
    engine::Transform* labelParent = nullptr;
    engine::Image* icon = nullptr;
    engine::GameObject* barPanel = nullptr;
    engine::Image* needle = nullptr;
    engine::Image* timeFill = nullptr;
    // Index 0 is ZoneA and index 1 is ZoneB, the same order as the bonus limits given to the
    // display manager.
    std::vector<engine::Image*> zones;
    engine::GameObject* btnVib = nullptr;
    engine::GameObject* btnVibOff = nullptr;
    engine::GameObject* btnSound = nullptr;
    engine::GameObject* btnSoundOff = nullptr;
    engine::GameObject* settingsBg = nullptr;
    engine::GameObject* noticeCollect = nullptr;
    engine::GameObject* noticeReady = nullptr;
    engine::AudioSource* music = nullptr;
    engine::AudioSource* effects = nullptr;

    static constexpr engine::Color kTemplateColor{1, 1, 1, 1};
    // Differs from the template's colour, so a test can tell a deduction label from an untouched
    // copy.
    static constexpr engine::Color kDeductColor{1, 0, 0, 1};
    static constexpr engine::Color kNormal{0, 1, 0, 1};
    static constexpr engine::Color kHover{1, 1, 0, 1};

    void SetUp() override {
        GameTestWorld::SetUp();
        Build();
    }

    // Builds the park afresh on the same store (a restart).
    void Build() {
        // Destroys the old world before the new one is made. Assignment alone would construct the
        // new world first, and for a moment both would be alive.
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
        total = &w.CreateGameObject("TotalMoney", &hud.GetTransform()).AddComponent<engine::Text>();
        labelParent = &w.CreateGameObject("Labels", &hud.GetTransform()).GetTransform();
        // The template sits under the same parent as its copies, so Labels has to leave it out by
        // address. It is switched off below once its colour and position are set.
        labelTemplate = &w.CreateGameObject("AddMoney", labelParent);
        labelTemplate->AddComponent<engine::Text>().color = kTemplateColor;
        labelTemplate->GetTransform().SetLocalPosition({0, 400, 0});
        labelTemplate->SetActive(false);
        // The icon is a plain object whose position is its screen point (pixels).
        engine::GameObject& iconObj = w.CreateGameObject("MoneyIcon", &hud.GetTransform());
        iconObj.GetTransform().SetPosition({540, 1700, 0});
        icon = &iconObj.AddComponent<engine::Image>();

        barPanel = &w.CreateGameObject("SpeedBar", &hud.GetTransform());
        // The fixture keeps no pointer to the dial; a test reaches it as the needle's parent.
        engine::GameObject& dial = w.CreateGameObject("Dial", &barPanel->GetTransform());
        needle = &w.CreateGameObject("Needle", &dial.GetTransform()).AddComponent<engine::Image>();
        timeFill = &w.CreateGameObject("TimeFill", &barPanel->GetTransform()).AddComponent<engine::Image>();
        // Build can run more than once. Without this the new images would land at indices 2 and 3,
        // and the links below would still take the old world's zones.
        zones.clear();
        for (const char* name : {"ZoneA", "ZoneB"})
            zones.push_back(
                &w.CreateGameObject(name, &barPanel->GetTransform()).AddComponent<engine::Image>());
        barPanel->SetActive(false);

        // Makes a switched-off object under the display. The returned address outlives the lambda
        // because the world owns the object.
        auto button = [&](const char* name) {
            engine::GameObject& b = w.CreateGameObject(name, &hud.GetTransform());
            b.SetActive(false);
            return &b;
        };
        btnVib = button("Vib");
        btnVibOff = button("VibOff");
        btnSound = button("Sound");
        btnSoundOff = button("SoundOff");
        settingsBg = button("SettingsBG");
        noticeCollect = button("NotiCollect");
        noticeReady = button("NotiReady");
        noticeCollect->GetTransform().SetLocalScale({0, 0, 0});
        noticeReady->GetTransform().SetLocalScale({0, 0, 0});

        ui = &hud.AddComponent<UiManager>();
        // The field is registered with the base type TextGraphic, so a Ref to Text would make
        // SetField throw even though the pointer converts.
        SetField(*ui, "txtTotMoney", engine::Ref<engine::TextGraphic>(total));
        SetField(*ui, "txtAddMoney", engine::Ref<engine::Transform>(&labelTemplate->GetTransform()));
        SetField(*ui, "moneyIcon", engine::Ref<engine::Image>(icon));
        SetField(*ui, "barArrow2", engine::Ref<engine::Image>(needle));
        SetField(*ui, "barTimeFill", engine::Ref<engine::Image>(timeFill));
        // This list and the two below go together by index. The limits are the angles less a full
        // turn: zone A runs from -40 - 360 = -400 to -60 - 360 = -420, and zone B from -440 to
        // -460. Min is therefore the larger number of each pair.
        SetField(*ui, "barBonuses", std::vector<engine::Ref<engine::Image>>{zones[0], zones[1]});
        // Zone A: needle angles -40 to -60 degrees; zone B: -80 to -100.
        SetField(*ui, "barBonusMin", std::vector<float>{-400.0f, -440.0f});
        SetField(*ui, "barBonusMax", std::vector<float>{-420.0f, -460.0f});
        SetField(*ui, "barBonusNormalColor", kNormal);
        SetField(*ui, "barBonusHoverColor", kHover);
        SetField(*ui, "colorMoneyDeduct", kDeductColor);
        SetField(*ui, "settingBtnVib", engine::Ref<engine::GameObject>(btnVib));
        SetField(*ui, "settingBtnVibOff", engine::Ref<engine::GameObject>(btnVibOff));
        SetField(*ui, "settingBtnSound", engine::Ref<engine::GameObject>(btnSound));
        SetField(*ui, "settingBtnSoundOff", engine::Ref<engine::GameObject>(btnSoundOff));
        SetField(*ui, "settingBG", engine::Ref<engine::GameObject>(settingsBg));
        SetField(*ui, "notiColletMoney", engine::Ref<engine::GameObject>(noticeCollect));
        SetField(*ui, "notiRideReady", engine::Ref<engine::GameObject>(noticeReady));

        engine::GameObject& soundObj = w.CreateGameObject("Sound");
        // Music and effects are two sources on one object, so they are told apart by these
        // pointers and not by a lookup by type.
        music = &soundObj.AddComponent<engine::AudioSource>();
        music->clip = Clip("Music", "music");
        music->loop = true;
        effects = &soundObj.AddComponent<engine::AudioSource>();
        sound = &soundObj.AddComponent<SoundManager>();
        SetField(*sound, "bg", engine::Ref<engine::AudioSource>(music));
        SetField(*sound, "sfx", engine::Ref<engine::AudioSource>(effects));
        SetField(*sound, "sfx_CollectMoney", Clip("Coin", "coin"));
        SetField(*sound, "sfx_BuildRide", Clip("Build", "build"));

        engine::GameObject& noteTemplate = w.CreateTemplate("Banknote");
        noteTemplate.AddComponent<MoneyObjMove>();
        engine::GameObject& poolObj = w.CreateGameObject("Pools");
        PoolManager& pools = poolObj.AddComponent<PoolManager>();
        pool = &w.CreateGameObject("MoneyPool", &poolObj.GetTransform()).AddComponent<PoolingSystem>();
        // The pool gets the template itself, which has to stay alive as long as the pool makes
        // notes from it; both belong to the same world.
        pool->poolObj = &noteTemplate;
        pools.poolMoney = pool;

        moneyManager = &managers.AddComponent<MoneyManager>();
    }

    // Each call makes a new clip. The name matters to the tests: Coins finds its sound by the name
    // "Coin".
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
            // An object marked for destruction can still be listed among the children, so it is
            // skipped here; otherwise a label that has finished would be counted as live.
            if (&go != labelTemplate && !go.IsDestroyPending())
                out.push_back(go.GetComponent<engine::Text>());
        }
        return out;
    }
    // A missing key reads as -12345, which keeps "never saved" apart from a stored balance of 0.
    float StoredMoney() const { return engine::Prefs::GetFloat("CurrentMoney", -12345.0f); }
    size_t Coins() const {
        // Counts one-shots of the collect sound alone; the looping music and the build sound use
        // other clips.
        return audio.CountOf(engine::AudioCallKind::PlayOneShot, audio.ClipNamed("Coin"));
    }
};
