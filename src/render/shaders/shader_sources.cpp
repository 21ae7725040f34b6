#include "render/shaders/shader_sources.h"

#include "render/shaders/shader_defines.h"
#include "render/shaders/shader_texts.h"
#include "world/atmosphere/air_table.h"
#include "world/atmosphere/lens_ghosts.h"
#include "world/city/structures/struct_mesh.h"
#include "world/terrain/ground_look.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace qv {

namespace {

constexpr std::array<const char*, kProgramGroups> kGroupNames = {
    "psx_vram", "modern_sun", "atmo_bake", "scene_depth", "mask_clear", "overlay", "terrain", "water_fft",
    "model",    "mip_chain",  "motion",    "upscale",     "vrs",        "rt",      "movie"};

constexpr uint32_t kCityStyles = 8;
constexpr const char* kCityArchitectures[] = {"HOUSE",      "RESIDENTIAL", "OFFICE", "COMMERCIAL",
                                              "INDUSTRIAL", "TOWER",       "BLOCK",  "CONTAINERS"};

std::string text(const char* name)
{
    return std::string(shaderText(name));
}

std::string psxVramShaderSource()
{
    std::string source = text("psx_vram");
    spliceShaderMarker(source, "// @FRAME@ - b0 and its helpers (shaders/frame_view)", text("frame_view"));
    spliceShaderMarker(source, "// @GROUND_DEPTH@ - groundDepthShare (shaders/ground_depth)", text("ground_depth"));
    spliceShaderMarker(source, "// @ATMO@", atmoPrelude());
    spliceShaderMarker(source, "// @DISPLAY@ - where scan-out reads the displayed rectangle (shaders/display_rect)",
                       text("display_rect"));
    spliceShaderMarker(source, "// @LIGHT@ - the modern world's colours as light (shaders/display_light)",
                       displayLightPrelude());
    spliceShaderMarker(source, "// @TEXEL_FILTER@", text("texel_filter"));
    return source;
}

std::string modernSunShaderSource()
{
    std::string source = text("modern_sun");
    spliceShaderMarker(source, "// @DISPLAY@", text("display_rect"));
    spliceShaderMarker(source, "// @LIGHT@", displayLightPrelude());
    spliceShaderMarker(source, "// @ATMO@", atmoPrelude());
    if (source.find("// @GHOSTS@") != std::string::npos) {
        const std::string ghosts = "static const int kGhostN = " + std::to_string(kLensGhosts.size()) + ";\n" +
                                   ghostTableText();
        spliceShaderMarker(source, "// @GHOSTS@", ghosts);
    }
    return source;
}

std::string sceneDepthShaderSource()
{
    std::string source = text("scene_depth");
    spliceShaderMarker(source, "// @SCENEDEPTH@", sceneDepthBlock());
    spliceShaderMarker(source, "// @SCENEDEPTH_NEAREST@", text("nearest_depth"));
    return source;
}

std::string terrainShaderSource()
{
    std::string source = rayMaskDefines() + text("terrain");
    spliceShaderMarker(source, "// @FRAME@ - b0 and its helpers (shaders/frame_view)", text("frame_view"));
    spliceShaderMarker(source, "// @GROUND_DEPTH@ - groundDepthShare (shaders/ground_depth)", text("ground_depth"));
    spliceShaderMarker(source, "// @ATMO@", atmoPrelude());
    static constexpr std::array<std::pair<const char*, const char*>, 18> kBlocks = {{
        {"// @LOWBIAS32@", "lowbias32"},
        {"// @GROUND_HEIGHT@", "ground_height"},
        {"// @HAZE_GRID@", "haze_grid"},
        {"// @WATERVS@", "water_vs"},
        {"// @RR_GUIDES@", "rr_guides"},
        {"// @WATER@", "water"},
        {"// @WAVE_TRAINS@", "wave_trains"},
        {"// @BARE_GROUND@", "bare_ground"},
        {"// @PLANS@", "plans"},
        {"// @BARE_UPLAND@", "bare_upland"},
        {"// @BRDF@", "brdf"},
        {"// @INTERIOR@", "interior"},
        {"// @STRUCTURES@", "structures"},
        {"// @CITY_DECL@", "city_decl"},
        {"// @CITY_GROUND@", "city_ground"},
        {"// @CITY@", "city"},
        {"// @CANOPY_CAPTURE@", "canopy_capture"},
        {"// @RT_SUN@", "rt_sun"},
    }};
    for (const auto& [marker, block] : kBlocks)
        spliceShaderMarker(source, marker, text(block));
    std::string head;
    appendDefines(head, "TREE_SPECIES", 3);
    appendDefines(head, "TREE_VARIANTS", 3);
    appendDefines(head, "TREE_LIGHT_WIDTH", 32);
    appendDefines(head, "TREE_LIGHT_HEIGHT", 48);
    appendDefines(head, "TREE_LIGHT_DEPTH", 32);
    head += cityShaderDefines();
    head += groundLookDefines();
    head += "#if TREE_SPECIES != 3\n#error Update the shared species placement law\n#endif\n";
    return head + source;
}

std::string modelShaderSource()
{
    std::string source = rayMaskDefines() + nrdShaderBlock() + sharcShaderBlock() + rtxdiShaderBlock() + atmoPrelude() +
                         displayLightPrelude() + text("model") + text("exhaust") + text("trail");
    spliceShaderMarker(source, "// @MODEL_LAYOUT@", modelLayoutDefines());
    static constexpr std::array<std::pair<const char*, const char*>, 15> kBlocks = {{
        {"// @BRDF@", "brdf"},
        {"// @SCENEDEPTH_NEAREST@", "nearest_depth"},
        {"// @PATH_MATERIAL@", "path_material"},
        {"// @RT_TRACE@", "rt_trace"},
        {"// @GROUND_HEIGHT@", "ground_height"},
        {"// @GROUND_DEPTH@", "ground_depth"},
        {"// @PATH_LAMPS@", "path_lamps"},
        {"// @GI_PROBES@", "gi_probes"},
        {"// @RT_SUN@", "rt_sun"},
        {"// @RR_GUIDES@", "rr_guides"},
        {"// @TEXEL_FILTER@", "texel_filter"},
        {"// @WAVE_TRAINS@", "wave_trains"},
        {"// @GI_LIGHT@", "gi_light"},
        {"// @PATH_MOVERS@", "path_movers"},
        {"// @LAMP_SHADOWS@", "lamp_shadows"},
    }};
    for (const auto& [marker, block] : kBlocks)
        spliceShaderMarker(source, marker, text(block));
    spliceShaderMarker(source, "// @TRAIL_LAYOUT@", trailLayoutDefines());
    spliceShaderMarker(source, "// @RTXDI_RESAMPLING@", rtxdiResamplingBlock());
    return source;
}

std::string motionShaderSource()
{
    std::string source = text("motion");
    spliceShaderMarker(source, "// @SCENEDEPTH@", sceneDepthBlock());
    return source;
}

std::string vrsShaderSource()
{
    std::string source = text("vrs");
    spliceShaderMarker(source, "// @ATMO@", atmoPrelude());
    return source;
}

std::string assemble(uint8_t group)
{
    switch (group) {
    case 0: return psxVramShaderSource();
    case 1: return modernSunShaderSource();
    case 2: return atmoPrelude() + text("atmo_bake");
    case 3: return sceneDepthShaderSource();
    case 4: return "float4 ps(float4 p:SV_Position):SV_Target{return float4(0,0,0,1);}";
    case 5: return text("overlay");
    case 6: return terrainShaderSource();
    case 7: return text("water_fft");
    case 8: return modelShaderSource();
    case 9: return text("mip_chain");
    case 10: return motionShaderSource();
    case 11: return displayLightPrelude() + text("upscale");
    case 12: return vrsShaderSource();
    case 13: return modelShaderSource() + text("rt");
    case 14: return text("movie");
    default: return {};
    }
}

// Static pieces "a", n, "b", m ... written as one text.
std::string floatConstants(std::initializer_list<std::pair<const char*, int>> pieces)
{
    std::string line = "static const float ";
    for (const auto& [name, value] : pieces)
        line += std::string(name) + "=" + std::to_string(value) + ".0,";
    line.back() = ';';
    return line + "\n";
}

} // namespace

