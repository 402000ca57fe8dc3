#pragma once
// The aim guide's ring: a small HUD-cyan ring on the next gate's plane where the
// ship's collision centre would cross it with the hands off (sim/aim_guide.h), the
// ship's half-span across, with four ticks along the tunnel's banked cross-section.

#include "raylib.h"
#include "sim/aim_guide.h"

// The ring's colour: the HUD's cyan (screens/ui.h's cyan repeats it: change both).
constexpr Color aimRingColour = {0, 220, 255, 230};
// Its dark edge: the hint's band (screens/hint_readout.cpp).
constexpr Color aimRingEdgeColour = {0, 10, 16, 170};

// Inside a 3D mode; nothing when the point marks no gate.
void DrawAimRing(const AimPoint& aim);
