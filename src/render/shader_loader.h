#pragma once
// Every shader of the game is compiled into the program and found by its file name.

#include "raylib.h"

struct ShaderSource {
    const char* path;    // "shaders/tunnel.vs" and so on, matched byte for byte
    const char* source;  // NUL-terminated GLSL, or null while the file is absent
};

constexpr int shaderSourceCount = 10;
extern const ShaderSource shaderSourceTable[shaderSourceCount];

// The compiled-in source for a path, or null for a null or unknown path.
// Any row answers for either stage: the caller decides what the text is for.
const char* FindShaderSource(const char* path);

// Builds a shader from the compiled-in sources; a stage without a source gets
// raylib's default. The caller owns the result and releases it with UnloadShader.
Shader LoadShaderFiles(const char* vsPath, const char* fsPath);