const char* programGroupName(uint8_t group)
{
    return group < kProgramGroups ? kGroupNames[group] : "?";
}

const std::string& buildShaderSources(uint8_t group)
{
    // One text per group, each built by the first thread that asks for it.
    switch (group) {
#define QV_GROUP_SOURCE(code)                                                                                          \
    case code: {                                                                                                       \
        static const std::string source = assemble(code);                                                              \
        return source;                                                                                                 \
    }
        QV_GROUP_SOURCE(0)
        QV_GROUP_SOURCE(1)
        QV_GROUP_SOURCE(2)
        QV_GROUP_SOURCE(3)
        QV_GROUP_SOURCE(4)
        QV_GROUP_SOURCE(5)
        QV_GROUP_SOURCE(6)
        QV_GROUP_SOURCE(7)
        QV_GROUP_SOURCE(8)
        QV_GROUP_SOURCE(9)
        QV_GROUP_SOURCE(10)
        QV_GROUP_SOURCE(11)
        QV_GROUP_SOURCE(12)
        QV_GROUP_SOURCE(13)
        QV_GROUP_SOURCE(14)
#undef QV_GROUP_SOURCE
    default: {
        static const std::string empty;
        return empty;
    }
    }
}

void spliceShaderMarker(std::string& text, const char* marker, const std::string& block)
{
    const std::string_view wanted(marker);
    const size_t at = text.find(wanted);
    if (at != std::string::npos)
        text.replace(at, wanted.size(), block);
}

