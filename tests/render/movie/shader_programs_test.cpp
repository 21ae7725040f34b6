#include "render/movie/movie_picture.h"
#include "render/shaders/d3d11_shader_batch.h"
#include "render/shaders/d3d11_shader_programs.h"
#include "render/shaders/shader_compiler_identity.h"
#include "render/shaders/shader_programs_report.h"
#include "render/shaders/shader_sources.h"

#include "platform/gfx/shader_program.h"

#include "platform/spirv_problem.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace qv {
namespace {

using plat::gfx::BindingKind;

// The constant blocks the host fills: register and size in float4 rows, member for member.
struct BlockLayout {
    const char* name;
    int reg;
    int rows;
};

// Sizes with the ground look's 9 roles and 16 colours and the city's 8 styles.
constexpr BlockLayout kBlocks[] = {
    {"Frame", 0, 3},          {"Atmo", 3, 35},        {"SceneView", 10, 8},       {"Batch", 1, 13},
    {"Blit", 2, 1},           {"SkyBackdrop", 5, 16}, {"TileView", 9, 7},         {"Post", 0, 8},
    {"Overlay", 0, 5},        {"Terrain", 4, 82},     {"TerrainPass", 5, 4},      {"CanopyCapture", 8, 3},
    {"TerrainRt", 10, 130},   {"FoliageArgs", 6, 32}, {"ForestRt", 1, 25},        {"Water", 7, 20},
    {"City", 9, 23},          {"Wave", 0, 3},         {"ModelFrame", 4, 140},     {"ModelDraw", 5, 28},
    {"ModelMaterial", 6, 43}, {"ModelStudio", 7, 68}, {"ModelBlackbody", 8, 339}, {"ModelMotion", 1, 6},
    {"ModelExhaust", 9, 10},  {"ModelTrail", 10, 4},  {"MipChain", 0, 2},         {"Motion", 1, 6},
    {"Upscale", 1, 4},        {"Vrs", 1, 3},          {"RtCheck", 0, 8},          {"MovieCb", 2, 4},
    {"SeaTrace", 2, 4},
};

// Rows a declaration's member lines give: one per name, an array's count per array.
int declaredRows(const std::string& body)
{
    int rows = 0;
    static const std::regex member(R"((float4|uint4)\s+([^;]+);)");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), member); it != std::sregex_iterator(); ++it) {
        const std::string names = (*it)[2];
        size_t start = 0;
        while (start < names.size()) {
            size_t end = names.find(',', start);
            if (end == std::string::npos)
                end = names.size();
            const std::string name = names.substr(start, end - start);
            const size_t bracket = name.find('[');
            if (bracket == std::string::npos) {
                ++rows;
            } else {
                const std::string count = name.substr(bracket + 1, name.find(']') - bracket - 1);
                static const std::map<std::string, int> kSizes = {{"LOOK_ROLES", 9},
                                                                  {"LOOK_COLOURS", 19},
                                                                  {"CITY_STYLES", 8}};
                rows += kSizes.contains(count) ? kSizes.at(count) : std::stoi(count);
            }
            start = end + 1;
        }
    }
    return rows;
}

TEST(ShaderProgramListTest, RowsPerBatchAndTargets)
{
    size_t perBatch[kShaderBatches] = {};
    std::set<std::string> seen;
    for (const ShaderProgramSpec& spec : kShaderPrograms) {
        ASSERT_LT(spec.batch, kShaderBatches);
        ++perBatch[spec.batch];
        const std::string entry = spec.entry;
        const char* target = entry.starts_with("vs") || entry.starts_with("bvs") || entry == "OverlayVS" ||
                                     entry == "FullVS"
                                 ? "vs_5_0"
                                 : (entry.starts_with("cs") ? "cs_5_0" : "ps_5_0");
        EXPECT_STREQ(spec.target, target) << entry;
        EXPECT_TRUE(seen.insert(std::to_string(spec.group) + entry).second) << entry << " twice";
    }
    EXPECT_EQ(perBatch[0], 41u);
    EXPECT_EQ(perBatch[1], 8u);
    EXPECT_EQ(perBatch[2], 32u);
    EXPECT_EQ(perBatch[3], 34u);
    EXPECT_EQ(findShaderProgram(8, "psModel", "ps_5_0"), &kShaderPrograms[73]);
    EXPECT_EQ(findShaderProgram(8, "psModel", "vs_5_0"), nullptr);
}

