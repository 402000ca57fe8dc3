#include "render/tunnel.h"

#include "rlgl.h"
#include "render/shader_loader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

Tunnel::Tunnel()
    : shader{},
      material{},
      tubeMesh{},
      farShader{},
      farMaterial{},
      farMesh{},
      atlas{},
      cameraZLoc(-1),
      timeLoc(-1),
      cameraPosLoc(-1),
      cameraDirLoc(-1),
      fogEnabledLoc(-1),
      behindHueLoc(-1),
      aheadHueLoc(-1),
      behindGateZLoc(-1),
      aheadGateZLoc(-1),
      asciiAtlasLoc(-1),
      farLocs{-1, -1, -1, -1, -1, -1, -1},
      dust{},
      dustInitialized(false)
{
}

Tunnel::~Tunnel()
{
    if (!IsWindowReady()) {
        // The graphics context went with the window and took every GPU object with
        // it; calling into GL now would crash, so only the CPU copies are freed.
        // A shader that failed to build shares raylib's own table, freed with the window.
        for (Shader* s : {&shader, &farShader}) {
            if (s->id != rlGetShaderIdDefault()) free(s->locs);
        }
        free(material.maps);
        free(farMaterial.maps);
        for (Mesh* m : {&tubeMesh, &farMesh}) {
            free(m->vertices);
            free(m->texcoords);
            free(m->normals);
            free(m->indices);
            free(m->vboId);
        }
        return;
    }
    if (shader.id != 0) UnloadShader(shader);
    if (farShader.id != 0) UnloadShader(farShader);
    // The materials only borrow the shaders and the atlas; hand them back raylib's
    // defaults so that unloading them releases neither a second time.
    for (Material* m : {&material, &farMaterial}) {
        if (m->maps == nullptr) continue;
        m->shader = Shader{};
        m->maps[MATERIAL_MAP_DIFFUSE].texture.id = rlGetTextureIdDefault();
        UnloadMaterial(*m);
    }
    if (tubeMesh.vaoId != 0) UnloadMesh(tubeMesh);
    if (farMesh.vaoId != 0) UnloadMesh(farMesh);
    if (atlas.id != 0) UnloadRenderTexture(atlas);
}

Mesh Tunnel::BuildTubeMesh(float radius, float length, float behind, int rings, int segments)
{
    return BuildTubeSlice(radius, length, behind, rings, segments, 0, rings);
}

Mesh Tunnel::BuildTubeSlice(float radius, float length, float behind, int rings, int segments,
                            int firstRing, int lastRing)
{
    std::vector<int> ringList;
    for (int a = firstRing; a <= lastRing; a++) ringList.push_back(a);
    return BuildTubeRings(radius, length, behind, rings, segments, ringList);
}

Mesh Tunnel::BuildTubeRings(float radius, float length, float behind, int rings, int segments,
                            const std::vector<int>& ringList)
{
    constexpr float twoPi = 6.28318530718f;
    Mesh mesh = {};
    int sliceRings = static_cast<int>(ringList.size()) - 1;
    mesh.vertexCount = (sliceRings + 1) * (segments + 1);
    mesh.triangleCount = sliceRings * segments * 2;
    mesh.vertices = static_cast<float*>(malloc(sizeof(float) * 3 * mesh.vertexCount));
    mesh.texcoords = static_cast<float*>(malloc(sizeof(float) * 2 * mesh.vertexCount));
    mesh.normals = static_cast<float*>(malloc(sizeof(float) * 3 * mesh.vertexCount));
    mesh.indices = static_cast<unsigned short*>(malloc(sizeof(unsigned short) * 3 * mesh.triangleCount));

    int v = 0;
    for (int a : ringList) {
        float m = static_cast<float>(a) / static_cast<float>(rings);
        float z = behind - m * (length + behind);
        for (int k = 0; k <= segments; k++) {
            float u = static_cast<float>(k) / static_cast<float>(segments);
            float theta = u * twoPi;
            float c = cosf(theta);
            float s = sinf(theta);
            mesh.vertices[3 * v + 0] = radius * c;
            mesh.vertices[3 * v + 1] = radius * s;
            mesh.vertices[3 * v + 2] = z;
            mesh.normals[3 * v + 0] = -c;
            mesh.normals[3 * v + 1] = -s;
            mesh.normals[3 * v + 2] = 0.0f;
            mesh.texcoords[2 * v + 0] = u;
            mesh.texcoords[2 * v + 1] = m;
            v++;
        }
    }

    int i = 0;
    for (int r = 0; r < sliceRings; r++) {
        for (int k = 0; k < segments; k++) {
            int b = r * (segments + 1) + k;
            mesh.indices[i++] = static_cast<unsigned short>(b);
            mesh.indices[i++] = static_cast<unsigned short>(b + segments + 1);
            mesh.indices[i++] = static_cast<unsigned short>(b + 1);
            mesh.indices[i++] = static_cast<unsigned short>(b + 1);
            mesh.indices[i++] = static_cast<unsigned short>(b + segments + 1);
            mesh.indices[i++] = static_cast<unsigned short>(b + segments + 2);
        }
    }
    return mesh;
}