void appendCbufferMember(std::string& text, const char* name, int count)
{
    std::string member = name;
    if (count > 1 && member.find(',') == std::string::npos)
        member += "[" + std::to_string(count) + "]";
    text += "    float4 " + member + ";\n";
}

const std::string& rayMaskDefines()
{
    static const std::string text = [] {
        char buffer[768];
        std::snprintf(buffer, sizeof buffer,
                      "#define RT_MASK_MODELS 0x%02X\n#define RT_MASK_MOVERS 0x%02X\n#define RT_MASK_WORLD 0x%02X\n"
                      "#define RT_MASK_BUILDINGS 0x%02X\n#define RT_MASK_TREES 0x%02Xu\n#define RT_ID_TREE 0x%06Xu\n"
                      "#define RT_ID_WORLD 0x%06Xu\n#define RT_ID_MORPHED 0x%06Xu\n#define RT_ID_MOVER 0x%06Xu\n"
                      "#define RT_INSTANCE_CULL_DISABLE %uu\n",
                      0x09u, 0x08u, 0x02u, 0x04u, 0x04u, 0x200000u, 0x400000u, 0x800000u, 0x100000u, 1u);
        return std::string("#if defined(__SHADER_TARGET_MAJOR) && __SHADER_TARGET_MAJOR >= 6 && !defined(__spirv__)\n"
                           "#define QV_D3D12_DXIL 1\n#endif\n") +
               buffer;
    }();
    return text;
}

const std::string& nrdShaderBlock()
{
    // The front end's packing is our own text, which every program form takes.
    static const std::string text = "#ifdef QV_D3D12_DXIL\n#define QV_NRD 1\n#endif\n" + qv::text("nrd") + "\n";
    return text;
}

const std::string& sharcShaderBlock()
{
    // Its hash is the programs' (lowbias32), which every model program then shares.
    static const std::string text = "#define QV_SHARC 1\n" + qv::text("lowbias32") + qv::text("sharc") + "\n";
    return text;
}

