#version 330
// Gate plate, fragment stage: a radar-scope disc with the holes cut out of it, covered
// in glyphs, rings, spokes and a turning sweep beam, glowing around its holes and rim.

in vec2 fragLocalPos;
in vec3 fragWorldPos;
flat in vec3 layerNeon;       // colours, pulse and fog of this layer, from the vertex stage
flat in vec3 layerBase;
flat in float layerGlowPulse;
flat in float layerFog;
flat in vec3 layerFogColour;

uniform float time;
uniform vec3 cameraPos;
uniform sampler2D asciiAtlas;

uniform int holeShape;   // 0 one rectangle, 1 one circle, 2 two rectangles
uniform vec4 holeRect;   // centre x, centre y, half-width, half-height (circle: radius, radius)
uniform vec4 holeRect2;

out vec4 finalColor;

const float PI = 3.14159265;
const float discRadius = 6.0;

// smoothstep that may also fall (a > b), which GLSL's own leaves undefined.
float ramp(float a, float b, float t)
{
    float u = clamp((t - a) / (b - a), 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

bool insideRect(vec2 p, vec4 r)
{
    return r.x - r.z < p.x && p.x < r.x + r.z && r.y - r.w < p.y && p.y < r.y + r.w;
}

// Distance to the nearest of the lines carrying the rectangle's edges, so the halo
// also runs along their extensions across the disc.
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
    if (r > discRadius) discard;
    float edgeFade = 1.0 - ramp(5.5, 6.0, r);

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

    // 3. Colours (hsvToRgb of the gate hue, whiter once passed)
    vec3 neon = layerNeon;
    vec3 col = layerBase;

    // 4.
    float angle = atan(p.y, p.x);

    // 5. Glyph cells, inset against bilinear bleeding from the neighbours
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
    float rings = ramp(0.04, 0.0, ringMajor) + 0.35 * ramp(0.02, 0.0, ringMinor);
    col += neon * rings * 0.35;

    // 7. Spokes
    float sf = abs(fract(angle * 12.0 / (2.0 * PI) + 0.5) - 0.5);
    float spokes = ramp(0.03, 0.0, sf) * ramp(0.3, 1.5, r);
    col += neon * spokes * 0.3;

    // 8. Sweep beam, its bright head trailing over two radians
    float delta = mod(time * 1.2 - angle + PI, 2.0 * PI) - PI;
    float trail = 1.0 - delta / 2.0;
    float sweep = (delta >= 0.0 && delta < 2.0) ? trail * trail * sqrt(trail) : 0.0;
    sweep *= ramp(0.2, 1.0, r / 6.0);
    col += neon * sweep * 0.55;

    // 9. Glyph layer, lit up by the beam
    float scanBoost = 0.4 + 4.0 * sweep;
    float alertPulse = alert > 0.5 ? 0.5 + 0.5 * sin(time * 6.0 + cellSeed * 12.0) : 0.0;
    float amp = (cellBase + 0.35 * alertPulse) * scanBoost;
    col += neon * glyph * amp;

    // 10. Pulse
    float glowPulse = layerGlowPulse;

    // 11. Hole halo
    float gd = max(dHole, 0.01);
    float glow = exp(-0.55 * gd) * 1.4;
    col += neon * glow * glowPulse;

    // 12. Lock ring, hollow right at the edge
    float lockRing = gd > 0.03 ? ramp(0.25, 0.05, gd) : 0.0;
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

    // 17. Fog, a little thicker than the walls' and tinted with the gate's hue
    col = col + (layerFogColour - col) * layerFog;
    alpha = alpha * (1.0 - 0.5 * layerFog);

    // 18.
    finalColor = vec4(col, alpha);
}
