#version 330
// Tunnel walls, fragment stage, written step by step as the design gives it. Tests
// render with it beside the game's shaders/tunnel.fs and compare the two images.

in vec3 fragWorldPos;
in vec3 fragNormal;
in vec2 fragUV;

uniform float time;
uniform float cameraZ;
uniform vec3 cameraPos;
uniform vec3 cameraDir;
uniform float fogEnabled;
uniform float behindHue;
uniform float aheadHue;
uniform float behindGateZ;
uniform float aheadGateZ;
uniform sampler2D asciiAtlas;

out vec4 finalColor;

float hash(float n)
{
    return fract(sin(n * 127.1) * 43758.5453);
}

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

float fall(float e, float d)
{
    float s = clamp(d / e, 0.0, 1.0);
    return 1.0 - s * s * (3.0 - 2.0 * s);
}

void main()
{
    float angle = fragUV.x;
    float wz = fragWorldPos.z;

    // 1. Hue between the gate ahead and the gate behind, the short way round.
    float gap = max(behindGateZ - aheadGateZ, 0.001);
    float f = clamp((wz - aheadGateZ) / gap, 0.0, 1.0);
    float d = behindHue - aheadHue;
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    float localHue = aheadHue + d * f;
    if (localHue < 0.0) localHue += 360.0;
    if (localHue >= 360.0) localHue -= 360.0;

    // 2. Base colour.
    vec3 base = hsvToRgb(localHue, 0.7, 0.04);

    // 3. Breath.
    float breath = 0.55 + 0.45 * sin(time * 1.1);

    // 4. Neon grid.
    float gridLine = abs(fract(wz / 2.0 + 0.5) - 0.5) * 2.0;
    float gridRing = abs(fract(angle * 8.0 + 0.5) - 0.5) * 2.0;
    float grid = fall(0.06, gridLine) + 0.5 * fall(0.04, gridRing);
    vec3 neon = hsvToRgb(localHue, 0.9, 1.0);
    base += neon * grid * (0.35 + 0.45 * breath);

    // 5. Fibres.
    float fc = angle * 24.0;
    float id = floor(fc);
    float ff = fract(fc) + 0.03 * sin(wz * 0.3 + id * 1.1);
    float band = smoothstep(0.0, 0.08, ff) * (1.0 - smoothstep(0.92, 1.0, ff));
    float fibre = pow(1.0 - band, 12.0);

    // 6. Fibre hue.
    float pick = hash(id + 3.7);
    float hue;
    if (pick < 0.35) hue = 180.0;
    else if (pick < 0.65) hue = 120.0;
    else if (pick < 0.80) hue = 320.0;
    else if (pick < 0.90) hue = 45.0;
    else if (pick < 0.97) hue = 280.0;
    else hue = 350.0;
    hue += hash(id * 7.3) * 8.0 - 4.0;
    vec3 fibreColour = hsvToRgb(hue, 0.9, 1.0) * fibre;

    // 7. Speed pulse.
    float p = pow(sin((wz + time * 18.0) * 0.5 + id * 0.7) * 0.5 + 0.5, 6.0);
    fibreColour *= 1.0 + 3.5 * p;
    base += fibreColour * (0.5 + 0.6 * breath);

    // 8. Scan rings.
    float scan = pow(sin(wz * 0.8 + time * 2.5) * 0.5 + 0.5, 14.0) * 0.8;
    base += neon * scan * (0.7 + 0.6 * breath);

    // 9. Lighting.
    vec3 N = normalize(fragNormal);
    vec3 toCam = cameraPos - fragWorldPos;
    float dist = length(toCam);
    vec3 L = toCam / dist;
    float atten = 1.0 / (1.0 + 0.06 * dist + 0.004 * dist * dist);
    float NdotL = max(dot(N, L), 0.0);
    float spot = smoothstep(0.5, 0.85, dot(normalize(fragWorldPos - cameraPos), normalize(cameraDir)));
    float lighting = 0.06 + NdotL * atten * spot * 3.0;
    vec3 col = base * lighting;

    // 10. Emissive neon.
    float emissive = 1.0 - smoothstep(0.0, 80.0, abs(wz - cameraZ));
    col += (neon * grid * 0.25 + fibreColour * 0.18) * emissive * (0.6 + 0.7 * breath);

    // 11. Glyph wall.
    float col48 = floor(angle * 48.0);
    float row = floor(wz);
    float g = floor(fract(sin(col48 * 12.9898 + row * 78.233) * 43758.5453) * 64.0);
    float gx = mod(g, 8.0);
    float gy = floor(g / 8.0);
    float u = fract(angle * 48.0) * 0.94 + 0.03;
    float v = fract(wz) * 0.94 + 0.03;
    float coverage = texture(asciiAtlas, vec2((gx + u) / 8.0, (gy + v) / 8.0)).a;
    float shift = (fract(sin(col48 * 5.31 + row * 11.71) * 17371.5453) - 0.5) * 120.0;
    vec3 cellColour = hsvToRgb(localHue + shift, 0.95, 1.0);
    float seed = fract(sin(col48 * 1.7 + row * 3.5) * 313.7);
    float tw = pow(sin(time * 1.3 + seed * 6.28) * 0.5 + 0.5, 4.0);
    float intensity = 0.20 + 0.85 * tw;
    col += cellColour * coverage * intensity * emissive;

    // 12. Gate light.
    float dGate = min(abs(wz - behindGateZ), abs(wz - aheadGateZ));
    col += hsvToRgb(localHue, 0.95, 1.0) * exp(-0.18 * dGate) * (0.45 + 0.35 * breath);

    // 13. Fog.
    if (fogEnabled > 0.5) {
        float dz = abs(wz - cameraZ);
        float fogFactor = clamp(1.0 - exp(-0.0006 * dz * dz), 0.0, 1.0);
        vec3 fogColour = vec3(0.015, 0.01, 0.03) + hsvToRgb(localHue, 0.55, 0.07) * (0.7 + 0.4 * breath);
        col = mix(col, fogColour, fogFactor);
    }

    // 14. Opaque.
    finalColor = vec4(col, 1.0);
}
