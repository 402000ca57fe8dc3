#version 330
// Tunnel tube, vertex stage: the tube rides with the camera, and each vertex is bent
// onto the tunnel path and banked with its roll at the vertex's own world depth.

in vec3 vertexPosition;
in vec2 vertexTexCoord;
in vec3 vertexNormal;

uniform mat4 matView;
uniform mat4 matProjection;
uniform float cameraZ;

out vec3 fragWorldPos;
out vec3 fragNormal;
out vec2 fragUV;

// The same path as Tunnel::GetCenter and Tunnel::GetRoll: change both together.
vec2 tunnelCenter(float z)
{
    float x = 3.5 * sin(0.05 * z) + 2.5 * cos(0.02 * z);
    float y = 3.8 * cos(0.045 * z) + 2.5 * sin(0.028 * z) + 1.8 * sin(0.012 * z);
    return vec2(x, y);
}

float tunnelRoll(float z)
{
    return 2.5 * (0.175 * cos(0.05 * z) - 0.05 * sin(0.02 * z));
}

void main()
{
    float wz = vertexPosition.z + cameraZ;
    vec2 c = tunnelCenter(wz);
    float r = tunnelRoll(wz);
    float cr = cos(r);
    float sr = sin(r);
    vec2 p = vertexPosition.xy;
    vec3 worldPos = vec3(c.x + p.x * cr - p.y * sr, c.y + p.x * sr + p.y * cr, wz);
    vec2 n = vertexNormal.xy;

    fragWorldPos = worldPos;
    fragNormal = vec3(n.x * cr - n.y * sr, n.x * sr + n.y * cr, 0.0);
    fragUV = vertexTexCoord;
    // The tube's own vertices already sit in world space once bent: no model matrix.
    gl_Position = matProjection * matView * vec4(worldPos, 1.0);
}
