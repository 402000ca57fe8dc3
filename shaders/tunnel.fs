#version 330
// Tunnel walls, fragment stage: neon grid, fibres with speed pulses, scan rings, the
// glyph wall, gate light and hue-tinted fog, all from the fragment's world position.

in vec3 fragWorldPos;
in vec2 fragAcross;
in vec2 fragUV;
flat in float fragBreath;
flat in float fragFibreBase;
flat in vec3 fragFibreBelow;
flat in vec3 fragFibreAt;
flat in vec3 fragFibreAbove;

uniform float time;
uniform float cameraZ;
uniform vec3 cameraPos;
uniform vec3 cameraDir;
uniform float fogEnabled;
uniform float scanGain;  // 1 as designed, lower for reduced flashing
uniform float behindHue;
uniform float aheadHue;
uniform float behindGateZ;
uniform float aheadGateZ;
uniform sampler2D asciiAtlas;

out vec4 finalColor;

// Every pixel of the screen runs this, on the software renderer too, where each sine
// is dear: the breath and the fibre colours come from the vertex stage, smooth waves
// use a short sine, powers are multiplied out, hues become colours without branches
// (every branch would run), and the wall's one hue is converted once for all its
// colours. The glyph atlas has no mipmaps, so its fetch skips the level choice.

// sin for smooth waves, good to four millionths. The glyph hashes keep the built-in
// sin: they magnify its last digits.
float waveSin(float x)
{
    float k = floor(x * 0.15915494 + 0.5);
    float r = (x - k * 6.28125) - k * 0.0019353072;  // x - 2 pi k, within [-pi, pi]
    if (r > 1.5707964) r = 3.1415927 - r;
    if (r < -1.5707964) r = -3.1415927 - r;
    float r2 = r * r;
    return r * (1.0 + r2 * (-0.16666667 + r2 * (0.0083333333 + r2 * (-0.00019841270
        + r2 * 2.7557319e-6))));
}

// The fully saturated, full-value colour of hue h degrees: each channel is a clamped
// triangle wave of the hue, the same piecewise lines the six-sector form picks.
vec3 pureHueOf(float h)
{
    vec3 k = mod(h * (1.0 / 60.0) + vec3(0.0, 4.0, 2.0), 6.0);
    return clamp(abs(k - 3.0) - 1.0, 0.0, 1.0);
}

// hsvToRgb(h, s, v) from the fully saturated, full-value colour of the same hue.
vec3 shade(vec3 pureHue, float s, float v)
{
    return v * ((1.0 - s) + s * pureHue);
}

float fall(float e, float d)
{
    float s = clamp(d / e, 0.0, 1.0);
    return 1.0 - s * s * (3.0 - 2.0 * s);
}