const std::string& rtxdiShaderBlock()
{
    // ReSTIR DI is the programs' own, in every program form.
    static const std::string text = "#define QV_RTXDI 1\n#define RTXDI_ENABLE_PRESAMPLING 0\n" + qv::text("rtxdi") +
                                    "\n";
    return text;
}

const std::string& rtxdiResamplingBlock()
{
    static const std::string text = qv::text("rtxdi_resampling") + "\n";
    return text;
}

std::string modelLayoutDefines()
{
    static constexpr std::pair<const char*, const char*> kLines[] = {{"kModelNodeRows", "7u"},
                                                                     {"kModelNodeNormals", "3u"},
                                                                     {"kModelNodeParams", "6u"},
                                                                     {"kModelMorphTargets", "8u"},
                                                                     {"kModelBlackbodyEntries", "64u"},
                                                                     {"kLightRows", "7u"},
                                                                     {"kSharcBlock", "5u"},
                                                                     {"kPtFillMean", "0u"},
                                                                     {"kPtFillView", "1u"},
                                                                     {"kPtFillFloor", "2u"},
                                                                     {"kPtFillDefault", "0u"},
                                                                     {"kPtFillLeastRough", "0.4"},
                                                                     {"kMwCtl", "0"},
                                                                     {"kMwEye", "1"},
                                                                     {"kMwWave", "2"},
                                                                     {"kMwBody", "3"},
                                                                     {"kMwSun", "4"},
                                                                     {"kMwSky", "5"},
                                                                     {"kMwLayer0", "6"},
                                                                     {"kMwLayers", "8"}};
    std::string lines;
    for (const auto& [name, value] : kLines)
        lines += std::string("#define ") + name + " " + value + "\n";
    return lines;
}

std::string trailLayoutDefines()
{
    return "#define kTrailRecordRows 6u\n#define kTrailFlameRows 3u\n#define kTrailStreakRows 10u\n";
}

std::string sceneViewCbufferText()
{
    std::string text = "cbuffer SceneView : register(b10) {\n";
    appendCbufferMember(text, "svR0, svR1, svR2", 3);
    for (const char* name : {"svCam", "svProj", "svRect", "svState", "svMap"})
        appendCbufferMember(text, name, 1);
    return text + "};\n";
}

std::string sceneDepthBlock()
{
    return sceneViewCbufferText() + text("scene_depth_functions");
}

const std::string& curvePrelude()
{
    static const std::string prelude =
        floatConstants({{"kCurveShoulder", 0}, {"kCurveAgX", 1}, {"kCurveAgXPunchy", 2}, {"kCurvePbrNeutral", 3}}) +
        text("tone_curves");
    return prelude;
}

const std::string& fogRampText()
{
    static const std::string ramp = "\n\n\n\n\n\n\n" + text("fog_ramp");
    return ramp;
}

const std::string& atmoPrelude()
{
    static const std::string prelude = floatConstants({{"kAirW", kAirColumns},
                                                       {"kAirH", kAirRows},
                                                       {"kAirD", kAirSlices},
                                                       {"kAirFar", int(kAirFar)}}) +
                                       "\n" + atmoCbufferText() + floatConstants({{"kMeterW", 64}, {"kMeterH", 32}}) +
                                       text("atmosphere") + curvePrelude() + text("atmo_material") + fogRampText();
    return prelude;
}

const std::string& displayLightPrelude()
{
    static const std::string prelude = [] {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "static const float kDisplayLightGamma=%f;\n", 2.2);
        return buffer + text("display_light");
    }();
    return prelude;
}

