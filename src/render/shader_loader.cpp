/*
 * Shader paths are resolved by linear search through a compiled-in table, so loading opens no
 * files.
 */
#include "render/shader_loader.h"

#include <cstring>

const char* FindShaderSource(const char* path)
{
    if (path == nullptr) return nullptr;
    for (const ShaderSource& row : shaderSourceTable) {
        // A matching row with a null source looks the same to callers as an unknown path.
        if (std::strcmp(row.path, path) == 0) return row.source;
    }
    return nullptr;
}

Shader LoadShaderFiles(const char* vsPath, const char* fsPath)
{
    const char* fsCode = FindShaderSource(fsPath);
    const char* vsCode = FindShaderSource(vsPath);
    return LoadShaderFromMemory(vsCode, fsCode);
}
