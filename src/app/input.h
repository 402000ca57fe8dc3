#pragma once
// Reading the devices: the only place, with the platform layer, that asks raylib
// what the keyboard, mouse and gamepad are doing.

#include "sim/player.h"

// The steering keys as raylib holds them this frame.
FlightKeys ReadFlightKeys();
