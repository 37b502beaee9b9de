#pragma once
// The action an operation zone performs. The values are stored in scene data.

enum class OperationType : int {
    build = 0,         // build the zone's ride
    RideStart = 1,     // start the zone's ride by hand
    CollectMoney = 2,  // collect the cash pile the zone belongs to
    AddManager = 3,    // hire a ride manager
    SpyGlass = 4,      // zoom the camera out over the park
    UnLockPart2 = 5,   // unlock the second park area
    Chest = 6,         // open a chest
    UpgradeSeats = 7,  // add a seat to the zone's ride
    UpgradeLevel = 8,  // raise the zone's ride a level (a dearer fare)
};