std::string atmoCbufferText()
{
    std::string text = "cbuffer Atmo : register(b3) {\n";
    appendCbufferMember(text, "atmoR0, atmoR1, atmoR2", 3);
    for (const char* name : {"atmoSun", "atmoCam", "atmoRay", "atmoMie", "atmoOzone", "atmoAmb", "atmoGround",
                             "atmoMisc", "atmoExtra", "atmoVeil", "atmoMist", "atmoTransport", "atmoSolar",
                             "atmoOptics", "atmoGrade", "atmoMist2", "atmoSurface", "atmoCamera"})
        appendCbufferMember(text, name, 1);
    appendCbufferMember(text, "atmoLook0, atmoLook1, atmoLook2", 3);
    appendCbufferMember(text, "atmoLookInv0, atmoLookInv1, atmoLookInv2", 3);
    appendCbufferMember(text, "atmoNodes", 8);
    return text + "};\n";
}

std::string ghostTableText()
{
    std::string text = "static const float4 kGhost[" + std::to_string(kLensGhosts.size()) + "] = {\n";
    for (const LensGhost& ghost : kLensGhosts) {
        char line[128];
        std::snprintf(line, sizeof line, "    float4(%.4f, %.4f, %.4f, %.4f),\n", double(ghost.t), double(ghost.r),
                      double(ghost.ring), double(ghost.w));
        text += line;
    }
    return text + "};\n";
}

std::string groundLookDefines()
{
    std::string text;
    // The role's or colour's name in capitals, its point an underscore.
    const auto define = [](const char* prefix, const char* name) {
        std::string out = prefix;
        for (const char* c = name; *c != 0; ++c)
            out += *c == '.' ? '_' : char(std::toupper(static_cast<unsigned char>(*c)));
        return out;
    };
    appendDefines(text, "LOOK_ROLES", uint32_t(kGroundLookRoles));
    for (uint32_t i = 0; i < kGroundLookRoles; ++i)
        appendDefines(text, define("LOOK_ROLE_", kGroundLookRoleNames[i]), i);
    appendDefines(text, "LOOK_COLOURS", uint32_t(kGroundLookColours));
    for (uint32_t i = 0; i < kGroundLookColours; ++i)
        appendDefines(text, define("LOOK_", kGroundColours[i]), i);
    return text;
}

std::string cityShaderDefines()
{
    std::string text;
    appendDefines(text, "CITY_STYLES", kCityStyles);
    uint32_t code = 0;
    for (const char* architecture : kCityArchitectures)
        appendDefines(text, std::string("CITY_ARCH_") + architecture, code++);
    // The kind map's second component: 1 a landmark, 1 + a material, 8 + a replace kind.
    appendDefines(text, "CITY_KM_LANDMARK", 1);
    appendDefines(text, "CITY_KM_MATERIAL", 1);
    appendDefines(text, "CITY_KM_REPLACE", 8);
    code = 1;
    for (const char* material : {"PAINT", "TOWER", "CIVIC", "MEMBRANE"})
        appendDefines(text, std::string("CITY_MAT_") + material, code++);
    appendDefines(text, "CITY_REPLACE_BLOCK", 1);
    appendDefines(text, "CITY_REPLACE_STADIUM", 2);
    for (const StructMaterialName& material : structMaterialNames())
        appendDefines(text, "STRUCT_MAT_" + std::string(material.name), material.id);
    // The suburbs' lane grid: lanes a spacing apart each way, each axis warped by two sine
    // waves of an amplitude, a period and a phase.
    appendFloatDefine(text, "SUBURB_LANE", 70);
    appendFloatDefine(text, "SUBURB_CROSS", 240);
    constexpr float kWaves[2][6] = {{11, 310, 1.3f, 13, 370, 2.1f}, {6, 127, 0.2f, 5, 151, 0.7f}};
    constexpr const char* kWaveParts[3] = {"_A", "_P", "_PH"};
    for (int k = 0; k < 2; ++k)
        for (int w = 0; w < 6; ++w)
            appendFloatDefine(text,
                              std::string(w < 3 ? "SUBURB_U" : "SUBURB_W") + std::to_string(k) + kWaveParts[w % 3],
                              kWaves[k][w]);
    return text;
}

} // namespace qv
