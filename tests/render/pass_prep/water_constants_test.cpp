#include "render/pass_prep/water_constants.h"
#include "render/shaders/shader_texts.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <regex>
#include <string>

namespace qv {
namespace {

WaterSettings plainWater()
{
    WaterSettings s;
    s.mode = 1;
    s.count = 3;
    s.clearAbsorption = {0.4f, 0.06f, 0.02f};
    s.clearScattering = {0.001f, 0.002f, 0.003f};
    s.turbidAbsorption = {0.8f, 0.5f, 0.3f};
    s.turbidScattering = {0.05f, 0.04f, 0.03f};
    s.turbidity = 0.5f;
    s.depthScale = 45.0f;
    s.scatteringScale = 1.0f;
    s.sand = {0.6f, 0.5f, 0.4f};
    s.rock = {0.3f, 0.3f, 0.35f};
    s.wind = 10.0f;
    s.glint = 0.001f;
    s.glintRate = 1.5f;
    s.drift = 0.01f;
    s.waveLength = 620.0f;
    s.steepness = 0.5f;
    s.octaves = 20;
    s.directionDegrees = 90.0f;
    s.chop = 0.05f;
    s.foam = {0.9f, 0.9f, 0.95f};
    s.sunSize = 0.00465f;
    s.tileSize = 64.0f;
    s.tileSizeNear = 16.0f;
    s.displacementFloor = 1.0f;
    s.whitecap = 1.0f;
    s.subsurface = 1.0f;
    s.shelter = 900.0f;
    s.fallbackOriginX = -512.0f;
    s.fallbackOriginZ = 256.0f;
    return s;
}

TEST(WaterConstantsTest, RoughnessFromTheSettingsOrTheWind)
{
    struct Case {
        float roughness, wind, expected;
    };
    const Case cases[] = {
        {0.0f, 10.0f, std::sqrt(0.0542f)},
        {0.0f, -5.0f, std::sqrt(0.003f)},
        {-1.0f, 0.0f, std::sqrt(0.003f)},
        {0.035f, 10.0f, 0.035f},
    };
    for (const Case& c : cases) {
        WaterSettings s;
        s.roughness = c.roughness;
        s.wind = c.wind;
        EXPECT_FLOAT_EQ(waterRoughness(s), c.expected) << c.roughness << " " << c.wind;
    }
    WaterSettings windy;
    windy.wind = 10.0f;
    EXPECT_NEAR(waterRoughness(windy), 0.2328f, 1e-4f);
}

TEST(WaterConstantsTest, WaterBlockRules)
{
    const WaterSettings s = plainWater();
    WaterCallerValues caller;
    caller.scale = 2.0f;
    caller.wave = 0.7f;
    WaterBlock block;
    const WaterBlock out = waterConstants(block, nullptr, s, caller);
    EXPECT_EQ(out.wCtl, (Float4{1.0f, 3.0f, 2.0f, 0.2028f}));
    EXPECT_EQ(block.wMapA, (Float4{}));
    EXPECT_EQ(block.wMapB, (Float4{-512.0f, 256.0f, 0.0f, 0.0f})) << "no map: the fallback origin, w = 0";
    EXPECT_EQ(block.wAbsorb, (Float4{0.4f, 0.06f, 0.02f, 45.0f}));
    EXPECT_EQ(block.wScatter[3], 2.0f);
    EXPECT_FLOAT_EQ(block.wWave[0], std::sqrt(0.0542f));
    EXPECT_EQ(block.wWave[1], 0.002f);
    EXPECT_EQ(block.wWave[3], 620.0f);
    EXPECT_EQ(block.wWave2[0], 1.0f);
    EXPECT_EQ(block.wWave2[1], 16.0f);
    EXPECT_FLOAT_EQ(block.wWave2[2], 3.14159265f / 2.0f);
    EXPECT_EQ(block.wWave2[3], 0.7f);
    EXPECT_EQ(block.wWave3[1], 0.1f);
    EXPECT_EQ(block.wFoamCol, (Float4{0.9f, 0.9f, 0.95f, 1.0f}));
    EXPECT_EQ(block.wAbsorbT, (Float4{0.8f, 0.5f, 0.3f, 0.5f}));
    EXPECT_EQ(block.wScatterT[3], 0.0f);
    EXPECT_EQ(block.wSun, (Float4{0.0f, -1.0f, 0.0f, 0.00465f}));
    EXPECT_EQ(block.wTile, (Float4{}));
    EXPECT_EQ(block.wTile3[3], 16.0f);
    EXPECT_EQ(block.wDisp[2], 1.5f);
    EXPECT_FLOAT_EQ(block.wFoam2[0], std::pow(10.0f, 2.534f) * 0.000409f);
    EXPECT_EQ(block.wSss, (Float4{1.0f, 900.0f, 0.0f, 0.0f}));
}

TEST(WaterConstantsTest, CallerValuesAndTheMap)
{
    struct Case {
        const char* name;
        uint8_t mode;
        float control, waveLength, wind;
        bool sun;
        float ctlMode, ctlControl, waveW, whitecaps;
    };
    const Case cases[] = {
        {"mode 2, a stated control", 2, 0.5f, 0.0f, 0.2f, false, 2.0f, 0.5f, 620.0f,
         std::pow(0.5f, 2.534f) * 0.000409f},
        {"any other mode counts as 2", 7, -1.0f, 12.0f, 100.0f, true, 2.0f, 0.2028f, 12.0f, 1.0f},
        {"off", 0, 0.0f, 0.0f, 0.0f, false, 0.0f, 0.2028f, 620.0f, std::pow(0.5f, 2.534f) * 0.000409f},
    };
    for (const Case& c : cases) {
        WaterSettings s = plainWater();
        s.mode = c.mode;
        s.wind = c.wind;
        WaterCallerValues caller;
        caller.control = c.control;
        caller.waveLength = c.waveLength;
        caller.hasSun = c.sun;
        caller.sun = {0.6f, -0.8f, 0.0f};
        WaterBlock block;
        waterConstants(block, nullptr, s, caller);
        EXPECT_EQ(block.wCtl[0], c.ctlMode) << c.name;
        EXPECT_EQ(block.wCtl[3], c.ctlControl) << c.name;
        EXPECT_EQ(block.wWave[3], c.waveW) << c.name;
        EXPECT_FLOAT_EQ(block.wFoam2[0], c.whitecaps) << c.name;
        EXPECT_EQ(block.wSun[1], c.sun ? -0.8f : -1.0f) << c.name;
    }
    EXPECT_NEAR(std::pow(0.5f, 2.534f) * 0.000409f, 0.0000706f, 1e-7f);

    WaterMap map;
    map.exists = true;
    map.cellsPerSide = 4;
    map.cellsX = 8;
    map.cellsZ = 0;
    map.cellSize = 100.0f;
    map.originX = -2.0f;
    map.originZ = 3.0f;
    map.lowBound = -40.0f;
    map.highBound = 5.0f;
    map.level = 1.5f;
    WaterBlock block;
    waterConstants(block, &map, plainWater(), {});
    EXPECT_EQ(block.wMapA, (Float4{-200.0f, 300.0f, 1.0f / 200.0f, 0.0f}));
    EXPECT_EQ(block.wMapB, (Float4{-40.0f, 5.0f, 1.5f, 1.0f}));
}

TEST(WaterConstantsTest, ModelWaterVectors)
{
    WaterFrameState frame;
    frame.time = 12.5;
    frame.modelMeetsWater = true;
    frame.sunAzimuth = 90.0f;
    frame.sunElevation = 30.0f;
    const WaterSettings s = plainWater();
    ModelWaterBlock out;
    modelWaterConstants(frame, s, {5.0f, -3.0f, 7.0f}, 2.0f, out);
    EXPECT_EQ(out[0], (Float4{1.0f, 12.5f, 2.0f, 16.0f}));
    EXPECT_EQ(out[1][0], 5.0f);
    EXPECT_EQ(out[1][1], 7.0f);
    EXPECT_FLOAT_EQ(out[1][2], 3.14159265f / 2.0f);
    EXPECT_EQ(out[1][3], 0.05f) << "the drift's floor";
    EXPECT_FLOAT_EQ(out[2][0], std::sqrt(0.0542f));
    EXPECT_EQ(out[2][1], 0.002f);
    for (int c = 0; c < 3; ++c) {
        const float a = (s.clearAbsorption[c] + s.turbidAbsorption[c]) / 2.0f;
        const float sc = (s.clearScattering[c] + s.turbidScattering[c]) / 2.0f;
        EXPECT_FLOAT_EQ(out[3][size_t(c)], std::min(0.5f, 0.33f * sc / a)) << c;
    }
    EXPECT_EQ(out[3][3], 2.0f);
    EXPECT_NEAR(out[4][0], std::cos(30.0f * 3.14159265f / 180.0f), 1e-6f);
    EXPECT_NEAR(out[4][1], -0.5f, 1e-6f);
    EXPECT_NEAR(out[4][2], 0.0f, 1e-6f);
    EXPECT_EQ(out[4][3], 20.0f);
    EXPECT_EQ(out[5][0], 3.0f) << "the camera's depth below zero";

    frame.sunElevation = -999.0f;
    modelWaterConstants(frame, s, {0, 0, 0}, 1.0f, out);
    EXPECT_EQ(out[4], (Float4{0.0f, -1.0f, 0.0f, 20.0f}));
}

TEST(WaterConstantsTest, ModelWaterVectorsStayZeroWithoutWaterToMeet)
{
    struct Case {
        const char* name;
        uint8_t mode;
        float timeScale;
        bool meets;
    };
    const Case cases[] = {{"water off", 0, 1.0f, true},
                          {"time stopped", 1, 0.0f, true},
                          {"no model meets the water", 2, 1.0f, false}};
    for (const Case& c : cases) {
        WaterSettings s = plainWater();
        s.mode = c.mode;
        WaterFrameState frame;
        frame.modelMeetsWater = c.meets;
        ModelWaterBlock out;
        out[7][1] = 5.0f;
        modelWaterConstants(frame, s, {1, 2, 3}, c.timeScale, out);
        EXPECT_EQ(out, ModelWaterBlock{}) << c.name;
    }
}

// A constant block's members as the HLSL compiler lays them out: byte offset and array size.
struct Member {
    int offset = -1;
    int arraySize = 0;
};

// Compiles a pixel program that reads the block and reflects every member of it.
bool reflectBlock(const std::string& declaration, const std::string& member, std::map<std::string, Member>& out,
                  int& blockSize, std::string& reason)
{
    glslang::InitializeProcess();
    const std::string text = declaration + "\nfloat4 main() : SV_Target { return " + member + "; }\n";
    const char* source = text.c_str();
    const auto messages = EShMessages(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslOffsets);
    glslang::TShader shader(EShLangFragment);
    shader.setStrings(&source, 1);
    shader.setEntryPoint("main");
    shader.setEnvInput(glslang::EShSourceHlsl, EShLangFragment, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_2);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_5);
    shader.setAutoMapBindings(true);
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
        reason = shader.getInfoLog();
        return false;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.buildReflection(EShReflectionAllBlockVariables)) {
        reason = program.getInfoLog();
        return false;
    }
    for (int i = 0; i < program.getNumUniformVariables(); ++i) {
        const glslang::TObjectReflection& u = program.getUniform(i);
        std::string name = u.name;
        if (const size_t dot = name.rfind('.'); dot != std::string::npos)
            name = name.substr(dot + 1);
        if (const size_t bracket = name.find('['); bracket != std::string::npos)
            name = name.substr(0, bracket);
        out[name] = {u.offset, u.size};
    }
    blockSize = program.getNumUniformBlocks() > 0 ? program.getUniformBlock(0).size : -1;
    return true;
}

