#pragma once
// A run's state as one 64-bit number: the ship's offset and velocity, every live
// gate and the camera's depth, hashed as their exact bits. Two builds that played a
// record to the same digest agree on everything that decides its score, to the bit.
// What only moves the picture (the ship's tilts and roll, the exhaust, the camera's
// sideways place) is left out.

#include <cstdint>

class Player;
class GateManager;

uint64_t RunStateDigest(const Player& ship, const GateManager& gates, float cameraZ);
