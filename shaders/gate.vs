#version 330
// Gate plate, vertex stage: hands the plate-local position to the hole and radar
// patterns. What is the same all over one layer (its colours, pulse, fog, where the
// camera stands, which holes it has) is worked out here once, not per fragment.

in vec3 vertexPosition;

uniform mat4 mvp;
uniform mat4 matModel;
uniform float time;
uniform float cameraZ;
uniform vec3 cameraPos;
uniform float fogEnabled;
uniform float gateHue;
uniform float passed;
// 0 as designed; 1 for reduced flashing: a passed gate keeps its colour, and a plate
// dims and thins as it comes close, so that neither its arrival nor its passing
// changes the whole screen at once.
uniform float softGlow;
uniform int holeShape;   // 0 one rectangle, 1 one circle, 2 two rectangles
uniform vec4 holeRect;
uniform vec4 holeRect2;

out vec2 fragLocalPos;
// The layer sits at one depth, so its fog is one number: the neon and the base come
// already thinned by it, and the fog colour already weighted by it.
flat out vec3 layerNeon;
flat out vec3 layerBase;
flat out vec3 layerFogTint;
flat out float layerGlowPulse;
flat out float layerAlpha;      // before the edge fade
// The camera in the plate's own frame: x, y, and the square of its height above the
// plate. The plate is only turned and moved, so distances are the same as in the world.
flat out vec3 layerEye;
// The plate's own uniforms, handed on unchanged: a software renderer fetches a flat
// input more cheaply than a uniform.
flat out float layerTime;
flat out vec4 firstRect;
flat out vec4 otherRect;        // the second rectangle; the first again on a one-rectangle plate
flat out float rectHoles;       // 1 on shapes 0 and 2
flat out float circleHole;      // 1 on shape 1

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
    vec3 worldPos = (matModel * vec4(vertexPosition, 1.0)).xyz;

    // A passed gate flashes towards white.
    vec3 neon = hsvToRgb(gateHue, 0.9, 1.0);
    if (passed > 0.5) neon = neon + (vec3(1.0) - neon) * (0.35 * (1.0 - softGlow));
    float dz = abs(worldPos.z - cameraZ);
    float near = smoothstep(1.0, 8.0, dz);
    neon *= mix(1.0, 0.2 + 0.8 * near, softGlow);
    float fog = fogEnabled > 0.5 ? clamp(1.0 - exp(-0.0009 * dz * dz), 0.0, 1.0) : 0.0;
    vec3 fogColour = vec3(0.015, 0.01, 0.03) + hsvToRgb(gateHue, 0.55, 0.08);
    layerNeon = neon * (1.0 - fog);
    layerBase = hsvToRgb(gateHue, 0.6, 0.03) * (1.0 - fog);
    layerFogTint = fogColour * fog;
    layerGlowPulse = (0.6 + 0.4 * sin(time * 1.8)) * (0.9 + 0.1 * sin(time * 7.0 + worldPos.z * 0.3));
    layerAlpha = 0.9 * (1.0 - 0.5 * fog) * mix(1.0, 0.4 + 0.6 * near, softGlow);

    // The inverse of a turn and a move: undo the move, then turn back (transposed).
    vec3 eye = (cameraPos - matModel[3].xyz) * mat3(matModel);
    layerEye = vec3(eye.xy, eye.z * eye.z);

    layerTime = time;
    firstRect = holeRect;
    // One rectangle is two identical ones, so both rectangle shapes share one path.
    otherRect = holeShape == 2 ? holeRect2 : holeRect;
    rectHoles = holeShape == 0 || holeShape == 2 ? 1.0 : 0.0;
    circleHole = holeShape == 1 ? 1.0 : 0.0;

    gl_Position = mvp * vec4(vertexPosition, 1.0);
}
