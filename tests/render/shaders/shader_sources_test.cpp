#include "render/shaders/shader_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

namespace qv {
namespace {

TEST(ShaderSourcesTest, GroupNamesAndUnknownGroups)
{
    EXPECT_STREQ(programGroupName(0), "psx_vram");
    EXPECT_STREQ(programGroupName(6), "terrain");
    EXPECT_STREQ(programGroupName(14), "movie");
    EXPECT_STREQ(programGroupName(15), "?");
    EXPECT_STREQ(programGroupName(255), "?");
    EXPECT_TRUE(buildShaderSources(15).empty());
    EXPECT_EQ(&buildShaderSources(8), &buildShaderSources(8));
}

// No group keeps a marker: every block lands where its text asks for it.
TEST(ShaderSourcesTest, EveryMarkerIsConsumed)
{
    const std::regex marker("// @[A-Z_]+@");
    for (uint8_t group = 0; group < kProgramGroups; ++group) {
        const std::string& source = buildShaderSources(group);
        EXPECT_FALSE(source.empty()) << programGroupName(group);
        std::smatch found;
        EXPECT_FALSE(std::regex_search(source, found, marker)) << programGroupName(group) << ": " << found.str();
    }
}

TEST(ShaderSourcesTest, SpliceReplacesOnlyTheFirstMarker)
{
    struct Case {
        const char* text;
        const char* marker;
        const char* block;
        const char* expected;
    };
    const Case cases[] = {
        {"a\n// @ATMO@\nb\n// @ATMO@\n", "// @ATMO@", "X", "a\nX\nb\n// @ATMO@\n"},
        {"// @DISPLAY@ - where\n", "// @DISPLAY@", "D", "D - where\n"},
        {"no marker\n", "// @ATMO@", "X", "no marker\n"},
        {"// @FRAME@ - b0\n", "// @FRAME@ - b0", "", "\n"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        spliceShaderMarker(text, c.marker, c.block);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(ShaderSourcesTest, MemberLines)
{
    std::string text;
    appendCbufferMember(text, "atmoNodes", 8);
    appendCbufferMember(text, "svR0, svR1, svR2", 3);
    appendCbufferMember(text, "svCam", 1);
    EXPECT_EQ(text, "    float4 atmoNodes[8];\n    float4 svR0, svR1, svR2;\n    float4 svCam;\n");
}

TEST(ShaderSourcesTest, GeneratedTexts)
{
    EXPECT_EQ(rayMaskDefines(),
              "#if defined(__SHADER_TARGET_MAJOR) && __SHADER_TARGET_MAJOR >= 6 && !defined(__spirv__)\n"
              "#define QV_D3D12_DXIL 1\n#endif\n"
              "#define RT_MASK_MODELS 0x09\n#define RT_MASK_MOVERS 0x08\n#define RT_MASK_WORLD 0x02\n"
              "#define RT_MASK_BUILDINGS 0x04\n#define RT_MASK_TREES 0x04u\n#define RT_ID_TREE 0x200000u\n"
              "#define RT_ID_WORLD 0x400000u\n#define RT_ID_MORPHED 0x800000u\n#define RT_ID_MOVER 0x100000u\n"
              "#define RT_INSTANCE_CULL_DISABLE 1u\n");
    EXPECT_EQ(modelLayoutDefines(),
              "#define kModelNodeRows 7u\n#define kModelNodeNormals 3u\n#define kModelNodeParams 6u\n"
              "#define kModelMorphTargets 8u\n#define kModelBlackbodyEntries 64u\n#define kLightRows 7u\n"
              "#define kSharcBlock 5u\n#define kPtFillMean 0u\n#define kPtFillView 1u\n#define kPtFillFloor 2u\n"
              "#define kPtFillDefault 0u\n#define kPtFillLeastRough 0.4\n#define kMwCtl 0\n#define kMwEye 1\n"
              "#define kMwWave 2\n#define kMwBody 3\n#define kMwSun 4\n#define kMwSky 5\n#define kMwLayer0 6\n"
              "#define kMwLayers 8\n");
    EXPECT_EQ(groundLookDefines(),
              "#define LOOK_ROLES 9\n#define LOOK_ROLE_GROUND 0\n#define LOOK_ROLE_ROCK 1\n#define LOOK_ROLE_HEATH 2\n"
              "#define LOOK_ROLE_STONE 3\n#define LOOK_ROLE_CRAG 4\n#define LOOK_ROLE_MEADOW 5\n"
              "#define LOOK_ROLE_GRAVEL 6\n#define LOOK_ROLE_CONCRETE 7\n#define LOOK_ROLE_ASPHALT 8\n"
              "#define LOOK_COLOURS 19\n#define LOOK_BARE_FRESH 0\n#define LOOK_BARE_WEATHERED 1\n"
              "#define LOOK_BARE_OXIDISED 2\n#define LOOK_BARE_CREST 3\n#define LOOK_BARE_ALTERED 4\n"
              "#define LOOK_BARE_DUST 5\n#define LOOK_BARE_ROCK 6\n#define LOOK_BARE_ROCK_RED 7\n"
              "#define LOOK_BARE_HEATH 8\n#define LOOK_UPLAND_MOOR 9\n#define LOOK_UPLAND_FLUSH 10\n"
              "#define LOOK_UPLAND_STRAW 11\n#define LOOK_UPLAND_RUSH 12\n#define LOOK_UPLAND_BRACKEN 13\n"
              "#define LOOK_CRAG_ROCK 14\n#define LOOK_HILL_GRASS 15\n#define LOOK_HILL_ROCK 16\n"
              "#define LOOK_HILL_HOLLOW 17\n#define LOOK_MEADOW_SCRUB 18\n");
    EXPECT_EQ(trailLayoutDefines(),
              "#define kTrailRecordRows 6u\n#define kTrailFlameRows 3u\n#define kTrailStreakRows 10u\n");
    EXPECT_EQ(sceneViewCbufferText(), "cbuffer SceneView : register(b10) {\n    float4 svR0, svR1, svR2;\n"
                                      "    float4 svCam;\n    float4 svProj;\n    float4 svRect;\n    float4 svState;\n"
                                      "    float4 svMap;\n};\n");
    EXPECT_EQ(sceneDepthBlock().rfind(sceneViewCbufferText(), 0), 0u);
    EXPECT_EQ(atmoCbufferText().rfind("cbuffer Atmo : register(b3) {\n    float4 atmoR0, atmoR1, atmoR2;\n"
                                      "    float4 atmoSun;\n",
                                      0),
              0u);
    EXPECT_NE(
        atmoCbufferText().find("    float4 atmoLookInv0, atmoLookInv1, atmoLookInv2;\n    float4 atmoNodes[8];\n};\n"),
        std::string::npos);
}

TEST(ShaderSourcesTest, Preludes)
{
    EXPECT_EQ(curvePrelude().rfind("static const float kCurveShoulder=0.0,kCurveAgX=1.0,kCurveAgXPunchy=2.0,"
                                   "kCurvePbrNeutral=3.0;\n",
                                   0),
              0u);
    EXPECT_EQ(fogRampText().rfind("\n\n\n\n\n\n\n", 0), 0u);
    EXPECT_NE(fogRampText().find("float fogRamp("), std::string::npos);
    EXPECT_EQ(atmoPrelude().rfind("static const float kAirW=32.0,kAirH=128.0,kAirD=32.0,kAirFar=160000.0;\n\n" +
                                      atmoCbufferText() + "static const float kMeterW=64.0,kMeterH=32.0;\n",
                                  0),
              0u);
    EXPECT_EQ(displayLightPrelude().rfind("static const float kDisplayLightGamma=2.200000;\n", 0), 0u);
    // The atmosphere prelude carries the curves and ends with the fog ramp.
    EXPECT_NE(atmoPrelude().find(curvePrelude()), std::string::npos);
    EXPECT_EQ(atmoPrelude().substr(atmoPrelude().size() - fogRampText().size()), fogRampText());
}

TEST(ShaderSourcesTest, GroupAssembly)
{
    EXPECT_EQ(buildShaderSources(4), "float4 ps(float4 p:SV_Position):SV_Target{return float4(0,0,0,1);}");
    EXPECT_EQ(buildShaderSources(4).size(), 66u);

    const std::string& terrain = buildShaderSources(6);
    EXPECT_EQ(terrain.rfind("#define TREE_SPECIES 3\n#define TREE_VARIANTS 3\n#define TREE_LIGHT_WIDTH 32\n"
                            "#define TREE_LIGHT_HEIGHT 48\n#define TREE_LIGHT_DEPTH 32\n",
                            0),
              0u);
    const size_t check = terrain.find(
        "#if TREE_SPECIES != 3\n#error Update the shared species placement law\n#endif\n");
    ASSERT_NE(check, std::string::npos);
    EXPECT_EQ(terrain.find(rayMaskDefines()), check + 76);
    // The wave trains reach the ground only through the water block that carries their marker.
    EXPECT_NE(terrain.find("static const float kWaterF0"), std::string::npos);
    EXPECT_LT(terrain.find("#define LOOK_ROLES"), check);
    EXPECT_LT(terrain.find("#define CITY_STYLES 8\n"), check);

    const std::string& sun = buildShaderSources(1);
    EXPECT_NE(sun.find("static const int kGhostN = 7;\nstatic const float4 kGhost[7] = {\n"), std::string::npos);

    const std::string& model = buildShaderSources(8);
    EXPECT_EQ(model.rfind(rayMaskDefines() + nrdShaderBlock() + sharcShaderBlock() + rtxdiShaderBlock() +
                              atmoPrelude() + displayLightPrelude(),
                          0),
              0u);
    EXPECT_NE(model.find(modelLayoutDefines()), std::string::npos);
    EXPECT_NE(model.find(trailLayoutDefines()), std::string::npos);
    EXPECT_EQ(nrdShaderBlock().rfind("#ifdef QV_D3D12_DXIL\n#define QV_NRD 1\n", 0), 0u);
    EXPECT_EQ(sharcShaderBlock().rfind("#define QV_SHARC 1\n", 0), 0u); // every build's: it needs no ray query

    for (uint8_t group : {uint8_t(2), uint8_t(11), uint8_t(13)}) {
        const std::string& source = buildShaderSources(group);
        const std::string& prelude = group == 2 ? atmoPrelude()
                                                : (group == 11 ? displayLightPrelude() : rayMaskDefines());
        EXPECT_EQ(source.rfind(prelude, 0), 0u) << programGroupName(group);
    }
    EXPECT_NE(buildShaderSources(10).find(sceneViewCbufferText()), std::string::npos);
    EXPECT_NE(buildShaderSources(12).find("cbuffer Atmo : register(b3)"), std::string::npos);
}

TEST(ShaderSourcesTest, GhostTable)
{
    EXPECT_EQ(ghostTableText(), "static const float4 kGhost[7] = {\n"
                                "    float4(-1.1000, 0.1500, 0.8600, 0.3200),\n"
                                "    float4(-0.8500, 0.0600, 0.7200, 0.4000),\n"
                                "    float4(-0.5200, 0.0420, 0.0000, 0.5500),\n"
                                "    float4(-0.3200, 0.0280, 0.6000, 0.4500),\n"
                                "    float4(0.2400, 0.0160, 0.0000, 0.6000),\n"
                                "    float4(0.5500, 0.0300, 0.5500, 0.3800),\n"
                                "    float4(0.7800, 0.0480, 0.7800, 0.2600),\n"
                                "};\n");
}

} // namespace
} // namespace qv