void main()
{
    float angle = fragUV.x;
    float wz = fragWorldPos.z;

    // Hue between the gate ahead and the gate behind, the short way round.
    float gap = max(behindGateZ - aheadGateZ, 0.001);
    float f = clamp((wz - aheadGateZ) / gap, 0.0, 1.0);
    float d = behindHue - aheadHue;
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    float localHue = aheadHue + d * f;
    if (localHue < 0.0) localHue += 360.0;
    if (localHue >= 360.0) localHue -= 360.0;
    vec3 pureHue = pureHueOf(localHue);

    vec3 base = shade(pureHue, 0.7, 0.04);
    float breath = fragBreath;

    // Neon grid: rings every 2 units of depth, 8 lines around.
    float gridLine = abs(fract(wz / 2.0 + 0.5) - 0.5) * 2.0;
    float gridRing = abs(fract(angle * 8.0 + 0.5) - 0.5) * 2.0;
    float grid = fall(0.06, gridLine) + 0.5 * fall(0.04, gridRing);
    vec3 neon = shade(pureHue, 0.9, 1.0);
    base += neon * grid * (0.35 + 0.45 * breath);

    // Fibres: thin bright lines at the edges of 24 bands around the tube.
    float fc = angle * 24.0;
    float id = floor(fc);
    float ff = fract(fc) + 0.03 * waveSin(wz * 0.3 + id * 1.1);
    float band = smoothstep(0.0, 0.08, ff) * (1.0 - smoothstep(0.92, 1.0, ff));
    float edge = 1.0 - band;
    float edge2 = edge * edge;
    float edge4 = edge2 * edge2;
    float fibre = edge4 * edge4 * edge4;
    float rel = id - fragFibreBase;
    vec3 fibreColour = (rel < -0.5 ? fragFibreBelow : (rel > 0.5 ? fragFibreAbove : fragFibreAt)) * fibre;

    // Speed pulses running along the fibres.
    float wave = waveSin((wz + time * 18.0) * 0.5 + id * 0.7) * 0.5 + 0.5;
    float wave2 = wave * wave;
    float p = wave2 * wave2 * wave2;
    fibreColour *= 1.0 + 3.5 * p;
    base += fibreColour * (0.5 + 0.6 * breath);

    // Scan rings sweeping down the tube.
    float sweep = waveSin(wz * 0.8 + time * 2.5) * 0.5 + 0.5;
    float sweep2 = sweep * sweep;
    float sweep4 = sweep2 * sweep2;
    float sweep8 = sweep4 * sweep4;
    float scan = sweep8 * sweep4 * sweep2 * (0.8 * scanGain);
    base += neon * scan * (0.7 + 0.6 * breath);

    // A spot light at the camera.
    vec3 N = vec3(normalize(fragAcross), 0.0);
    vec3 toCam = cameraPos - fragWorldPos;
    float dist = length(toCam);
    vec3 L = toCam / dist;
    float atten = 1.0 / (1.0 + 0.06 * dist + 0.004 * dist * dist);
    float NdotL = max(dot(N, L), 0.0);
    float spot = smoothstep(0.5, 0.85, dot(-L, cameraDir));  // cameraDir arrives normalised
    float lighting = 0.06 + NdotL * atten * spot * 3.0;
    vec3 col = base * lighting;

    // The neon glows on its own near the camera.
    float dz = abs(wz - cameraZ);
    float emissive = 1.0 - smoothstep(0.0, 80.0, dz);
    col += (neon * grid * 0.25 + fibreColour * 0.18) * emissive * (0.6 + 0.7 * breath);

    // Glyph wall: 48 columns around, one row per unit of depth, inset so that
    // bilinear filtering does not reach into the neighbouring glyph.
    float col48 = floor(angle * 48.0);
    float row = floor(wz);
    float g = floor(fract(sin(col48 * 12.9898 + row * 78.233) * 43758.5453) * 64.0);
    float gx = mod(g, 8.0);
    float gy = floor(g / 8.0);
    float u = fract(angle * 48.0) * 0.94 + 0.03;
    float v = fract(wz) * 0.94 + 0.03;
    float coverage = textureLod(asciiAtlas, vec2((gx + u) / 8.0, (gy + v) / 8.0), 0.0).a;
    float shift = (fract(sin(col48 * 5.31 + row * 11.71) * 17371.5453) - 0.5) * 120.0;
    vec3 cellColour = shade(pureHueOf(localHue + shift), 0.95, 1.0);
    float seed = fract(sin(col48 * 1.7 + row * 3.5) * 313.7);
    float twinkle = waveSin(time * 1.3 + seed * 6.28) * 0.5 + 0.5;
    float twinkle2 = twinkle * twinkle;
    float intensity = 0.20 + 0.85 * twinkle2 * twinkle2;
    col += cellColour * coverage * intensity * emissive;

    // Light spilling from the gates on either side.
    float dGate = min(abs(wz - behindGateZ), abs(wz - aheadGateZ));
    col += shade(pureHue, 0.95, 1.0) * exp(-0.18 * dGate) * (0.45 + 0.35 * breath);

    // Hue-tinted fog by depth distance.
    if (fogEnabled > 0.5) {
        float fogFactor = clamp(1.0 - exp(-0.0006 * dz * dz), 0.0, 1.0);
        vec3 fogColour = vec3(0.015, 0.01, 0.03) + shade(pureHue, 0.55, 0.07) * (0.7 + 0.4 * breath);
        col = mix(col, fogColour, fogFactor);
    }

    finalColor = vec4(col, 1.0);
}
