#version 330
// The window pass of the frame: the scene as the alpha-blended copy onto the black
// window leaves it, plus the bloom target stretched over the window as the additive
// composite adds it. Both textures cover the window with the same flipped source, so
// one texture coordinate addresses both.

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D texture0;
uniform sampler2D bloomTexture;
// The most light the bloom may add to a channel: above any it reaches as designed,
// lower for reduced flashing, where a wide glow must not wash the screen out.
uniform float bloomLimit;

out vec4 finalColor;

void main()
{
    vec4 scene = texture(texture0, fragTexCoord);
    vec3 bloom = min(texture(bloomTexture, fragTexCoord).rgb, vec3(bloomLimit));
    finalColor = vec4(scene.rgb * scene.a + bloom, 1.0);
}
