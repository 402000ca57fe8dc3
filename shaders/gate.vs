#version 330
// Gate plate, vertex stage: hands the plate-local position to the hole and radar
// patterns and the world position to the lighting. What is the same all over one
// layer (its colours, pulse and fog) is worked out here once, not per fragment.

in vec3 vertexPosition;

uniform mat4 mvp;
uniform mat4 matModel;
uniform float time;
uniform float cameraZ;
uniform float fogEnabled;
uniform float gateHue;
uniform float passed;

out vec2 fragLocalPos;
out vec3 fragWorldPos;
flat out vec3 layerNeon;
flat out vec3 layerBase;
flat out float layerGlowPulse;
flat out float layerFog;
flat out vec3 layerFogColour;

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
    fragLocalPos = vertexPosition.xy;
    fragWorldPos = (matModel * vec4(vertexPosition, 1.0)).xyz;

    // A passed gate flashes towards white.
    vec3 neon = hsvToRgb(gateHue, 0.9, 1.0);
    if (passed > 0.5) neon = neon + (vec3(1.0) - neon) * 0.35;
    layerNeon = neon;
    layerBase = hsvToRgb(gateHue, 0.6, 0.03);
    // The plate is flat in z, so its pulse and fog are the same all over a layer.
    layerGlowPulse = (0.6 + 0.4 * sin(time * 1.8)) * (0.9 + 0.1 * sin(time * 7.0 + fragWorldPos.z * 0.3));
    float dz = abs(fragWorldPos.z - cameraZ);
    layerFog = fogEnabled > 0.5 ? clamp(1.0 - exp(-0.0009 * dz * dz), 0.0, 1.0) : 0.0;
    layerFogColour = vec3(0.015, 0.01, 0.03) + hsvToRgb(gateHue, 0.55, 0.08);

    gl_Position = mvp * vec4(vertexPosition, 1.0);
}
