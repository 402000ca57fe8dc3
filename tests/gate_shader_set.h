#pragma once
// The gate renderer's shader and uniform locations as one set, so that a test or a
// benchmark can draw the same gate field with the game's shader and with the
// straightforward one of tests/reference.

#include "render/gate_renderer.h"

#include "raylib.h"

// A shader and the locations the renderer draws with.
struct GateShaderSet {
    Shader shader = {};
    int holeRectLoc = -1, holeRect2Loc = -1, holeShapeLoc = -1, gateHueLoc = -1, passedLoc = -1;
    int timeLoc = -1, cameraZLoc = -1, cameraPosLoc = -1, fogEnabledLoc = -1, matModelLoc = -1;
    int asciiAtlasLoc = -1, glyphCellsLoc = -1;
};

inline GateShaderSet TakeFrom(const GateRenderer& m)
{
    GateShaderSet s;
    s.shader = m.shader;
    s.holeRectLoc = m.holeRectLoc;
    s.holeRect2Loc = m.holeRect2Loc;
    s.holeShapeLoc = m.holeShapeLoc;
    s.gateHueLoc = m.gateHueLoc;
    s.passedLoc = m.passedLoc;
    s.timeLoc = m.timeLoc;
    s.cameraZLoc = m.cameraZLoc;
    s.cameraPosLoc = m.cameraPosLoc;
    s.fogEnabledLoc = m.fogEnabledLoc;
    s.matModelLoc = m.matModelLoc;
    s.asciiAtlasLoc = m.asciiAtlasLoc;
    s.glyphCellsLoc = m.glyphCellsLoc;
    return s;
}

// Looks the locations up by name, as the renderer's Init does, and routes the
// material's diffuse map to the atlas sampler the same way.
inline GateShaderSet Locate(Shader shader)
{
    GateShaderSet s;
    s.shader = shader;
    s.holeRectLoc = GetShaderLocation(shader, "holeRect");
    s.holeRect2Loc = GetShaderLocation(shader, "holeRect2");
    s.holeShapeLoc = GetShaderLocation(shader, "holeShape");
    s.gateHueLoc = GetShaderLocation(shader, "gateHue");
    s.passedLoc = GetShaderLocation(shader, "passed");
    s.timeLoc = GetShaderLocation(shader, "time");
    s.cameraZLoc = GetShaderLocation(shader, "cameraZ");
    s.cameraPosLoc = GetShaderLocation(shader, "cameraPos");
    s.fogEnabledLoc = GetShaderLocation(shader, "fogEnabled");
    s.matModelLoc = GetShaderLocation(shader, "matModel");
    s.asciiAtlasLoc = GetShaderLocation(shader, "asciiAtlas");
    s.glyphCellsLoc = GetShaderLocation(shader, "glyphCells");
    if (s.asciiAtlasLoc >= 0) s.shader.locs[SHADER_LOC_MAP_DIFFUSE] = s.asciiAtlasLoc;
    return s;
}

inline void Apply(GateRenderer& m, const GateShaderSet& s)
{
    m.shader = s.shader;
    m.material.shader = s.shader;
    m.holeRectLoc = s.holeRectLoc;
    m.holeRect2Loc = s.holeRect2Loc;
    m.holeShapeLoc = s.holeShapeLoc;
    m.gateHueLoc = s.gateHueLoc;
    m.passedLoc = s.passedLoc;
    m.timeLoc = s.timeLoc;
    m.cameraZLoc = s.cameraZLoc;
    m.cameraPosLoc = s.cameraPosLoc;
    m.fogEnabledLoc = s.fogEnabledLoc;
    m.matModelLoc = s.matModelLoc;
    m.asciiAtlasLoc = s.asciiAtlasLoc;
    m.glyphCellsLoc = s.glyphCellsLoc;
}
