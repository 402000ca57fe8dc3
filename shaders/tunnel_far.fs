#version 330
// Tunnel walls beyond the fog horizon, fragment stage. Past 110 units of depth the
// fog leaves less than 0.0008 of the wall's own light (under 0.2 of an 8-bit step at
// its brightest, and the glyphs and the neon glow have died out by 80 units), so the
// wall there is its fog colour plus the only light that can still show: the gates'.
// Those far rings are a few pixels each, and running the whole wall for them was a
// large part of the tunnel's cost on a software renderer.

in vec3 fragWorldPos;
flat in float fragBreath;

uniform float cameraZ;
uniform float fogEnabled;
uniform float behindHue;
uniform float aheadHue;
uniform float behindGateZ;
uniform float aheadGateZ;

out vec4 finalColor;

// As in tunnel.fs.
vec3 pureHueOf(float h)
{
    vec3 k = mod(h * (1.0 / 60.0) + vec3(0.0, 4.0, 2.0), 6.0);
    return clamp(abs(k - 3.0) - 1.0, 0.0, 1.0);
}

vec3 shade(vec3 pureHue, float s, float v)
{
    return v * ((1.0 - s) + s * pureHue);
}

void main()
{
    float wz = fragWorldPos.z;
    float gap = max(behindGateZ - aheadGateZ, 0.001);
    float f = clamp((wz - aheadGateZ) / gap, 0.0, 1.0);
    float d = behindHue - aheadHue;
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    float localHue = aheadHue + d * f;
    if (localHue < 0.0) localHue += 360.0;
    if (localHue >= 360.0) localHue -= 360.0;
    vec3 pureHue = pureHueOf(localHue);
    float breath = fragBreath;

    float dGate = min(abs(wz - behindGateZ), abs(wz - aheadGateZ));
    vec3 col = shade(pureHue, 0.95, 1.0) * exp(-0.18 * dGate) * (0.45 + 0.35 * breath);

    // Tunnel::Draw always has the fog on; without it nothing here stands in for the wall.
    float dz = abs(wz - cameraZ);
    float fogFactor = fogEnabled > 0.5 ? clamp(1.0 - exp(-0.0006 * dz * dz), 0.0, 1.0) : 0.0;
    vec3 fogColour = vec3(0.015, 0.01, 0.03) + shade(pureHue, 0.55, 0.07) * (0.7 + 0.4 * breath);
    finalColor = vec4(mix(col, fogColour, fogFactor), 1.0);
}