TEST(ShaderConstantBlockTest, DeclarationsMatchTheHostLayouts)
{
    std::map<std::string, int> found;
    static const std::regex declaration(R"(cbuffer (\w+) : register\(b(\d+)\) \{([^}]*)\})");
    for (uint8_t group = 0; group < kProgramGroups; ++group) {
        const std::string& source = buildShaderSources(group);
        for (auto it = std::sregex_iterator(source.begin(), source.end(), declaration); it != std::sregex_iterator();
             ++it) {
            const std::string name = (*it)[1];
            const auto block = std::find_if(std::begin(kBlocks), std::end(kBlocks),
                                            [&](const BlockLayout& b) { return name == b.name; });
            ASSERT_NE(block, std::end(kBlocks)) << name;
            EXPECT_EQ(std::stoi((*it)[2]), block->reg) << name;
            std::string body = (*it)[3];
            // The blackbody table's beam cells exist only for DXIL.
            body = std::regex_replace(body, std::regex(R"(#ifdef QV_D3D12_DXIL[^#]*#endif)"), "");
            EXPECT_EQ(declaredRows(body), block->rows) << name;
            ++found[name];
        }
    }
    for (const BlockLayout& block : kBlocks)
        EXPECT_GT(found[block.name], 0) << block.name << " is declared nowhere";
}

