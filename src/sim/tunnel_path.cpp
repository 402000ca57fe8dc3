#include "sim/tunnel_path.h"

#include "sim/score_math.h"

#include <cmath>

// The shader's tunnelCenter and tunnelRoll repeat these numbers: change both together.
// The gates are placed on this path, so it is worked out with the score's own maths.
Vector2 TunnelPath::GetCenter(float z)
{
    float x = 3.5f * ScoreSin(0.05f * z) + 2.5f * ScoreCos(0.02f * z);
    float y = 3.8f * ScoreCos(0.045f * z) + 2.5f * ScoreSin(0.028f * z) + 1.8f * ScoreSin(0.012f * z);
    return Vector2{x, y};
}

float TunnelPath::GetRoll(float z)
{
    // 2.5 times the sideways slope of the path, so the tube banks into its curves.
    return 2.5f * (0.175f * ScoreCos(0.05f * z) - 0.05f * ScoreSin(0.02f * z));
}

Vector3 TunnelPath::PlaceInCrossSection(float lx, float ly, float z)
{
    Vector2 c = GetCenter(z);
    float r = GetRoll(z);
    float cr = cosf(r);
    float sr = sinf(r);
    return Vector3{c.x + lx * cr - ly * sr, c.y + lx * sr + ly * cr, z};
}
