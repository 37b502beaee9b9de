/*
 * Checks what the component registry holds for the zone components and how it guards references
 * between them. The first test needs no world: it looks types up by name and compares field names,
 * creatability and enum names. The second builds a zone and a ride in a world and assigns the
 * reference through the field's own operations, by address, instead of through the C++ member.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/World.h"
#include "player/Operation.h"
#include "runtime/ComponentRegistry.h"

using namespace engine;

namespace {
std::vector<std::string> FieldNames(const ComponentType& type) {
    std::vector<const FieldInfo*> fields;
    type.CollectFields(fields);
    std::vector<std::string> names;
    for (const FieldInfo* f : fields) names.push_back(f->name);
    return names;
}

// Smallest concrete RideZoneTarget: the overrides exist so that AddComponent can build one, and
// the base named in the macro is the kind the reference checks look for.
class StandInRide : public RideZoneTarget {
    PARK_COMPONENT(StandInRide, RideZoneTarget)
public:
    bool BuildRide() override { return true; }
    void CancelBuildRide() override {}
    void StartRideManual() override {}
    void CancelStartRideManual() override {}
};
}  // namespace

TEST(ZoneRegistration, SceneDataNamesTheFieldsAsTheGameDoes) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* type;
        Names fields;
    } cases[] = {
        {"Operation", {"ride", "type", "unlockpart", "chest"}},
        {"PlayerMovements",
         {"speed", "leftRightSpeed", "anim", "joyStick", "textObj", "cmMain", "cmOverview", "camIntro",
          "playerRigid", "isMove"}},
        {"PlayerCollision", {}},
        {"Wind", {"IntensityFactor", "UseHitCollidersForwardVectorForWindDir"}},
    };
    // Vector equality covers order as well as spelling, so a field that is added, renamed or moved
    // fails here. The null check is an ASSERT because the lines after it dereference the type.
    for (const Case& c : cases) {
        const ComponentType* type = ComponentRegistry::Find(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_NE(type->create, nullptr) << c.type;
        EXPECT_EQ(FieldNames(*type), c.fields) << c.type;
    }
    // Operation was already found in the loop above, so the lookup is used without another null
    // check.
    const FieldInfo* kind = ComponentRegistry::Find("Operation")->FindField("type");
    EXPECT_EQ(kind->enumNames, (Names{"build", "RideStart", "CollectMoney", "AddManager", "SpyGlass",
                                      "UnLockPart2", "Chest", "UpgradeSeats", "UpgradeLevel"}));
    // Zone targets are abstract kinds that scene references are checked against.
    for (const char* target :
         {"RideZoneTarget", "UnlockZoneTarget", "ChestZoneTarget", "CashPileZoneTarget"}) {
        const ComponentType* type = ComponentRegistry::Find(target);
        ASSERT_NE(type, nullptr) << target;
        EXPECT_EQ(type->create, nullptr) << target;
    }
}

TEST(ZoneRegistration, AnOperationReferenceAcceptsOnlyItsTargetKind) {
    World world;
    GameObject& station = world.CreateGameObject("Ferris");
    auto& ride = station.AddComponent<StandInRide>();
    auto& zone = world.CreateGameObject("OperationBuild").AddComponent<Operation>();
    const FieldInfo* rideField = Operation::StaticType().FindField("ride");
    const FieldInfo* chestField = Operation::StaticType().FindField("chest");
    EXPECT_TRUE(ride.Type().IsA(*rideField->ops->refType()));
    EXPECT_TRUE(rideField->ops->setRef(rideField->address(&zone), &ride));
    EXPECT_EQ(zone.ride.Get(), &ride);
    // The same ride is refused here because StandInRide derives from RideZoneTarget and not from
    // ChestZoneTarget.
    EXPECT_FALSE(chestField->ops->setRef(chestField->address(&zone), &ride));

    // A copied zone keeps pointing at its station outside the copy.
    GameObject& copy = world.Instantiate(zone.GetGameObject());
    EXPECT_EQ(copy.GetComponent<Operation>()->ride.Get(), &ride);
}
