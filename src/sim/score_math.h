#pragma once
// The game's own sine, cosine and exponential, for everything that decides a run's
// outcome: the ship's flight, the gates' spin, the shutter's breathing, the holes a
// gate is spawned with and the tunnel's path. The C libraries of Linux, Windows and
// the browser each round sinf, cosf and expf their own way in the last bit now and
// then; a ship that grazes an edge could then pass on one build and be detected on
// another. These work in doubles with additions and multiplications alone, in a
// written order, so every build gets the same bits, within a float's rounding of the
// exact value (play looks and feels the same).
//
// Square roots, divisions and fabs, fmin, fmax, floor and round are exact under
// IEEE 754 on every build, so the C library's serve the score too. What only moves
// the picture may use any maths.
//
// A change here changes the digest of every recorded run: it is a new game version.

float ScoreSin(float x);
float ScoreCos(float x);
float ScoreExp(float x);
