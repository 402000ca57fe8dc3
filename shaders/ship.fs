#version 330
// Ship hull: near-black body with an amber rim and iridescence, breathing gold
// edge lines, and thin fiber streaks carrying a crimson pulse.

in vec3 fragPos;
in vec3 fragNormal;
in vec4 fragColor;

uniform float time;     // seconds
uniform vec3 viewDir;   // world-space direction from the ship toward the camera
uniform float shipHue;  // degrees

out vec4 finalColor;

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

void main()
{
    vec3 N = normalize(fragNormal);
    vec3 V = normalize(viewDir);

    vec3 gold = hsvToRgb(shipHue, 0.9, 1.0);
    vec3 crimson = hsvToRgb(355.0, 0.95, 1.0);

    // Many faces are wound inward, so the rim takes |N.V| and ignores the sign.
    float fresnel = pow(1.0 - abs(dot(N, V)), 2.5);

    vec3 base = vec3(0.025, 0.02, 0.025);

    float iridescentHue = shipHue + fresnel * 40.0 - N.y * 25.0;
    vec3 iridescent = hsvToRgb(iridescentHue, 0.85, 0.9);

    vec3 R = reflect(-V, N);
    float sky = pow(max(R.y * 0.5 + 0.5, 0.0), 3.0);
    vec3 reflection = hsvToRgb(210.0, 0.4, 0.45) * sky;

    vec3 col = base + iridescent * fresnel * 0.9 + reflection * 0.25 + hsvToRgb(shipHue, 0.7, 0.10);

    float edge = 1.0 - fragColor.a;
    float breath = 0.55 + 0.45 * sin(time * 1.1);
    col += gold * edge * breath;

    float streak = pow(sin(fragPos.x * 60.0 + time * 3.0) * 0.5 + 0.5, 10.0);
    float pulse = pow(sin((fragPos.x + time * 6.0) * 0.8 + fragPos.y * 2.0) * 0.5 + 0.5, 5.0);
    col += gold * streak * 0.35;
    col += crimson * streak * pulse * 3.5;

    finalColor = vec4(col, 1.0);
}
