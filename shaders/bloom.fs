#version 330
// Bright pass for the glow, first half: a soft-kneed luminance threshold averaged over
// nine taps along each row of the scene, written into a quarter-size target.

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
    // The 9 x 9 average of the thresholded taps is the average over columns of the
    // average over rows: this pass takes the rows, bloom_columns.fs the columns. Taps
    // two bloom texels apart widen the halo at no extra cost.
    // The offset is worked out as the 81-tap pass works it out: at a window size a
    // multiple of 16 the taps land on scene texel edges, where its rounding picks the texel.
    vec2 texelSize = 1.0 / resolution;
    vec3 result = vec3(0.0);
    for (int i = -4; i <= 4; i++) {
        vec2 offset = vec2(float(i), 0.0) * texelSize * 2.0;
        vec3 s = texture(texture0, fragTexCoord + offset).rgb;
        float b = dot(s, vec3(0.2126, 0.7152, 0.0722));
        float soft = max(b - threshold + knee, 0.0);
        float weight = min(soft * soft / (4.0 * knee + 0.00001), 1.0);
        result += s * weight;
    }
    finalColor = vec4(result / 9.0, 1.0);
}
