#version 330
// Bright pass for the glow, second half: the rows' thresholded averages of bloom.fs
// averaged over nine taps down each column, into the quarter-size bloom target.

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D texture0;
uniform vec2 resolution;  // bloom target size in pixels

out vec4 finalColor;

void main()
{
    // Each tap lands on a texel's centre, two texels apart, as the rows' taps were.
    vec2 texelSize = 1.0 / resolution;
    vec3 result = vec3(0.0);
    for (int j = -4; j <= 4; j++) {
        vec2 offset = vec2(0.0, float(j)) * texelSize * 2.0;
        result += texture(texture0, fragTexCoord + offset).rgb;
    }
    finalColor = vec4(result / 9.0, 1.0);
}
