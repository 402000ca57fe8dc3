#version 330
// Gate plate, vertex stage: hands the plate-local position to the hole and radar
// patterns, and the world position to the lighting and fog.

in vec3 vertexPosition;

uniform mat4 mvp;
uniform mat4 matModel;

out vec2 fragLocalPos;
out vec3 fragWorldPos;

void main()
{
    fragLocalPos = vertexPosition.xy;
    fragWorldPos = (matModel * vec4(vertexPosition, 1.0)).xyz;
    gl_Position = mvp * vec4(vertexPosition, 1.0);
}
