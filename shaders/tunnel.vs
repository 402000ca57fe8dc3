#version 330
// Tunnel tube, vertex stage: the tube rides with the camera, and each vertex is bent
// onto the tunnel path and banked with its roll at the vertex's own world depth.

in vec3 vertexPosition;
in vec2 vertexTexCoord;
in vec3 vertexNormal;

uniform mat4 matView;
uniform mat4 matProjection;
uniform float cameraZ;
uniform float time;

out vec3 fragWorldPos;
out vec3 fragNormal;   // the whole normal, for fragment stages that read it so
out vec2 fragUV;
out vec2 fragAcross;   // the same normal without its depth part, which is zero: one
                       // value fewer to interpolate for every pixel

// Values the fragment stage would otherwise work out again for every pixel: the
// breath, which depends on the time alone, and the colours of the fibres a triangle
// can show. A triangle spans less than one fibre's width around the tube, so it shows
// at most the fibres numbered floor(u * 24) - 1 and floor(u * 24) at its last vertex,
// or floor(u * 24) and floor(u * 24) + 1 at its first; all three are passed along.
flat out float fragBreath;
flat out float fragFibreBase;
flat out vec3 fragFibreBelow;
flat out vec3 fragFibreAt;
flat out vec3 fragFibreAbove;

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

float hash(float n)
{
    return fract(sin(n * 127.1) * 43758.5453);
}

vec3 hsvToRgb(float h, float s, float v)
{
    float h6 = mod(h, 360.0) / 60.0;
    float c = v * s;
    float x = c * (1.0 - abs(mod(h6, 2.0) - 1.0));
    float m = v - c;
    vec3 rgb;
    if (h6 < 1.0) rgb = vec3(c, x, 0.0);
    else if (h6 < 2.0) rgb = vec3(x, c, 0.0);
    else if (h6 < 3.0) rgb = vec3(0.0, c, x);
    else if (h6 < 4.0) rgb = vec3(0.0, x, c);
    else if (h6 < 5.0) rgb = vec3(x, 0.0, c);
    else rgb = vec3(c, 0.0, x);
    return rgb + vec3(m);
}

// The full-brightness colour of fibre number id, before its shape and pulse.
vec3 fibreColour(float id)
{
    float pick = hash(id + 3.7);
    float hue;
    if (pick < 0.35) hue = 180.0;
    else if (pick < 0.65) hue = 120.0;
    else if (pick < 0.80) hue = 320.0;
    else if (pick < 0.90) hue = 45.0;
    else if (pick < 0.97) hue = 280.0;
    else hue = 350.0;
    hue += hash(id * 7.3) * 8.0 - 4.0;
    return hsvToRgb(hue, 0.9, 1.0);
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
    fragAcross = fragNormal.xy;
    fragBreath = 0.55 + 0.45 * sin(time * 1.1);
    float fibre = floor(vertexTexCoord.x * 24.0);
    fragFibreBase = fibre;
    fragFibreBelow = fibreColour(fibre - 1.0);
    fragFibreAt = fibreColour(fibre);
    fragFibreAbove = fibreColour(fibre + 1.0);
    // The tube's own vertices already sit in world space once bent: no model matrix.
    gl_Position = matProjection * matView * vec4(worldPos, 1.0);
}
