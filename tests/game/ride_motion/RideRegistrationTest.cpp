/*
 * Pins the names under which Ride and SpineSpeedSet are registered, using registry lookups alone,
 * with no world and no component instance. Each type is found by its string name, its fields are
 * gathered into a list of names, and that list is compared with a literal one. Scene data and
 * trigger strings such as "Ride.RailStop" refer to members by these names, so renaming a member in
 * C++ can break them without a compile error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ComponentRegistry.h"

using namespace engine;

namespace {
// CollectFields appends pointers to field descriptions; only their names are copied out, in the
// order collected, so callers can compare against a plain list.
std::vector<std::string> FieldNames(const ComponentType& type) {
    std::vector<const FieldInfo*> fields;
    type.CollectFields(fields);
    std::vector<std::string> names;
    for (const FieldInfo* f : fields) names.push_back(f->name);
    return names;
}
}  // namespace

TEST(RideMotionRegistration, SceneDataNamesTheFieldsAsTheGameDoes) {
    using Names = std::vector<std::string>;
    const ComponentType* ride = ComponentRegistry::Find("Ride");
    // An ASSERT, since a null type would be dereferenced by the checks that follow.
    ASSERT_NE(ride, nullptr);
    // The match is ordered and case-sensitive, so the uneven spellings matter: "speedMinChilds"
    // has a capital C but "speedMinchild5UpDown" does not, "child2Dir" carries its digit in the
    // middle but "speedChilds2" at the end, and "isUFO_2" and "isUfo" are two separate fields.
    EXPECT_EQ(FieldNames(*ride), (Names{"dir",
                                        "speed",
                                        "speedMin",
                                        "speedMax",
                                        "mainRotationObj",
                                        "childDir",
                                        "childRotations",
                                        "speedChilds",
                                        "speedMinChilds",
                                        "speedMaxChilds",
                                        "child2Dir",
                                        "child2Rotations",
                                        "speedChilds2",
                                        "speedMinChilds2",
                                        "speedMaxChilds2",
                                        "child3Dir",
                                        "child3Rotations",
                                        "speedChilds3",
                                        "speedMinChilds3",
                                        "speedMaxChilds3",
                                        "child5UpDownDir",
                                        "child5UpDown",
                                        "speedchild5UpDown",
                                        "speedMinchild5UpDown",
                                        "speedMaxchild5UpDown",
                                        "lights",
                                        "lightMatt",
                                        "child4RotationsGlobalZero",
                                        "globalZeroEular",
                                        "isDragonBoat",
                                        "isWaterBoatSmall",
                                        "isToyRide",
                                        "isParkRail1",
                                        "isUFO_2",
                                        "isRideBus",
                                        "rideManager",
                                        "rideTime",
                                        "rideAnim",
                                        "isUfo",
                                        "isUserFallable",
                                        "dotAnims",
                                        "s1",
                                        "s2",
                                        "s3",
                                        "s4",
                                        "s5"}));
    // A scene without the main part or the station is refused at load.
    EXPECT_FALSE(ride->FindField("mainRotationObj")->optional);
    EXPECT_FALSE(ride->FindField("rideManager")->optional);
    // The rail's end trigger names this operation.
    EXPECT_NE(ride->FindMethod("RailStop"), nullptr);

    const ComponentType* glide = ComponentRegistry::Find("SpineSpeedSet");
    ASSERT_NE(glide, nullptr);
    // A one-name list also proves that nothing else is registered as a field: a second one would
    // make the vectors differ in length.
    EXPECT_EQ(FieldNames(*glide), (Names{"follower"}));
}
