#version 330
// The floor of a gate plate's cost, for frame_bench: the disc with its holes cut out,
// in its layer's flat neon, the least that still shows where to fly. Runs behind the
// game's own gate.vs.

in vec2 fragLocalPos;
flat in vec3 layerNeon;
flat in float layerAlpha;
flat in vec4 firstRect;
flat in vec4 otherRect;
flat in float rectHoles;
flat in float circleHole;

out vec4 finalColor;

bool insideRect(vec2 p, vec4 r)
{
    return r.x - r.z < p.x && p.x < r.x + r.z && r.y - r.w < p.y && p.y < r.y + r.w;
}

void main()
{
    vec2 p = fragLocalPos;
    if (length(p) > 6.0) discard;
    bool inRects = insideRect(p, firstRect) || insideRect(p, otherRect);
    bool inside = circleHole > 0.5 ? distance(p, firstRect.xy) < firstRect.z : rectHoles > 0.5 && inRects;
    if (inside) discard;
    finalColor = vec4(layerNeon, layerAlpha);
}
