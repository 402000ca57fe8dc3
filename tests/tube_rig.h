/*
 * Loads the tube mesh and one shader program per rig, then draws with values copied from a plain
 * struct into that program. A caller fills the struct, usually from a camera, changes what it
 * needs and passes it to the draw call inside an active 3D mode. The rig needs an open window from
 * construction to destruction, and the atlas it borrows must outlive its last draw.
 */
#pragma once
// The tube drawn with the game's vertex stage, a chosen fragment stage and every
// uniform set by hand, so that two fragment stages can be compared on equal terms
// (the tunnel tests) or timed side by side (the tunnel benchmark).

#include "render/shader_loader.h"
#include "render/tunnel.h"

#include "raylib.h"
#include "rlgl.h"

#include <cmath>

// Every uniform of the tunnel fragment shader, set by hand.
struct TubeUniforms {
    float cameraZ = 0.0f;
    float time = 0.0f;
    Vector3 cameraPos = {};
    Vector3 cameraDir = {0.0f, 0.0f, -1.0f};
    float fogEnabled = 1.0f;
    float behindHue = 200.0f;
    float aheadHue = 300.0f;
    // Depth falls going ahead, so the gate behind has the larger z.
    float behindGateZ = 10.0f;
    float aheadGateZ = -25.0f;
    float scanGain = 1.0f;  // as designed; reduced flashing lowers it
};

// Hues, fog and scan gain keep their defaults. The camera's target must differ from its position,
// or the normalisation divides by zero.
inline TubeUniforms UniformsFor(Camera3D camera, float time)
{
    TubeUniforms u;
    u.cameraZ = camera.position.z;
    u.time = time;
    u.cameraPos = camera.position;
    Vector3 d = {camera.target.x - camera.position.x, camera.target.y - camera.position.y,
                 camera.target.z - camera.position.z};
    float len = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    u.cameraDir = Vector3{d.x / len, d.y / len, d.z / len};
    // A camera at z -35 gets gates at -25 and -60.
    u.behindGateZ = camera.position.z + 10.0f;
    u.aheadGateZ = camera.position.z - 25.0f;
    return u;
}

class TubeRig {
public:
    TubeRig(const char* fragmentSource, Texture2D atlas)
    {
        mesh = Tunnel::GenTubeMesh(6.0f, 200.0f, 20.0f, 300, 32);
        shader = LoadShaderFromMemory(FindShaderSource("shaders/tunnel.vs"), fragmentSource);
        material = LoadMaterialDefault();
        material.shader = shader;
        material.maps[MATERIAL_MAP_DIFFUSE].texture = atlas;
        // The sampler's name is not one raylib looks up itself. The material's copy of the shader
        // shares this locs array, so it sees the entry too.
        shader.locs[SHADER_LOC_MAP_DIFFUSE] = GetShaderLocation(shader, "asciiAtlas");
    }
    ~TubeRig()
    {
        UnloadShader(shader);
        // UnloadMaterial also frees the material's shader and textures. Clearing the shader avoids
        // a second unload, and the default texture id keeps the caller's atlas alive.
        material.shader = Shader{};
        material.maps[MATERIAL_MAP_DIFFUSE].texture.id = rlGetTextureIdDefault();
        UnloadMaterial(material);
        UnloadMesh(mesh);
    }
    TubeRig(const TubeRig&) = delete;
    TubeRig& operator=(const TubeRig&) = delete;

    // raylib can fall back to its default shader when a build fails, so a nonzero id alone proves
    // nothing.
    bool Built() const { return shader.id != 0 && shader.id != rlGetShaderIdDefault(); }

    void Draw(const TubeUniforms& u)
    {
        Set("cameraZ", &u.cameraZ, SHADER_UNIFORM_FLOAT);
        Set("time", &u.time, SHADER_UNIFORM_FLOAT);
        Set("cameraPos", &u.cameraPos, SHADER_UNIFORM_VEC3);
        Set("cameraDir", &u.cameraDir, SHADER_UNIFORM_VEC3);
        Set("fogEnabled", &u.fogEnabled, SHADER_UNIFORM_FLOAT);
        Set("behindHue", &u.behindHue, SHADER_UNIFORM_FLOAT);
        Set("aheadHue", &u.aheadHue, SHADER_UNIFORM_FLOAT);
        Set("behindGateZ", &u.behindGateZ, SHADER_UNIFORM_FLOAT);
        Set("aheadGateZ", &u.aheadGateZ, SHADER_UNIFORM_FLOAT);
        Set("scanGain", &u.scanGain, SHADER_UNIFORM_FLOAT);
        rlDisableBackfaceCulling();
        DrawMesh(mesh, material, Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        rlEnableBackfaceCulling();
    }

private:
    void Set(const char* name, const void* value, int type)
    {
        // A uniform the compiler dropped has location -1 and is skipped, so stages using fewer
        // uniforms still work.
        SetShaderValue(shader, GetShaderLocation(shader, name), value, type);
    }

    Mesh mesh = {};
    Shader shader = {};
    Material material = {};
};