Mesh Tunnel::GenTubeMesh(float radius, float length, float behind, int rings, int segments)
{
    Mesh mesh = BuildTubeMesh(radius, length, behind, rings, segments);
    UploadMesh(&mesh, false);
    return mesh;
}

void Tunnel::GenerateAsciiAtlas()
{
    atlas = LoadRenderTexture(atlasSize, atlasSize);
    BeginTextureMode(atlas);
    ClearBackground(Color{0, 0, 0, 0});
    for (int i = 0; i < 64; i++) {
        int x0 = atlasCellSize * (i % 8);
        int y0 = atlasCellSize * (i / 8);
        if (i < atlasGlyphCount) {
            char text[2] = {atlasGlyphs[i], '\0'};
            int w = MeasureText(text, 28);
            DrawText(text, x0 + (atlasCellSize - w) / 2, y0 + 2, 28, WHITE);
            continue;
        }
        auto at = [x0, y0](float x, float y) { return Vector2{x0 + x, y0 + y}; };
        switch (i) {
        case 56:  // heart
            DrawCircleV(at(10, 12), 7.0f, WHITE);
            DrawCircleV(at(22, 12), 7.0f, WHITE);
            DrawTriangle(at(4, 15), at(16, 30), at(28, 15), WHITE);
            break;
        case 57:  // four-pointed star
            DrawCircleV(at(16, 16), 5.0f, WHITE);
            DrawTriangle(at(16, 2), at(12, 16), at(20, 16), WHITE);
            DrawTriangle(at(20, 16), at(12, 16), at(16, 30), WHITE);
            DrawTriangle(at(2, 16), at(16, 20), at(16, 12), WHITE);
            DrawTriangle(at(16, 12), at(16, 20), at(30, 16), WHITE);
            break;
        case 58:  // filled square
            DrawRectangle(x0 + 4, y0 + 4, 24, 24, WHITE);
            break;
        case 59:  // hollow square, two pixels thick
            DrawRectangleLines(x0 + 4, y0 + 4, 24, 24, WHITE);
            DrawRectangleLines(x0 + 5, y0 + 5, 22, 22, WHITE);
            break;
        case 60:  // dot checker
            for (int j = 0; j < 6; j++) {
                int xs = (j % 2 == 0) ? 2 : 7;
                for (int n = 0; n < 3; n++) DrawRectangle(x0 + xs + 10 * n, y0 + 2 + 5 * j, 4, 4, WHITE);
            }
            break;
        case 61:  // triangle, apex up
            DrawTriangle(at(16, 4), at(4, 26), at(28, 26), WHITE);
            break;
        case 62:  // diamond
            DrawTriangle(at(16, 4), at(4, 16), at(28, 16), WHITE);
            DrawTriangle(at(4, 16), at(16, 28), at(28, 16), WHITE);
            break;
        default:  // 63: plus
            DrawRectangle(x0 + 4, y0 + 13, 24, 6, WHITE);
            DrawRectangle(x0 + 13, y0 + 4, 6, 24, WHITE);
            break;
        }
    }
    EndTextureMode();
    SetTextureFilter(atlas.texture, TEXTURE_FILTER_BILINEAR);
}

namespace {
constexpr float tubeRadius = 6.0f;
constexpr float tubeLength = 200.0f;
constexpr float tubeBehind = 20.0f;
constexpr int tubeRings = 300;
constexpr int tubeSegments = 32;
// Depth from the camera past which tunnel_far.fs stands in for the wall.
constexpr float fogHorizon = 110.0f;
}  // namespace

