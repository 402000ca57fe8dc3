// Looking up the compiled-in shader sources by path.

#include "render/shader_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ShaderTableTest, HoldsEveryPathInOrderEachAVersion330Source)
{
    const char* paths[shaderSourceCount] = {"shaders/tunnel.vs", "shaders/tunnel.fs", "shaders/gate.vs",
                                            "shaders/gate.fs",   "shaders/ship.vs",   "shaders/ship.fs",
                                            "shaders/bloom.fs",  "shaders/composite.fs", "shaders/tunnel_far.fs",
                                            "shaders/bloom_columns.fs"};
    for (int i = 0; i < shaderSourceCount; i++) {
        EXPECT_STREQ(shaderSourceTable[i].path, paths[i]);
        ASSERT_NE(shaderSourceTable[i].source, nullptr) << paths[i] << " is not embedded";
        EXPECT_EQ(std::strncmp(shaderSourceTable[i].source, "#version 330", 12), 0) << paths[i];
        EXPECT_EQ(FindShaderSource(paths[i]), shaderSourceTable[i].source);
    }
}

TEST(ShaderTableTest, UnknownPathsFindNothing)
{
    const char* misses[] = {"Shaders/tunnel.vs", "shaders/Tunnel.vs", "./shaders/tunnel.vs",
                            "shaders\\tunnel.vs", "shaders/tunnel.vs ", "shaders/bloom.vs", "", "tunnel.vs"};
    EXPECT_EQ(FindShaderSource(nullptr), nullptr);
    for (const char* path : misses) EXPECT_EQ(FindShaderSource(path), nullptr) << path;
}

TEST(ShaderTableTest, AnyRowAnswersForEitherStage)
{
    // The lookup does not know stages: a fragment path given as vertex path
    // still finds the fragment text (the GPU then rejects it).
    const char* text = FindShaderSource("shaders/tunnel.fs");
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("void main"), std::string::npos);
}

}  // namespace
