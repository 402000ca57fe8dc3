#version 330
// Bright pass for the glow, written step by step as the design gives it: 81 taps,
// each weighted by its own soft-kneed luminance. Tests and the frame benchmark run it
// beside the game's own bright pass.

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D texture0;
uniform vec4 colDiffuse;
uniform vec2 resolution;  // bloom target size in pixels

out vec4 finalColor;

const float threshold = 0.25;
const float knee = 0.1;

void main()
{
    vec2 texelSize = 1.0 / resolution;
    vec3 result = vec3(0.0);
    for (int i = -4; i <= 4; i++) {
        for (int j = -4; j <= 4; j++) {
            // Taps two bloom texels apart widen the halo at no extra cost.
            vec2 offset = vec2(float(i), float(j)) * texelSize * 2.0;
            vec3 s = texture(texture0, fragTexCoord + offset).rgb;
            float b = dot(s, vec3(0.2126, 0.7152, 0.0722));
            float soft = max(b - threshold + knee, 0.0);
            float weight = min(soft * soft / (4.0 * knee + 0.00001), 1.0);
            result += s * weight;
        }
    }
    result /= 81.0;
    finalColor = vec4(result, 1.0);
}