std::vector<int> Tunnel::LodRings(int firstRing, int lastRing)
{
    // Rings this far ahead of the camera (world units) and beyond are spaced this many
    // of the tube's rings apart: on screen, rings come closer together with the square
    // of their depth, and the renderer shades every 4 x 4 block a triangle touches.
    struct Band {
        float depth;
        int stride;
    };
    constexpr Band bands[] = {{25.0f, 2}, {35.0f, 4}, {50.0f, 8}, {70.0f, 16}, {100.0f, 32}};
    float spacing = (tubeLength + tubeBehind) / static_cast<float>(tubeRings);
    std::vector<int> ringList;
    int a = firstRing;
    while (a < lastRing) {
        ringList.push_back(a);
        float depth = static_cast<float>(a) * spacing - tubeBehind;
        int stride = 1;
        for (const Band& band : bands) {
            if (depth >= band.depth) stride = band.stride;
        }
        // The next multiple of the stride, so that the strides meet on shared rings.
        a = std::min(lastRing, (a / stride + 1) * stride);
    }
    ringList.push_back(lastRing);
    return ringList;
}

int Tunnel::FogHorizonRing()
{
    // The ring spacing of the tube; a ring at local depth -fogHorizon or beyond, so every
    // pixel between it and the far end lies at least fogHorizon from the camera.
    float spacing = (tubeLength + tubeBehind) / static_cast<float>(tubeRings);
    return static_cast<int>(ceilf((tubeBehind + fogHorizon) / spacing));
}

void Tunnel::Init()
{
    int horizon = FogHorizonRing();
    Mesh near = BuildTubeRings(tubeRadius, tubeLength, tubeBehind, tubeRings, tubeSegments, LodRings(0, horizon));
    Mesh far = BuildTubeRings(tubeRadius, tubeLength, tubeBehind, tubeRings, tubeSegments,
                              LodRings(horizon, tubeRings));
    UploadMesh(&near, false);
    UploadMesh(&far, false);
    tubeMesh = near;
    farMesh = far;
    shader = LoadShaderFiles("shaders/tunnel.vs", "shaders/tunnel.fs");
    cameraZLoc = GetShaderLocation(shader, "cameraZ");
    timeLoc = GetShaderLocation(shader, "time");
    cameraPosLoc = GetShaderLocation(shader, "cameraPos");
    cameraDirLoc = GetShaderLocation(shader, "cameraDir");
    fogEnabledLoc = GetShaderLocation(shader, "fogEnabled");
    scanGainLoc = GetShaderLocation(shader, "scanGain");
    behindHueLoc = GetShaderLocation(shader, "behindHue");
    aheadHueLoc = GetShaderLocation(shader, "aheadHue");
    behindGateZLoc = GetShaderLocation(shader, "behindGateZ");
    aheadGateZLoc = GetShaderLocation(shader, "aheadGateZ");
    asciiAtlasLoc = GetShaderLocation(shader, "asciiAtlas");
    // The same vertex stage, so the far rings sit exactly where the near ones end.
    farShader = LoadShaderFiles("shaders/tunnel.vs", "shaders/tunnel_far.fs");
    // The time is the vertex stage's, for the breath.
    const char* farNames[7] = {"cameraZ", "time", "fogEnabled", "behindHue", "aheadHue", "behindGateZ",
                               "aheadGateZ"};
    for (int i = 0; i < 7; i++) farLocs[i] = GetShaderLocation(farShader, farNames[i]);
    GenerateAsciiAtlas();
    material = LoadMaterialDefault();
    material.shader = shader;
    farMaterial = LoadMaterialDefault();
    farMaterial.shader = farShader;
}


