#version 330
// Gate plate, vertex stage, written as the design gives it: the plate-local and the
// world position, nothing more. Tests draw with it beside shaders/gate.vs.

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
