/*
 * Feeds park descriptions written as JSON text to LoadSceneText and checks both ends of loading. A
 * good park must come up with its references resolved, its labels written and its boarding zone
 * tied to its ride. A bad one must be refused with a report that names the offending fields. Both
 * cases read the outcome from the returned SceneLoadResult, and the good one then steps the world
 * and looks its objects up by path.
 */
#include <gtest/gtest.h>

#include "RideScene.h"
#include "rides/UnLockNewPart.h"
#include "scenefile/SceneLoader.h"

using namespace ridetest;

// A park file names every field of the stations, the hire zone and the
// unlock zone the way the game does; loading it wires the boarding zone.
TEST_F(RideScene, StationsLoadFromAParkFile) {
    // References are written as object paths, with a suffix such as ":Image" or ":Transform" where
    // one component of the object is meant. Some point at objects listed further down, so the text
    // also covers references to objects that come later in the file.
    const char* text = R"({
      "objects": [
        {"name": "Park", "children": [
          {"name": "Ferris",
           "components": [
             {"type": "RideSetup", "imgFillBuild": "/Park/Ferris/BuildZone/Fill:Image",
              "imgFillStart": "/Park/Ferris/StartZone/Fill:Image", "txtStatSeats": "/Park/Ferris/Seats:Text",
              "txtStatFare": "/Park/Ferris/Fare:Text", "pointIn": "/Park/Ferris/OperationIn:Transform",
              "moneyColl": "/Park/Ferris/Pile", "txtBuildCost": "/Park/Ferris/BuildZone/Cost:Text",
              "gate": "/Park/Ferris/Gate:Transform", "txtManagerAvailable": "/Park/Ferris/On",
              "txtManagerNotAvailable": "/Park/Ferris/Off"},
             {"type": "RideManager", "rideSetup": "/Park/Ferris", "rideBuildCost": 250000, "rideFare": 1500,
              "currentSeats": 2, "isBuiltRequire": false, "usersInSeat": ["/Park/Ferris/Seat:MeshRenderer"],
              "ease": {"keys": [[0, 0], [1, 1]]}}
           ],
           "children": [
             {"name": "BuildZone", "children": [{"name": "Fill", "components": [{"type": "Image"}]},
                                               {"name": "Cost", "components": [{"type": "Text"}]}]},
             {"name": "StartZone", "active": false, "children": [{"name": "Fill", "components": [{"type": "Image"}]}]},
             {"name": "Seats", "components": [{"type": "Text"}]},
             {"name": "Fare", "components": [{"type": "Text"}]},
             {"name": "OperationIn", "components": [{"type": "Operation"}]},
             {"name": "Pile", "components": [{"type": "MoneyCollection", "moneyObjSpawnPoint": "/Park/Ferris/Pile:Transform",
               "moneyObjTargetA": "/Park/Ferris/Pile:Transform", "moneyObjTargetB": "/Park/Ferris/Pile:Transform"}]},
             {"name": "Gate"}, {"name": "On"}, {"name": "Off"},
             {"name": "Seat", "active": false, "components": [{"type": "MeshRenderer"}]}
           ]},
          {"name": "Hire", "components": [{"type": "HireManager", "rides": ["/Park/Ferris"]}]},
          {"name": "Part2", "components": [{"type": "UnLockNewPart", "cost": 100, "isUserPointExpand": true,
            "operationObjs": ["/Park/Hire"]}]}
        ]}
      ]
    })";
    SceneLoadResult result = LoadSceneText(world, text, "park.json");
    // Stops here on a failed load, with the loader's own report as the message, because the lines
    // below use objects that would then be missing.
    ASSERT_TRUE(result.Ok()) << result.ProblemsText();
    world.Step();
    GameObject* ferris = world.Find("/Park/Ferris");
    ASSERT_NE(ferris, nullptr);
    RideManager* rm = ferris->GetComponent<RideManager>();
    ASSERT_NE(rm, nullptr);
    // 250000 is a quarter of a million, hence "$0.25M", while the fare of 1500 is shown in
    // thousands as "$1.5K". The seat label pairs nobody aboard with the two currentSeats of the
    // file.
    EXPECT_EQ(rm->txtBuildCost->GetText(), "$0.25M");
    EXPECT_EQ(rm->txtStatFare->GetText(), "Fare $1.5K");
    EXPECT_EQ(rm->txtStatSeats->GetText(), "Strength 0/2");
    Operation* op = world.Find("/Park/Ferris/OperationIn")->GetComponent<Operation>();
    // The file gives the Operation no ride of its own, so this link can only come from the
    // station's wiring through pointIn.
    EXPECT_EQ(op->ride.Get(), rm);
    EXPECT_EQ(HireManager::instance()->rides.size(), 1u);
    // 100 differs from the 250000 a new UnLockNewPart starts with, which shows that the value was
    // taken from the file.
    EXPECT_EQ(world.Find("/Park/Part2")->GetComponent<UnLockNewPart>()->cost, 100);
}

// A ride's level values are checked like every field: each one out of its
// range is named, and the scene does not start.
TEST_F(RideScene, LevelValuesOutOfRangeAreNamed) {
    // Four bad values sit in one component, so the load must go on checking after the first
    // problem instead of stopping there.
    const char* text = R"({
      "objects": [
        {"name": "Ferris", "components": [
          {"type": "RideSetup"},
          {"type": "RideManager", "rideSetup": "/Ferris", "levelCost": -5, "levelCostGrowth": 0.5,
           "levelFareGrowth": -0.1, "maxLevel": 10001}
        ]}
      ]
    })";
    SceneLoadResult result = LoadSceneText(world, text, "park.json");
    EXPECT_FALSE(result.Ok());
    const std::string problems = result.ProblemsText();
    // Looks for the "type.field: value" part only, which leaves the rest of the wording free to
    // change. A miss prints the whole report.
    for (const char* field : {"RideManager.levelCost: -5", "RideManager.levelCostGrowth: 0.5",
                              "RideManager.levelFareGrowth: -0.1", "RideManager.maxLevel: 10001"})
        EXPECT_NE(problems.find(field), std::string::npos) << field << "\n" << problems;
}
