#version 330
// Ship hull vertex stage: places the dart and hands its model-space position,
// face normal and edge marker to the hull shading.

in vec3 vertexPosition;
in vec2 vertexTexCoord;
in vec3 vertexNormal;
in vec4 vertexColor;

uniform mat4 mvp;

out vec3 fragPos;
out vec3 fragNormal;
out vec4 fragColor;

void main()
{
    // Left in model space: the fibers are laid out along the hull, not the world.
    fragPos = vertexPosition;
    fragNormal = vertexNormal;
    fragColor = vertexColor;
    gl_Position = mvp * vec4(vertexPosition, 1.0);
}