std::string declarationOf(const std::string& text, const std::string& block)
{
    std::smatch found;
    const std::regex declaration("cbuffer " + block + R"( : register\(b\d+\) \{[^}]*\};)");
    return std::regex_search(text, found, declaration) ? found.str() : std::string();
}

TEST(WaterConstantsTest, TheBlocksAreLaidOutAsTheShadersDeclareThem)
{
    const std::string water = declarationOf(std::string(shaderText("water_vs")), "Water");
    ASSERT_FALSE(water.empty());
    std::map<std::string, Member> members;
    int size = 0;
    std::string reason;
    ASSERT_TRUE(reflectBlock(water, "wCtl", members, size, reason)) << reason;
    EXPECT_EQ(size, int(sizeof(WaterBlock)));
    const std::pair<const char*, size_t> offsets[] = {
        {"wCtl", offsetof(WaterBlock, wCtl)},           {"wMapA", offsetof(WaterBlock, wMapA)},
        {"wMapB", offsetof(WaterBlock, wMapB)},         {"wAbsorb", offsetof(WaterBlock, wAbsorb)},
        {"wScatter", offsetof(WaterBlock, wScatter)},   {"wSand", offsetof(WaterBlock, wSand)},
        {"wRock", offsetof(WaterBlock, wRock)},         {"wWave", offsetof(WaterBlock, wWave)},
        {"wWave2", offsetof(WaterBlock, wWave2)},       {"wWave3", offsetof(WaterBlock, wWave3)},
        {"wFoamCol", offsetof(WaterBlock, wFoamCol)},   {"wAbsorbT", offsetof(WaterBlock, wAbsorbT)},
        {"wScatterT", offsetof(WaterBlock, wScatterT)}, {"wSun", offsetof(WaterBlock, wSun)},
        {"wTile", offsetof(WaterBlock, wTile)},         {"wTile2", offsetof(WaterBlock, wTile2)},
        {"wTile3", offsetof(WaterBlock, wTile3)},       {"wDisp", offsetof(WaterBlock, wDisp)},
        {"wFoam2", offsetof(WaterBlock, wFoam2)},       {"wSss", offsetof(WaterBlock, wSss)},
    };
    EXPECT_EQ(members.size(), std::size(offsets));
    for (const auto& [name, offset] : offsets)
        EXPECT_EQ(members[name].offset, int(offset)) << name;

    const std::string frame = declarationOf(std::string(shaderText("model")), "ModelFrame");
    ASSERT_FALSE(frame.empty());
    members.clear();
    ASSERT_TRUE(reflectBlock(frame, "mfWater[1]", members, size, reason)) << reason;
    EXPECT_EQ(members["mfWater"].arraySize, int(kModelWaterVectors));
    EXPECT_EQ(members["mfCache"].offset - members["mfWater"].offset, int(sizeof(ModelWaterBlock)));
}

} // namespace
} // namespace qv
