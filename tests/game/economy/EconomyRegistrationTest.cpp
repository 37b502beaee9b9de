/*
 * Checks the names by which scene data and buttons reach the money, display, sound and tutorial
 * components, and the interfaces by which zones reach a pile, a chest and the sound. The first
 * test only reads the type registry and needs no world. The second adds components to the park of
 * EconomyWorld and links them as a loaded scene would.
 */
#include "economy/Chest.h"
#include "economy/MoneyCollection.h"
#include "game/economy/EconomyTestWorld.h"
#include "player/Operation.h"
#include "runtime/ComponentRegistry.h"
#include "ui/TutorialManager.h"

namespace {
// Keeps the registered order. The caller compares whole lists, so a field that is added, dropped,
// renamed or moved fails the test.
std::vector<std::string> OwnFieldNames(const engine::ComponentType& type) {
    std::vector<std::string> names;
    for (const engine::FieldInfo& f : type.fields) names.push_back(f.name);
    return names;
}
}  // namespace

TEST(EconomyRegistration, SceneDataNamesTypesFieldsAndButtons) {
    using Names = std::vector<std::string>;
    // The field lists must be complete, while the method lists are a minimum and further methods
    // pass. Names are compared letter by letter, so spellings such as notiColletMoney are part of
    // the contract and must not be tidied on one side alone.
    const struct {
        const char* type;
        Names fields;
        Names methods;
    } cases[] = {
        {"MoneyManager", {}, {}},
        {"MoneyCollection",
         {"txtMoneyText", "Vfx", "Vfx2", "Vfx3", "txtBg", "moneyCollider", "moneyObjSpawnPoint",
          "moneyObjTargetA", "moneyObjTargetB", "money", "moneyObjRows", "moneyObjCol"},
         {}},
        {"MoneyObjMove", {"isMove", "isReturnToPool", "trail"}, {}},
        {"Chest", {"moneyObjs", "money", "colliderMain", "highlightObj"}, {}},
        {"UiManager",
         {"txtTotMoney",        "txtAddMoney",         "moneyIcon",          "barArrow",
          "barArrow2",          "barTimeFill",         "barBonuses",         "barBonusMin",
          "barBonusMax",        "barBonusNormalColor", "barBonusHoverColor", "colorMoneyDeduct",
          "settingsMainObj",    "settingBtnVib",       "settingBtnVibOff",   "settingBtnSound",
          "settingBtnSoundOff", "settingBG",           "notiColletMoney",    "notiRideReady"},
         {"BtnSettings", "BtnSettingVib", "BtnSettingVibOff", "BtnSettingSound", "BtnSettingSoundOff",
          "BtnRetryLevel", "PlayButton", "BtnNextLevel", "SettotEnemiesText"}},
        {"SoundManager",
         {"bg_1", "bg", "sfx", "sfx_CollectMoney", "sfx_BuildRide", "sfx_Hire", "sfx_Unlock", "sfx_Upgrade",
          "sfx_Refused", "sfx_Tap"},
         {"Tap"}},
        {"TutorialManager", {"tutorial_1_AllObjs"}, {"Tutorial_1_Off"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const engine::ComponentType* type = engine::ComponentRegistry::Find(c.type);
        // Stops the whole test, since the type is dereferenced next; the types further down the
        // table are then not checked.
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(OwnFieldNames(*type), c.fields);
        for (const std::string& m : c.methods) EXPECT_NE(type->FindMethod(m), nullptr) << m;
    }
}

using ZoneTargets = EconomyWorld;

TEST_F(ZoneTargets, ZonesReachThePileTheChestAndTheSound) {
    world->Step();
    engine::GameObject& pileObj = world->CreateGameObject("Pile");
    MoneyCollection& pile = pileObj.AddComponent<MoneyCollection>();
    // The lookup is by interface, not by MoneyCollection, and must still lead to the same
    // component.
    EXPECT_EQ(pileObj.GetComponent<CashPileZoneTarget>(), &pile);

    // A chest zone's Operation takes the chest through its scene field.
    engine::GameObject& chestObj = world->CreateGameObject("Chest");
    Chest& chest = chestObj.AddComponent<Chest>();
    Operation& op = world->CreateGameObject("OperationChest").AddComponent<Operation>();
    const engine::FieldInfo* field = op.Type().FindField("chest");
    ASSERT_NE(field, nullptr);
    // Writes the link through the field's registered address, without naming the member in code;
    // the next check reads it back through the member.
    EXPECT_TRUE(field->ops->setRef(field->address(&op), &chest));
    EXPECT_EQ(op.chest.Get(), &chest);

    // The comparison is made as SoundZoneTarget pointers, because that base part may lie at
    // another address than the whole object.
    EXPECT_EQ(ZoneTargetSlot<SoundZoneTarget>::Get(), static_cast<SoundZoneTarget*>(sound));
    // The call goes through the interface and must play the coin clip exactly once.
    ZoneTargetSlot<SoundZoneTarget>::Get()->Collect();
    EXPECT_EQ(Coins(), 1u);
}
