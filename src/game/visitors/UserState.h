#pragma once
// What a visitor is doing. The values are stored in scene data as numbers.
enum class UserState : int {
    idle = 0,         // wandering between idle points, free to be called to a ride
    goingToRide = 1,  // walking to a ride's boarding point
    busy = 2,         // handed to a ride; the visitor's object is inactive while it rides
};