// Every program of the list compiles, each batch on worker threads into a fresh store, every
// constant block a compiled program binds has the host's size, and every program is valid
// SPIR-V for Vulkan 1.1. A second run of a batch takes everything from the store.
TEST(ShaderProgramListTest, EveryProgramCompilesInItsBatch)
{
    test::TempFolder folder;
    const std::filesystem::path path = folder.root();
    const ShaderLogHandle handle{&path, std::make_shared<ShaderLog>()};
    std::string failures;
    std::string invalid;
    // The advanced ground's batch goes last, so the worker the report describes is its own.
    for (uint8_t batchCode : {0, 1, 3, 2}) {
        D3D11ShaderBatch batch = D3D11ShaderBatch::start(batchCode, 4, handle);
        batch.wait();
        for (const ShaderProgramSpec& spec : kShaderPrograms) {
            if (spec.batch != batchCode)
                continue;
            plat::gfx::Ref<plat::gfx::ShaderBlob> blob;
            std::string reason;
            if (!batch.program(spec.group, spec.entry, spec.target, blob, &reason)) {
                failures += std::string(programGroupName(spec.group)) + " " + reason + "\n";
                continue;
            }
            plat::gfx::ShaderProgram program;
            ASSERT_TRUE(plat::gfx::decodeShaderProgram(blob->data(), blob->size(), program, reason)) << reason;
            const std::string problem = test::spirvProblem(program.spirv);
            if (!problem.empty())
                invalid += std::string(programGroupName(spec.group)) + " " + spec.entry + ": " + problem + "\n";
            for (const plat::gfx::ShaderBinding& binding : program.bindings) {
                if (binding.kind != BindingKind::ConstantBlock)
                    continue;
                const auto block = std::find_if(std::begin(kBlocks), std::end(kBlocks),
                                                [&](const BlockLayout& b) { return binding.name == b.name; });
                ASSERT_NE(block, std::end(kBlocks)) << spec.entry << " binds " << binding.name;
                EXPECT_EQ(binding.slot, uint32_t(block->reg)) << spec.entry << " " << binding.name;
                EXPECT_EQ(binding.size, uint32_t(block->rows * 16)) << spec.entry << " " << binding.name;
            }
        }
    }
    if (!failures.empty())
        std::printf("programs that do not compile:\n%s", failures.c_str());
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(invalid, "") << "programs the SPIR-V validator refuses";

    const std::string report = shaderProgramsStatus(handle);
    for (const char* line :
         {"  at device creation: 41 of its 41 programs asked for - 0 from the store, 41 compiled here, 0 failed;",
          "  for the overlay: 8 of its 8 programs asked for - 0 from the store, 8 compiled here, 0 failed;",
          "  on the advanced ground's worker: 32 of its 32 programs asked for - 0 from the store, 32 compiled here, 0 "
          "failed;",
          "  when a model is first drawn: 34 of its 34 programs asked for - 0 from the store, 34 compiled here, 0 "
          "failed;",
          "    on 4 worker threads, ready ",
          "  0 compiled that the build's list does not name (render/shaders/d3d11_shader_programs, kShaderPrograms)\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;

    D3D11ShaderBatch warm = D3D11ShaderBatch::start(0, 2, handle);
    warm.wait();
    std::lock_guard lock(handle.log->mutex);
    ASSERT_EQ(handle.log->programs.size(), kShaderProgramCount + 41);
    for (size_t i = kShaderProgramCount; i < handle.log->programs.size(); ++i)
        EXPECT_TRUE(handle.log->programs[i].fromStore) << handle.log->programs[i].entry;
}

// The ground's patch colour programs: 32 indexed by far, no city, no made ground, no bare
// ground and no water, and 16 far ones without holes; a few of them compiled.
TEST(ShaderProgramListTest, PatchVariants)
{
    static constexpr const char* kWords[] = {"Far", "NoCity", "NoMade", "NoBare", "NoWater"};
    std::vector<std::string> names;
    for (unsigned n = 0; n < 32; ++n) {
        std::string name = (n & 15) == 0 ? "psPatchPlain" : "psPatch";
        for (unsigned bit = 0; bit < 5; ++bit)
            if (n >> bit & 1)
                name += kWords[bit];
        names.push_back(name);
    }
    for (unsigned n = 0; n < 16; ++n) {
        std::string name = "psPatchFar";
        for (unsigned bit = 0; bit < 4; ++bit)
            if (n >> bit & 1)
                name += kWords[bit + 1];
        names.push_back(name + "NoHoles");
    }
    EXPECT_EQ(names[16], "psPatchPlainNoWater");
    EXPECT_EQ(names[7], "psPatchFarNoCityNoMade");
    EXPECT_EQ(names[47], "psPatchFarNoCityNoMadeNoBareNoWaterNoHoles");
    const std::string& terrain = buildShaderSources(6);
    for (const std::string& name : names)
        EXPECT_NE(terrain.find("PATCH_VARIANT(" + name + ", "), std::string::npos) << name;
    for (const char* entry : {"psPatchPlain", "psPatchFarNoCityNoMadeNoBareNoWater", "psPatchFarNoBareNoHoles"}) {
        std::vector<uint8_t> code;
        std::string error;
        EXPECT_TRUE(compileShaderText(terrain, entry, "ps_5_0", 0x8000, code, error)) << entry << ": " << error;
    }
}

// The film's colour matrix goes into MovieCb as it is: three rows, then the luma size.
TEST(ShaderConstantBlockTest, MovieBlockMatchesTheColourMatrix)
{
    static_assert(sizeof(YuvMatrix::rows) == 3 * 16, "rowR, rowG and rowB");
    static_assert(offsetof(YuvMatrix, lumaWidth) == 3 * 16 && offsetof(YuvMatrix, lumaHeight) == 3 * 16 + 4,
                  "lumaSize follows the rows");
    const BlockLayout* movie = std::find_if(std::begin(kBlocks), std::end(kBlocks),
                                            [](const BlockLayout& b) { return std::string(b.name) == "MovieCb"; });
    EXPECT_EQ(size_t(movie->rows) * 16, offsetof(YuvMatrix, lumaWidth) + 16);
}

} // namespace
} // namespace qv