void Tunnel::Draw(Camera3D camera, float behindHue, float aheadHue, float behindGateZ, float aheadGateZ,
                    float time)
{
    Vector3 dir = {camera.target.x - camera.position.x, camera.target.y - camera.position.y,
                   camera.target.z - camera.position.z};
    float len = sqrtf(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (len > 0.0f) dir = Vector3{dir.x / len, dir.y / len, dir.z / len};
    float fogEnabled = 1.0f;

    SetShaderValue(shader, cameraZLoc, &camera.position.z, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, timeLoc, &time, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, cameraPosLoc, &camera.position, SHADER_UNIFORM_VEC3);
    SetShaderValue(shader, cameraDirLoc, &dir, SHADER_UNIFORM_VEC3);
    SetShaderValue(shader, fogEnabledLoc, &fogEnabled, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, scanGainLoc, &scanGain, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, behindHueLoc, &behindHue, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, aheadHueLoc, &aheadHue, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, behindGateZLoc, &behindGateZ, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, aheadGateZLoc, &aheadGateZ, SHADER_UNIFORM_FLOAT);

    // SetShaderValueTexture would only bind the atlas at the next batch flush, which
    // DrawMesh never triggers. DrawMesh binds the material's diffuse map itself and
    // points the diffuse sampler location at it, so the atlas goes through there.
    if (asciiAtlasLoc >= 0 && atlas.id != 0) {
        material.maps[MATERIAL_MAP_DIFFUSE].texture = atlas.texture;
        material.shader.locs[SHADER_LOC_MAP_DIFFUSE] = asciiAtlasLoc;
    }

    const float* farValues[7] = {&camera.position.z, &time, &fogEnabled, &behindHue, &aheadHue,
                                 &behindGateZ, &aheadGateZ};
    for (int i = 0; i < 7; i++) SetShaderValue(farShader, farLocs[i], farValues[i], SHADER_UNIFORM_FLOAT);

    // The tube is seen from inside.
    Matrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    rlDisableBackfaceCulling();
    DrawMesh(tubeMesh, material, identity);
    DrawMesh(farMesh, farMaterial, identity);
    rlEnableBackfaceCulling();
}

void Tunnel::RespawnDust(DustMote& mote, float cameraZ)
{
    float z = cameraZ - static_cast<float>(GetRandomValue(5, 70));
    Vector2 c = GetCenter(z);
    float r = GetRoll(z);
    float a = GetRandomValue(0, 628) / 100.0f;
    float d = GetRandomValue(5, 45) / 10.0f;
    float ca = cosf(a);
    float sa = sinf(a);
    float cr = cosf(r);
    float sr = sinf(r);
    mote.position = Vector3{c.x + d * ca * cr - d * sa * sr, c.y + d * ca * sr + d * sa * cr, z};
    mote.size = GetRandomValue(2, 8) / 100.0f;
    mote.phase = GetRandomValue(0, 628) / 100.0f;
    // Separate statements keep the draws in red, green, blue order.
    unsigned char red = static_cast<unsigned char>(GetRandomValue(180, 255));
    unsigned char green = static_cast<unsigned char>(GetRandomValue(160, 230));
    unsigned char blue = static_cast<unsigned char>(GetRandomValue(140, 200));
    mote.color = Color{red, green, blue, 200};
}

void Tunnel::UpdateDust(float cameraZ)
{
    if (!dustInitialized) {
        for (DustMote& mote : dust) RespawnDust(mote, cameraZ);
        dustInitialized = true;
    }
    for (DustMote& mote : dust) {
        // Behind the camera, or stranded far ahead after a new run jumped back.
        if (mote.position.z > cameraZ + 5.0f || mote.position.z < cameraZ - 75.0f) RespawnDust(mote, cameraZ);
    }
}

float Tunnel::DustFade(float dz)
{
    if (dz > 40.0f) return 1.0f - (dz - 40.0f) / 35.0f;
    if (dz < 3.0f) return dz / 3.0f;
    return 1.0f;
}

Vector3 Tunnel::DustDrawCenter(const DustMote& mote, float t)
{
    return Vector3{mote.position.x + 0.01f * cosf(0.5f * t + 1.3f * mote.phase),
                   mote.position.y + 0.02f * sinf(0.8f * t + mote.phase), mote.position.z};
}

float Tunnel::DustEdge(const DustMote& mote, float t)
{
    return (0.3f * sinf(1.5f * t + mote.phase) + 0.7f) * mote.size;
}

Color Tunnel::DustDrawColor(const DustMote& mote, float fade)
{
    return Color{mote.color.r, mote.color.g, mote.color.b,
                 static_cast<unsigned char>(static_cast<int>(mote.color.a * fade))};
}


void Tunnel::DrawDust(Camera3D camera, float t)
{
    float c = camera.position.z;
    // Recycling every mote before drawing any draws the same random numbers in the
    // same order as recycling each one just before it is drawn.
    UpdateDust(c);
    for (const DustMote& mote : dust) {
        float fade = DustFade(fabsf(mote.position.z - c));
        if (fade <= 0.0f) continue;
        float edge = DustEdge(mote, t);
        DrawCube(DustDrawCenter(mote, t), edge, edge, edge, DustDrawColor(mote, fade));
    }
}
