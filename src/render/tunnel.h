#pragma once
// The endless tunnel as drawn: the tube around its path (sim/tunnel_path.h), the
// glyph atlas on its walls and the dust inside.

#include "raylib.h"
#include "sim/tunnel_path.h"

#include <vector>

// One glowing speck of dust floating in the tunnel ahead of the camera.
struct DustMote {
    Vector3 position;  // world position of the centre
    float size;        // cube edge before pulsing, 0.02 to 0.08
    float phase;       // own phase for wobble and pulse, radians
    Color color;       // warm white, alpha 200
};

class Tunnel : public TunnelPath {
public:
    static constexpr int dustCount = 120;
    static constexpr int atlasSize = 256;      // pixels, square
    static constexpr int atlasCellSize = 32;   // pixels, 8 x 8 cells
    static constexpr int atlasGlyphCount = 56; // characters; cells 56 to 63 are symbols

    // Cells 0 to 55 of the glyph atlas, row by row.
    static constexpr const char* atlasGlyphs =
        "0123456789ABCDEF#@*+-=<>/|.;:!?$&%^~()[]{}\\\"'`_abcdefxXY";

    Tunnel();
    ~Tunnel();
    Tunnel(const Tunnel&) = delete;
    Tunnel& operator=(const Tunnel&) = delete;

    // Builds the tube, the tunnel shader, the glyph atlas and the material.
    // Needs the window and graphics context.
    void Init();
    // Reduced flashing: the scan rings, which sweep wide bands of light past the
    // camera, are drawn fainter.
    void SetSoftGlow(bool on) { scanGain = on ? softScanGain : 1.0f; }
    static constexpr float softScanGain = 0.3f;
    // Draws the tube as at `time` (the scene's clock, seconds); call inside
    // BeginMode3D with the same camera.
    void Draw(Camera3D camera, float behindHue, float aheadHue, float behindGateZ, float aheadGateZ, float time);
    // Recycles and draws the dust, its motes' shimmer as at `time`; call inside the 3D
    // pass, right after Draw.
    void DrawDust(Camera3D camera, float time);

    // The glyph atlas texture. The tunnel keeps ownership: holders of the copy
    // only sample it.
    Texture2D GetAtlasTexture() const { return atlas.texture; }

    // Draws the glyph atlas into `atlas`. Needs the graphics context.
    void GenerateAsciiAtlas();
    // Builds a tube and uploads it as a static mesh. Needs the graphics context.
    static Mesh GenTubeMesh(float radius, float length, float behind, int rings, int segments);
    // The same tube in CPU arrays only (malloc'd, not uploaded).
    static Mesh BuildTubeMesh(float radius, float length, float behind, int rings, int segments);
    // Rings firstRing to lastRing of that tube, each vertex exactly as the whole tube
    // has it, so that two slices meeting at a ring join without a crack.
    static Mesh BuildTubeSlice(float radius, float length, float behind, int rings, int segments,
                               int firstRing, int lastRing);
    // A tube through the given rings of the whole tube (in order), each vertex exactly
    // as the whole tube has it.
    static Mesh BuildTubeRings(float radius, float length, float behind, int rings, int segments,
                               const std::vector<int>& ringList);
    // The rings of the game's tube from firstRing to lastRing that it draws: every ring
    // near the camera, fewer the deeper they lie, always including both ends.
    static std::vector<int> LodRings(int firstRing, int lastRing);
    // The first ring of the game's tube that lies past the fog horizon, where the far
    // shader draws the wall as its fog colour and the gates' light.
    static int FogHorizonRing();
    // Puts one mote at a new random place 5 to 70 units ahead of the camera.
    static void RespawnDust(DustMote& mote, float cameraZ);

    // The recycling half of DrawDust: places every mote on the first call and
    // respawns those that fell behind or were left too far ahead.
    void UpdateDust(float cameraZ);
    // How visible a mote is at depth distance dz from the camera (0 to 1, or below 0).
    static float DustFade(float dz);
    // Where a mote is drawn at time t: its position plus a small shimmer.
    static Vector3 DustDrawCenter(const DustMote& mote, float t);
    // The mote's pulsing cube edge at time t.
    static float DustEdge(const DustMote& mote, float t);
    // The colour a mote is drawn in at the given fade.
    static Color DustDrawColor(const DustMote& mote, float fade);

    const DustMote* GetDust() const { return dust; }
    bool IsDustInitialized() const { return dustInitialized; }

private:
    Shader shader;
    Material material;  // default material; borrows `shader`, owns only its map table
    Mesh tubeMesh;      // the rings up to the fog horizon
    Shader farShader;   // the rings beyond it, drawn by tunnel_far.fs
    Material farMaterial;
    Mesh farMesh;
    RenderTexture2D atlas;
    int cameraZLoc;
    int timeLoc;
    int cameraPosLoc;
    int cameraDirLoc;
    int fogEnabledLoc;
    int behindHueLoc;
    int aheadHueLoc;
    int behindGateZLoc;
    int aheadGateZLoc;
    int asciiAtlasLoc;
    int scanGainLoc = -1;
    float scanGain = 1.0f;
    int farLocs[7];  // cameraZ, time, fogEnabled, behindHue, aheadHue, behindGateZ, aheadGateZ
    DustMote dust[dustCount];
    bool dustInitialized;
};
