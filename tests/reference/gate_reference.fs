#version 330
// Gate plate, fragment stage, written step by step as the design gives it, every term
// worked out per fragment. Tests render with it beside shaders/gate.fs and compare.

in vec2 fragLocalPos;
in vec3 fragWorldPos;

uniform float time;
uniform float cameraZ;
uniform vec3 cameraPos;
uniform float fogEnabled;
uniform sampler2D asciiAtlas;
uniform int holeShape;
uniform vec4 holeRect;
uniform vec4 holeRect2;
uniform float gateHue;
uniform float passed;

out vec4 finalColor;

const float PI = 3.14159265;

vec3 hsvToRgb(float h, float s, float v)
{
    float h6 = mod(h, 360.0) / 60.0;
    float c = v * s;
    float x = c * (1.0 - abs(mod(h6, 2.0) - 1.0));
    float m = v - c;
    vec3 rgb;
    if (h6 < 1.0) rgb = vec3(c, x, 0.0);
    else if (h6 < 2.0) rgb = vec3(x, c, 0.0);
    else if (h6 < 3.0) rgb = vec3(0.0, c, x);
    else if (h6 < 4.0) rgb = vec3(0.0, x, c);
    else if (h6 < 5.0) rgb = vec3(x, 0.0, c);
    else rgb = vec3(c, 0.0, x);
    return rgb + vec3(m);
}

// S(a, b, t); falls from 1 to 0 when a > b.
float S(float a, float b, float t)
{
    float u = clamp((t - a) / (b - a), 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

bool insideRect(vec2 p, vec4 r)
{
    return r.x - r.z < p.x && p.x < r.x + r.z && r.y - r.w < p.y && p.y < r.y + r.w;
}

float rectDist(vec2 p, vec4 r)
{
    return min(min(abs(p.x - (r.x - r.z)), abs(p.x - (r.x + r.z))),
               min(abs(p.y - (r.y - r.w)), abs(p.y - (r.y + r.w))));
}

void main()
{
    // 1. Disc
    vec2 p = fragLocalPos;
    float r = length(p);
    if (r > 6.0) discard;
    float edgeFade = 1.0 - S(5.5, 6.0, r);

    // 2. Holes
    bool inside = false;
    float dHole = 999.0;
    if (holeShape == 0) {
        inside = insideRect(p, holeRect);
        dHole = rectDist(p, holeRect);
    } else if (holeShape == 1) {
        float d = distance(p, holeRect.xy);
        inside = d < holeRect.z;
        dHole = abs(d - holeRect.z);
    } else if (holeShape == 2) {
        inside = insideRect(p, holeRect) || insideRect(p, holeRect2);
        dHole = min(rectDist(p, holeRect), rectDist(p, holeRect2));
    }
    if (inside) discard;

    // 3. Colours
    vec3 neon = hsvToRgb(gateHue, 0.9, 1.0);
    vec3 col = hsvToRgb(gateHue, 0.6, 0.03);
    if (passed > 0.5) neon = neon + (vec3(1.0) - neon) * 0.35;

    // 4.
    float angle = atan(p.y, p.x);

    // 5. Glyph cells
    vec2 g = p + vec2(6.0);
    vec2 cell = floor(g);
    vec2 sub = fract(g) * 0.94 + 0.03;
    float gi = floor(fract(sin(cell.x * 12.9898 + cell.y * 78.233) * 43758.5453) * 64.0);
    float gx = mod(gi, 8.0);
    float gy = floor(gi / 8.0);
    float glyph = texture(asciiAtlas, vec2((gx + sub.x) / 8.0, (gy + sub.y) / 8.0)).a;
    float cellSeed = fract(sin(cell.x * 5.31 + cell.y * 11.71) * 17371.5453);
    float alert = cellSeed >= 0.92 ? 1.0 : 0.0;
    float cellBase = 0.10 + 0.45 * alert;

    // 6. Rings
    float ringMajor = abs(fract(r + 0.5) - 0.5);
    float ringMinor = abs(fract(2.0 * r + 0.5) - 0.5) * 0.5;
    float rings = S(0.04, 0.0, ringMajor) + 0.35 * S(0.02, 0.0, ringMinor);
    col += neon * rings * 0.35;

    // 7. Spokes
    float sf = abs(fract(angle * 12.0 / (2.0 * PI) + 0.5) - 0.5);
    float spokes = S(0.03, 0.0, sf) * S(0.3, 1.5, r);
    col += neon * spokes * 0.3;

    // 8. Sweep beam
    float delta = mod(time * 1.2 - angle + PI, 2.0 * PI) - PI;
    float sweep = (delta >= 0.0 && delta < 2.0) ? pow(1.0 - delta / 2.0, 2.5) : 0.0;
    sweep = sweep * S(0.2, 1.0, r / 6.0);
    col += neon * sweep * 0.55;

    // 9. Glyph layer
    float scanBoost = 0.4 + 4.0 * sweep;
    float alertPulse = alert * (0.5 + 0.5 * sin(time * 6.0 + cellSeed * 12.0));
    float amp = (cellBase + 0.35 * alertPulse) * scanBoost;
    col += neon * glyph * amp;

    // 10. Pulse
    float glowPulse = (0.6 + 0.4 * sin(time * 1.8)) * (0.9 + 0.1 * sin(time * 7.0 + fragWorldPos.z * 0.3));

    // 11. Hole halo
    float gd = max(dHole, 0.01);
    float glow = exp(-0.55 * gd) * 1.4;
    col += neon * glow * glowPulse;

    // 12. Lock ring
    float lockRing = gd > 0.03 ? S(0.25, 0.05, gd) : 0.0;
    col += neon * lockRing * glowPulse * 0.8;

    // 13. Outer rim
    float rim = exp(-1.3 * (6.0 - r)) * 0.7;
    col += neon * rim * glowPulse;

    // 14. Lighting
    float dist = distance(fragWorldPos, cameraPos);
    float atten = 1.0 / (1.0 + 0.04 * dist + 0.003 * dist * dist);
    col = col * (0.5 + 1.5 * atten);

    // 15. Emission for the bloom pass
    col += neon * (0.45 * glow + 0.35 * rim + 0.4 * sweep + 0.3 * lockRing) * glowPulse;

    // 16.
    float alpha = 0.9 * edgeFade;

    // 17. Fog
    if (fogEnabled > 0.5) {
        float dz = abs(fragWorldPos.z - cameraZ);
        float fog = clamp(1.0 - exp(-0.0009 * dz * dz), 0.0, 1.0);
        vec3 fogColour = vec3(0.015, 0.01, 0.03) + hsvToRgb(gateHue, 0.55, 0.08);
        col = col + (fogColour - col) * fog;
        alpha = alpha * (1.0 - 0.5 * fog);
    }

    // 18.
    finalColor = vec4(col, alpha);
}
