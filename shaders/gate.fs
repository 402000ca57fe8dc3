#version 330
// Gate plate, fragment stage: a radar-scope disc with the holes cut out of it, covered
// in glyphs, rings, spokes and a turning sweep beam, glowing around its holes and rim.
// A plate near the ship covers the screen twice over, and a software renderer runs
// every line below for every fragment whatever the branches, so only what changes
// across the plate is worked out here: what is the same over a layer comes from the
// vertex stage, and what is the same over a glyph cell from the manager's cell table.

in vec2 fragLocalPos;
flat in vec3 layerNeon;        // thinned by the layer's fog
flat in vec3 layerBase;        // thinned by the layer's fog
flat in vec3 layerFogTint;     // the fog colour weighted by the layer's fog
flat in float layerGlowPulse;
flat in float layerAlpha;
flat in vec3 layerEye;         // camera in plate coordinates: x, y, height squared
flat in float layerTime;
flat in vec4 firstRect;        // centre x, centre y, half-width, half-height (circle: radius, radius)
flat in vec4 otherRect;
flat in float rectHoles;
flat in float circleHole;

uniform sampler2D asciiAtlas;
// One entry per glyph cell, cells -1 to 12 on each axis, row by row: the cell's glyph
// column and row in the atlas, and its glyph brightness before the sweep beam's boost
// (alert cells pulse). The manager fills it each frame from the cells' hashes.
uniform vec4 glyphCells[196];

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

    // 2. Holes. Selects, not branches: both kinds cost the same either way.
    bool inRects = insideRect(p, firstRect) || insideRect(p, otherRect);
    float dRects = min(rectDist(p, firstRect), rectDist(p, otherRect));
    float d = distance(p, firstRect.xy);
    bool inside = circleHole > 0.5 ? d < firstRect.z : rectHoles > 0.5 && inRects;
    float dHole = circleHole > 0.5 ? abs(d - firstRect.z) : (rectHoles > 0.5 ? dRects : 999.0);
    if (inside) discard;

    // 4.
    float angle = atan(p.y, p.x);

    // 5. Glyph cells, inset against bilinear bleeding from the neighbours
    vec2 g = p + vec2(6.0);
    vec2 cell = floor(g);
    vec2 sub = fract(g) * 0.94 + 0.03;
    vec4 cellInfo = glyphCells[int(cell.y) * 14 + int(cell.x) + 15];
    float glyph = texture(asciiAtlas, vec2((cellInfo.x + sub.x) / 8.0, (cellInfo.y + sub.y) / 8.0)).a;

    // 6. Rings
    float ringMajor = abs(fract(r + 0.5) - 0.5);
    float ringMinor = abs(fract(2.0 * r + 0.5) - 0.5) * 0.5;
    float rings = ramp(0.04, 0.0, ringMajor) + 0.35 * ramp(0.02, 0.0, ringMinor);

    // 7. Spokes
    float sf = abs(fract(angle * 12.0 / (2.0 * PI) + 0.5) - 0.5);
    float spokes = ramp(0.03, 0.0, sf) * ramp(0.3, 1.5, r);

    // 8. Sweep beam, its bright head trailing over two radians
    float delta = mod(layerTime * 1.2 - angle + PI, 2.0 * PI) - PI;
    float trail = 1.0 - delta / 2.0;
    float sweep = (delta >= 0.0 && delta < 2.0) ? trail * trail * sqrt(trail) : 0.0;
    sweep *= ramp(0.2, 1.0, r / 6.0);

    // 9. Glyph layer, lit up by the beam
    float amp = cellInfo.z * (0.4 + 4.0 * sweep);

    // 10.-13. Pulse, hole halo, lock ring (hollow right at the edge), outer rim
    float glowPulse = layerGlowPulse;
    float gd = max(dHole, 0.01);
    float glow = exp(-0.55 * gd) * 1.4;
    float lockRing = gd > 0.03 ? ramp(0.25, 0.05, gd) : 0.0;
    float rim = exp(-1.3 * (6.0 - r)) * 0.7;

    // 14. Lighting
    vec2 across = p - layerEye.xy;
    float dist = sqrt(dot(across, across) + layerEye.z);
    float light = 0.5 + 1.5 / (1.0 + 0.04 * dist + 0.003 * dist * dist);

    // Every pattern adds the same neon, so they are summed as plain numbers first:
    // the lit ones (6-9, 11-13), then the emission for the bloom pass (15).
    float lit = 0.35 * rings + 0.3 * spokes + 0.55 * sweep + glyph * amp +
                (glow + 0.8 * lockRing + rim) * glowPulse;
    float emitted = (0.45 * glow + 0.35 * rim + 0.4 * sweep + 0.3 * lockRing) * glowPulse;

    // 16.-18. The colours arrive thinned by the fog, which adds its own tint.
    vec3 col = layerBase * light + layerNeon * (lit * light + emitted) + layerFogTint;
    finalColor = vec4(col, layerAlpha * edgeFade);
}
