#version 330
// The window pass of the frame: the scene as the alpha-blended copy onto the black
// window leaves it, plus the bloom target stretched over the window as the additive
// composite adds it. Both textures cover the window with the same flipped source, so
// one texture coordinate addresses both.

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D texture0;
uniform sampler2D bloomTexture;

out vec4 finalColor;

void main()
{
    vec4 scene = texture(texture0, fragTexCoord);
    vec3 bloom = texture(bloomTexture, fragTexCoord).rgb;
    finalColor = vec4(scene.rgb * scene.a + bloom, 1.0);
}
