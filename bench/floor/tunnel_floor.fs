#version 330
// The floor of the tunnel's cost, for frame_bench: the tube with nothing on its walls
// but a flat neon tint that the depth fog thins, the least that still shows the tube.
// Runs behind the game's own tunnel.vs.

in vec3 fragWorldPos;

uniform float cameraZ;

out vec4 finalColor;

void main()
{
    float dz = fragWorldPos.z - cameraZ;
    float fog = 1.0 - exp(-0.0006 * dz * dz);
    finalColor = vec4(mix(vec3(0.05, 0.3, 0.4), vec3(0.015, 0.01, 0.03), fog), 1.0);
}
