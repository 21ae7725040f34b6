// The advanced world's passes of a frame on the Direct3D 11 device: the order of its draws
// with and without modern.depth, the shadow cascades that keep an unchanged far slice, the
// stage's lists as growing structured buffers, the foliage cull's dispatches and the tile
// ground's passes, read from the work the device recorded.
#include "d3d11_ground_probe.h"
#include "platform/gfx/vk/vulkan_executor.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/ground/world_pass_tables.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/world_fixture.h"
#include "render/pass_prep/float4_buffer.h"
#include "world/ground/forest_threads.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/tile_ground.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace gfx = plat::gfx;

constexpr const char* kProgramNames[] = {"vsPatch",
                                         "vsBuilding",
                                         "psPatch",
                                         "psPatchShadow",
                                         "psBuilding",
                                         "psBuildingShadow",
                                         "psPatchStencil",
                                         "psBuildingStencil",
                                         "vsFoliage",
                                         "psFoliage",
                                         "psFoliageFar",
                                         "psFoliageDepth",
                                         "psFoliageShadow",
                                         "psFoliageStencil",
                                         "csFoliageCull",
                                         "csFoliageArgs",
                                         "vsCity",
                                         "psCity",
                                         "vsStruct",
                                         "psStruct",
                                         "vsCar",
                                         "psCar",
                                         "vsCanopyCapture",
                                         "psCanopyCapture",
                                         "psCanopyCaptureShadow",
                                         "vsCanopyPack",
                                         "psCanopyPack",
                                         "csFoliageScan",
                                         "csFoliageCount",
                                         "csFoliageWrite"};
static_assert(std::size(kProgramNames) == size_t(WorldProgram::Count));

// The side of the world scene's square picture.
constexpr uint32_t kSide = 96;

TEST(WorldPassTables, ProbeLabelsCityStepsAndPatchBatches)
{
    EXPECT_EQ(passProbeLabel(false, false, false, 0, "patches", 3), "near patches L3");
    EXPECT_EQ(passProbeLabel(false, true, true, 0, "patches", 0), "far mask patches L0");
    EXPECT_EQ(passProbeLabel(true, false, false, 2, "forest", -1), "cascade 2 forest");
    EXPECT_EQ(passProbeLabel(true, false, true, 1, "city", -1), "cascade 1 mask city");
    const auto steps = [](uint32_t variant, uint32_t cascade) {
        std::vector<std::array<uint32_t, 3>> out;
        for (const CityStep& s : cityStepsFor(variant, cascade))
            out.push_back({s.kind, s.part, s.mesh});
        return out;
    };
    using Steps = std::vector<std::array<uint32_t, 3>>;
    EXPECT_EQ(steps(0, 0), (Steps{{0, 0, 0}, {0, 4, 1}, {1, 0, 0}, {2, 5, 0}}));
    EXPECT_TRUE(steps(1, 0).empty());
    EXPECT_EQ(steps(2, 0), (Steps{{0, 6, 1}, {1, 0, 0}}));
    EXPECT_TRUE(steps(3, 0).empty());
    EXPECT_EQ(steps(4, 2), (Steps{{0, 3, 1}, {1, 0, 0}})) << "cascade 2 draws city part 3";
    EXPECT_EQ(steps(4, 7), (Steps{{0, 3, 1}, {1, 0, 0}}));
    EXPECT_EQ(steps(5, 0), (Steps{{0, 0, 0}, {0, 4, 1}, {1, 0, 0}}));
    // Runs of one level and one group; the cascades' by their caster bits.
    std::vector<GroundPatch> patches(6);
    const uint32_t quads[6] = {4, 4, 8, 1, 1, 4};
    const bool far[6] = {false, false, false, true, true, false};
    for (size_t i = 0; i < 6; ++i) {
        patches[i].quads = quads[i];
        patches[i].far = far[i];
    }
    const std::vector<uint8_t> bits = {1, 1, 5, 4, 0, 1};
    const auto runs = [&](bool f, int cascade) {
        std::vector<std::array<uint32_t, 3>> out;
        for (const PatchBatch& b : patchBatches(patches, bits, f, cascade))
            out.push_back({b.level, b.first, b.count});
        return out;
    };
    EXPECT_EQ(runs(false, -1), (Steps{{2, 0, 2}, {3, 2, 1}, {2, 5, 1}}));
    EXPECT_EQ(runs(true, -1), (Steps{{0, 3, 2}}));
    EXPECT_EQ(runs(false, 0), (Steps{{2, 0, 2}, {3, 2, 1}, {2, 5, 1}}));
    EXPECT_EQ(runs(false, 2), (Steps{{3, 2, 1}, {0, 3, 1}}));
    EXPECT_TRUE(runs(false, 1).empty()) << "no patch casts into cascade 1";
    EXPECT_TRUE(patchBatches({}, {}, false, -1).empty());
}

class D3D11GroundPassesTest : public D3D11GroundFixture {
protected:
    void SetUp() override
    {
        D3D11GroundFixture::SetUp();
        ASSERT_TRUE(waitForWorldPrograms()) << test::groundState(D3D11HubProbe::ground(*impl)).error;
        D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
        for (size_t p = 0; p < size_t(WorldProgram::Count); ++p)
            names[w.programs[p].get()] = kProgramNames[p];
        TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
        // Two near patches of level 2, one far patch of level 0.
        stage.patches.resize(3);
        stage.patches[0] = {0, 0, 64, 4};
        stage.patches[1] = {64, 0, 64, 4};
        stage.patches[2] = {0, 64, 128, 1};
        stage.patches[2].far = true;
        stage.casterBits = {7, 3, 4};
        stage.forest.instances.resize(40);
        stage.forest.levelStart[0] = 0;
        stage.forest.levelCount[0] = 30;
        stage.forest.levelStart[3] = 30;
        stage.forest.levelCount[3] = 10;
        stage.constants.tFoliageMap[3] = 1;
        // The forest's placements stand in for the built ground's.
        ASSERT_TRUE(D3D11GroundProbe::growList(D3D11HubProbe::ground(*impl), impl->groundFace(), placements, 1));
        w.placements[0].view = placements.view;
        w.placements[1].view = placements.view;
        // A small ground's pictures in place of an uploaded one.
        const std::vector<uint32_t> texels(16, 0xFF408040u);
        for (D3D11GroundState::Picture* picture : {&w.heights, &w.colour})
            ASSERT_TRUE(createGroundTexture(*D3D11HubProbe::device(*impl), 4, 4,
                                            picture == &w.heights ? DXGI_FORMAT_R16_UNORM : DXGI_FORMAT_R8G8B8A8_UNORM,
                                            texels.data(), picture == &w.heights ? 8 : 16, picture->texture,
                                            picture->view));
        const std::vector<uint8_t> coverBytes = test::smallGroundCover();
        ASSERT_TRUE(createGroundTexture(*D3D11HubProbe::device(*impl), 4, 4, DXGI_FORMAT_R8_UINT, coverBytes.data(), 4,
                                        w.cover.texture, w.cover.view));
        // A colour target and a depth with stencil as big as the frame's map.
        gfx::D3d11Texture2DDesc depthDesc;
        depthDesc.width = D3D11HubProbe::frameMap(*impl).targetWidth;
        depthDesc.height = D3D11HubProbe::frameMap(*impl).targetHeight;
        depthDesc.format = DXGI_FORMAT_D24_UNORM_S8_UINT;
        depthDesc.bindFlags = gfx::kBindDepthStencil;
        ASSERT_TRUE(gfx::succeeded(D3D11HubProbe::device(*impl)->createTexture2D(depthDesc, nullptr, depth)));
        ASSERT_TRUE(gfx::succeeded(D3D11HubProbe::device(*impl)->createDepthStencilView(*depth, nullptr, depthView)));
        ASSERT_TRUE(makeTargetTexture(D3D11HubProbe::device(*impl).get(), depthDesc.width, depthDesc.height,
                                      DXGI_FORMAT_R8G8B8A8_UNORM, colour, colourView, nullptr, 1));
        w.passes.worldDrawable = true;
        static_cast<void>(D3D11HubProbe::context(*impl)->takeRecords());
    }

    void bindTargets()
    {
        gfx::D3d11RenderTargetView* targets[] = {colourView.get()};
        D3D11HubProbe::context(*impl)->setRenderTargets(1, targets, depthView.get());
    }

    // The registers of a world draw that do not hold the shared binding: the ground's four
    // shared blocks at 4 to 8 of both stages, the atmosphere's block, tables and sampler at
    // the pixel programs' 3, 4 to 6, 50 to 53 and 2, the water's and shadow's samplers at 3
    // and 4, the materials' and foliage's at 7 and 8 and nothing at 9 to 15.
    std::vector<std::string> sharedFaults(const gfx::D3d11Record& record)
    {
        const D3D11GroundProbe::Bound own = D3D11GroundProbe::bound(D3D11HubProbe::ground(*impl));
        const D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
        const D3D11GroundFace face = impl->groundFace();
        const auto table = [&](size_t index) -> gfx::D3d11ShaderResourceView* {
            gfx::D3d11ShaderResourceView* view = face.atmoTables.tables[index].view.get();
            return view ? view : own.zeroTexel;
        };
        gfx::D3d11ShaderResourceView* transmittance = face.atmoTables.tables[AtmoTables::transmittance].view.get();
        const std::pair<uint32_t, gfx::D3d11ShaderResourceView*> resources[] = {
            {4, transmittance ? transmittance : own.clearTexel},
            {5, face.atmoTables.tables[AtmoTables::sky].view.get()},
            {6, face.correctionView.get()},
            {50, table(AtmoTables::multiScattering)},
            {51, table(AtmoTables::airLight)},
            {52, table(AtmoTables::airTransmittance)},
            {53, table(AtmoTables::skySurface)},
        };
        const std::pair<uint32_t, gfx::D3d11Buffer*> blocks[] = {{4, w.terrainBlock.get()},
                                                                 {5, w.passBlock.get()},
                                                                 {7, own.water},
                                                                 {8, own.canopy}};
        gfx::D3d11SamplerState* linear = face.linearSampler.get();
        const std::pair<uint32_t, gfx::D3d11SamplerState*> samplers[] = {
            {2, linear}, {3, own.waterSampler}, {4, own.shadowSampler}, {7, linear},
            {8, linear}, {9, nullptr},          {15, nullptr},
        };
        std::vector<std::string> faults;
        const gfx::D3d11StageState& pixel = record.state.stage(gfx::ShaderStage::Pixel);
        const gfx::D3d11StageState& vertex = record.state.stage(gfx::ShaderStage::Vertex);
        for (const auto& [slot, view] : resources)
            if (pixel.resources[slot].get() != view)
                faults.push_back("t" + std::to_string(slot));
        if (pixel.constants[3].get() != face.blocks[size_t(ConsoleBlock::Atmo)].get())
            faults.push_back("b3");
        for (const auto& [slot, block] : blocks)
            if (pixel.constants[slot].get() != block || vertex.constants[slot].get() != block)
                faults.push_back("b" + std::to_string(slot));
        for (const auto& [slot, sampler] : samplers)
            if (pixel.samplers[slot].get() != sampler)
                faults.push_back("s" + std::to_string(slot));
        return faults;
    }

    // The draws recorded since the last call: programs, depth-stencil state (its index in the
    // backend's table, or "cascade"), instances, and the kept records.
    std::vector<std::string> draws(std::vector<gfx::D3d11Record>* kept = nullptr)
    {
        std::vector<std::string> out;
        for (const gfx::D3d11Record& record : D3D11HubProbe::context(*impl)->takeRecords()) {
            if (record.args.dispatch())
                continue;
            const auto name = [&](gfx::ShaderStage s) {
                const auto found = names.find(record.state.stage(s).shader.get());
                return found == names.end() ? std::string("-") : found->second;
            };
            std::string depthName = "?";
            for (size_t i = 0; i < D3D11HubProbe::states(*impl).depthStates.size(); ++i)
                if (record.state.depthStencilState.get() == D3D11HubProbe::states(*impl).depthStates[i].get())
                    depthName = "d" + std::to_string(i);
            if (record.state.depthStencilState.get() ==
                test::groundState(D3D11HubProbe::ground(*impl)).cascadeDepth.get())
                depthName = "cascade";
            out.push_back(name(gfx::ShaderStage::Vertex) + " " + name(gfx::ShaderStage::Pixel) + " " + depthName);
            if (kept)
                kept->push_back(record);
        }
        return out;
    }

    // The forest's draws of a pass: the parts whose mesh part has indices.
    std::vector<std::string> forest(const std::string& pixel, const std::string& depthName, const uint32_t* parts,
                                    size_t count) const
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < count; ++i) {
            const ForestSubset& s = kForestSubsets[parts[i]];
            if (test::groundState(D3D11HubProbe::ground(*impl)).meshTable[2 + s.part][s.mesh] != 0)
                out.push_back("vsFoliage " + pixel + " " + depthName);
        }
        return out;
    }
    std::vector<std::string> colourForest(const std::string& pixel, const std::string& depthName) const
    {
        return forest(pixel, depthName, kForestColourParts.data(), kForestColourParts.size());
    }

    // A flat ground 128 units wide and 64 deep from x -64, z 0, in eight patches of level 2,
    // with water on its far right; a camera 12 units before it, 5 up (the world's y points
    // down), looking along z into a 96-pixel square whose centre is the screen's.
    void buildScene()
    {
        D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
        TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
        stage.patches.clear();
        for (float x : {-64.0f, -32.0f, 0.0f, 32.0f})
            for (float z : {0.0f, 32.0f})
                stage.patches.push_back({x, z, 32, 4});
        stage.casterBits.assign(8, 0);
        TerrainConstants& block = stage.constants;
        block.tR0 = {1, 0, 0, 0};
        block.tR1 = {0, 1, 0, 0};
        block.tR2 = {0, 0, 1, 0};
        block.tCam = {0, -5, -12, 0};
        block.tProj = {48, 48, 48, 0};
        block.tDepth = {0, 1, 0, 0};
        block.tGrid = {8, 4, 4, 1};
        block.tOrigin = {-16, 0, 0, 0.5f};
        block.tHeight = {0, 0, 4, 4};
        block.tColour = {4, 4, 0.25f, 0.25f};
        block.tSun = {0, -1, 0, 0};
        block.tLight = {1, 0, 0, 0}; // the sun overhead alone lights the ground as its colour
        block.tSH[0] = {0, 0, 0, 0};
        stage.x0 = stage.y0 = 0;
        stage.x1 = stage.y1 = 95;
        D3D11HubProbe::frameMap(*impl) = DisplayMap{};
        D3D11HubProbe::frameMap(*impl).width = D3D11HubProbe::frameMap(*impl).height = 96;
        D3D11HubProbe::frameMap(*impl).targetWidth = D3D11HubProbe::frameMap(*impl).targetHeight = 96;
        gfx::D3d11Texture2DDesc depthDesc;
        depthDesc.width = depthDesc.height = kSide;
        depthDesc.format = DXGI_FORMAT_D24_UNORM_S8_UINT;
        depthDesc.bindFlags = gfx::kBindDepthStencil;
        ASSERT_TRUE(gfx::succeeded(D3D11HubProbe::device(*impl)->createTexture2D(depthDesc, nullptr, depth)));
        ASSERT_TRUE(gfx::succeeded(D3D11HubProbe::device(*impl)->createDepthStencilView(*depth, nullptr, depthView)));
        ASSERT_TRUE(makeTargetTexture(D3D11HubProbe::device(*impl).get(), kSide, kSide, DXGI_FORMAT_R8G8B8A8_UNORM,
                                      colour, colourView, nullptr, 1));
        // Water on the far right: nodes a cell over the ground's 16 x 8 cells, deep from column
        // 12 and row 4 on (x 32 and z 32).
        GroundWater& lake = stage.water;
        lake.nodesAcross = 16;
        lake.nodesDown = 8;
        lake.nodesPerCell = 1;
        lake.cell = 8;
        lake.originX = -8;
        lake.originZ = 0;
        lake.waterNodes = 16;
        std::vector<uint8_t> fields(16 * 8 * 4, 0);
        for (uint32_t y = 4; y < 8; ++y)
            for (uint32_t x = 12; x < 16; ++x)
                fields[(y * 16 + x) * 4] = 255;
        ASSERT_TRUE(createGroundTexture(*D3D11HubProbe::device(*impl), 16, 8, DXGI_FORMAT_R8G8B8A8_UNORM, fields.data(),
                                        64, w.waterFields.texture, w.waterFields.view));
    }

    std::map<const gfx::D3d11Shader*, std::string> names;
    D3D11GroundState::DynamicList placements;
    gfx::Ref<gfx::D3d11Texture2D> depth, colour;
    gfx::Ref<gfx::D3d11DepthStencilView> depthView;
    gfx::Ref<gfx::D3d11RenderTargetView> colourView;
};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST_F(D3D11GroundPassesTest, TheWorldIsDrawnInItsOrderWithAndWithoutSceneDepth)
{
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    bindTargets();
    // Without modern.depth: no depth test, no prepasses, no mask passes.
    D3D11HubProbe::options(*impl).depth = false;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).drawWorld(impl->groundFace()));
    EXPECT_EQ(draws(), joined({{"vsPatch psPatch d0"}, colourForest("psFoliage", "d0"), {"vsPatch psPatch d0"}}));
    EXPECT_FALSE(w.passes.depthHoldsWorld);
    EXPECT_EQ(D3D11HubProbe::ground(*impl).counts().patchDraws, 2u);
    EXPECT_EQ(D3D11HubProbe::ground(*impl).counts().maskedDraws, 0u);
    const uint64_t forestDraws = D3D11HubProbe::ground(*impl).counts().forestDraws;
    EXPECT_GT(forestDraws, 0u);

    // With it and stencil reference 0: the forest's depth prepass, the colour passes with
    // depth, then the near and far mask passes marking stencil 1 without writing depth.
    D3D11HubProbe::options(*impl).depth = true;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).drawWorld(impl->groundFace()));
    EXPECT_EQ(draws(), joined({colourForest("psFoliageDepth", "d1"),
                               {"vsPatch psPatch d1"},
                               colourForest("psFoliage", "d1"),
                               {"vsPatch psPatchStencil d5"},
                               colourForest("psFoliageStencil", "d5"),
                               {"vsPatch psPatch d1", "vsPatch psPatchStencil d5"}}));
    EXPECT_TRUE(w.passes.depthHoldsWorld);
    EXPECT_EQ(D3D11HubProbe::ground(*impl).counts().maskedDraws, 2 + forestDraws);
    EXPECT_EQ(D3D11HubProbe::ground(*impl).counts().forestDraws, 2 * forestDraws) << "the prepass and the colour pass";

    // Every noted ground primitive marked: reference 1, no mask passes; no prepass asked.
    TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
    stage.groundPrimitives = stage.flaggedPrimitives = 3;
    D3D11HubProbe::options(*impl).treePrepass = false;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).drawWorld(impl->groundFace()));
    EXPECT_EQ(draws(), joined({{"vsPatch psPatch d4"}, colourForest("psFoliage", "d4"), {"vsPatch psPatch d4"}}));
    EXPECT_EQ(D3D11HubProbe::ground(*impl).counts().worldFrames, 3u);

    // A frame whose world is not drawable draws nothing.
    w.passes.worldDrawable = false;
    EXPECT_FALSE(D3D11HubProbe::ground(*impl).drawWorld(impl->groundFace()));
    EXPECT_TRUE(draws().empty());
    for (const std::string& message : D3D11HubProbe::device(*impl)->messages())
        EXPECT_EQ(message.find("draw"), std::string::npos) << message;
}

TEST_F(D3D11GroundPassesTest, EveryWorldDrawFindsTheAtmosphereAndTheSharedBlocksWhereAnEarlierPassLeftItsOwn)
{
    bindTargets();
    // An earlier pass's own block, tables and samplers left in the registers the world's
    // pixel programs read the atmosphere and the shared samplers from.
    const D3D11GroundProbe::Bound own = D3D11GroundProbe::bound(D3D11HubProbe::ground(*impl));
    gfx::D3d11Context& context = *D3D11HubProbe::context(*impl);
    const gfx::ShaderStage ps = gfx::ShaderStage::Pixel;
    gfx::D3d11Buffer* foreignBlock = own.city;
    gfx::D3d11ShaderResourceView* foreignView = test::groundState(D3D11HubProbe::ground(*impl)).colour.view.get();
    gfx::D3d11SamplerState* foreignSampler = own.barkSampler;
    for (const uint32_t slot : {3u, 4u, 6u, 8u})
        context.setConstantBuffers(ps, slot, 1, &foreignBlock);
    for (const uint32_t slot : {4u, 5u, 6u, 50u, 51u, 52u, 53u})
        context.setShaderResources(ps, slot, 1, &foreignView);
    for (const uint32_t slot : {2u, 3u, 4u, 7u, 8u, 9u, 15u})
        context.setSamplers(ps, slot, 1, &foreignSampler);
    std::vector<gfx::D3d11Record> kept;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).drawWorld(impl->groundFace()));
    ASSERT_FALSE(draws(&kept).empty());
    for (const gfx::D3d11Record& record : kept) {
        EXPECT_EQ(sharedFaults(record), std::vector<std::string>{});
        EXPECT_NE(record.state.stage(ps).constants[6].get(), foreignBlock) << "b6";
    }
}

TEST_F(D3D11GroundPassesTest, AnUnchangedFarCascadeIsNeitherClearedNorDrawn)
{
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
    for (ShadowCascade& cascade : stage.cascades)
        cascade.enabled = 1;
    const auto slices = [&](const std::vector<gfx::D3d11Record>& records) {
        std::vector<int> out;
        for (const gfx::D3d11Record& record : records)
            for (int c = 0; c < 3; ++c)
                if (record.state.depthStencil.get() == w.cascadeTargets[c].get() && (out.empty() || out.back() != c))
                    out.push_back(c);
        return out;
    };
    stage.cascadeGenerations = {1, 2, 3};
    D3D11HubProbe::ground(*impl).drawShadowCascades(impl->groundFace());
    std::vector<gfx::D3d11Record> records;
    const std::vector<std::string> first = draws(&records);
    EXPECT_EQ(slices(records), (std::vector<int>{0, 1, 2}));
    // Cascade 0: the two patches that cast into it in one run, then the forest's six shadow
    // parts of tree mesh 3 (its far bucket casts none).
    const std::vector<std::string> shadowForest = forest("psFoliageShadow", "cascade", kForestShadowParts.data(),
                                                         kForestShadowParts.size());
    EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 1 + shadowForest.size()),
              joined({{"vsPatch psPatchShadow cascade"}, shadowForest}));
    EXPECT_EQ(w.cascadeKeys, (std::array<uint64_t, 3>{1, 2, 3}));
    EXPECT_EQ(records.front().state.viewports.front().width, 2048.0f);
    EXPECT_EQ(records.front().state.stage(gfx::ShaderStage::Pixel).resources[11], nullptr)
        << "the cascades are not read while drawn";

    // The next frame keeps cascade 2's key: only cascades 0 and 1 are drawn.
    stage.cascadeGenerations = {4, 5, 3};
    D3D11HubProbe::ground(*impl).drawShadowCascades(impl->groundFace());
    records.clear();
    draws(&records);
    EXPECT_EQ(slices(records), (std::vector<int>{0, 1}));
    // A key of zero is drawn every frame; an off cascade never.
    stage.cascadeGenerations = {6, 0, 0};
    stage.cascades[0].enabled = 0;
    D3D11HubProbe::ground(*impl).drawShadowCascades(impl->groundFace());
    records.clear();
    draws(&records);
    EXPECT_EQ(slices(records), (std::vector<int>{1, 2}));
    D3D11HubProbe::ground(*impl).drawShadowCascades(impl->groundFace());
    records.clear();
    draws(&records);
    EXPECT_EQ(slices(records), (std::vector<int>{1, 2}));
}

TEST_F(D3D11GroundPassesTest, TheStageListsGrowAndAreUploadedOncePerCountedFrame)
{
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
    stage.patches.clear();
    D3D11HubProbe::frameCounter(*impl) = 10;
    D3D11HubProbe::ground(*impl).uploadWorldLists(impl->groundFace());
    EXPECT_EQ(w.patchList.capacity, 256u) << "one zero element at least";
    EXPECT_EQ(w.patchList.count, 0u);
    stage.patches.resize(100);
    D3D11HubProbe::ground(*impl).uploadWorldLists(impl->groundFace());
    EXPECT_EQ(w.patchList.count, 0u) << "the same counted frame uploads nothing";
    D3D11HubProbe::frameCounter(*impl) = 11;
    D3D11HubProbe::ground(*impl).uploadWorldLists(impl->groundFace());
    EXPECT_EQ(w.patchList.count, 100u);
    EXPECT_EQ(w.patchList.capacity, 256u);
    stage.patches.resize(300);
    D3D11HubProbe::frameCounter(*impl) = 12;
    D3D11HubProbe::ground(*impl).uploadWorldLists(impl->groundFace());
    EXPECT_EQ(w.patchList.capacity, 600u);
    EXPECT_EQ(w.patchList.buffer->desc().byteWidth, 600u * 16);
    EXPECT_EQ(w.forestCells.count, 40u);
    // A pass block smaller than its 64 bytes takes what fits and counts a cut write.
    const uint64_t cut = D3D11HubProbe::consoleDraw(*impl).counts().uploadsCut;
    gfx::Ref<gfx::D3d11Buffer> small;
    const gfx::D3d11BufferDesc desc{32, gfx::D3d11Usage::Dynamic, gfx::kBindConstantBuffer, gfx::kCpuWrite, 0, 0};
    ASSERT_TRUE(gfx::succeeded(D3D11HubProbe::device(*impl)->createBuffer(desc, nullptr, small)));
    std::swap(small, w.passBlock);
    D3D11HubProbe::ground(*impl).setPassConstants(impl->groundFace(), 2, 1, 0, 7);
    std::swap(small, w.passBlock);
    EXPECT_EQ(D3D11HubProbe::consoleDraw(*impl).counts().uploadsCut, cut + 1);
}

TEST_F(D3D11GroundPassesTest, TheFoliageCullDispatchesEachLevelOncePerCountedFrame)
{
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
    stage.constants.tFoliage2[0] = 24;   // placements a cell
    stage.constants.tFoliage3[0] = 1000; // the trees' reach
    stage.constants.tFoliage3[3] = 1;
    // Cells of kind 1, whose 24 placements each cell tries in full without a forest map.
    for (ForestInstance& cell : stage.forest.instances)
        cell.kind = 1;
    stage.ground = std::make_unique<TerrainGround>();
    stage.ground->placements.assign(24, {0, 0, 0, 0.5f});
    stage.ground->placementKinds = {{0, 24, 0, 0}};
    listForestThreads(*stage.ground, stage.constants, forestBaseThreads(stage.constants), stage.forest);
    D3D11HubProbe::frameCounter(*impl) = 20;
    D3D11HubProbe::ground(*impl).uploadWorldLists(impl->groundFace());
    const auto dispatches = [&] {
        std::vector<std::string> out;
        for (const gfx::D3d11Record& record : D3D11HubProbe::context(*impl)->takeRecords())
            if (record.args.dispatch())
                out.push_back(names[record.state.stage(gfx::ShaderStage::Compute).shader.get()] + " " +
                              std::to_string(record.args.groups[0]));
        return out;
    };
    // Level 0: 30 cells x 24 = 720 threads, 12 groups; level 3: 10 x 3 = 30, one group.
    D3D11HubProbe::ground(*impl).cullFoliageIfStale(impl->groundFace());
    EXPECT_EQ(dispatches(), (std::vector<std::string>{"csFoliageCull 12", "csFoliageCull 1", "csFoliageArgs 1"}));
    EXPECT_FALSE(w.stableCull);
    D3D11HubProbe::ground(*impl).cullFoliageIfStale(impl->groundFace());
    EXPECT_TRUE(dispatches().empty()) << "one cull a counted frame";
    // The stable path: count, one scan group, write.
    D3D11HubProbe::options(*impl).foliageStable = true;
    D3D11HubProbe::frameCounter(*impl) = 21;
    D3D11HubProbe::ground(*impl).cullFoliageIfStale(impl->groundFace());
    EXPECT_EQ(dispatches(), (std::vector<std::string>{"csFoliageCount 12", "csFoliageCount 1", "csFoliageScan 1",
                                                      "csFoliageWrite 12", "csFoliageWrite 1", "csFoliageArgs 1"}));
    EXPECT_TRUE(w.stableCull);
    // Without placements nothing is culled: the counts are cleared and the arguments made.
    stage.constants.tFoliage2[0] = 0;
    D3D11HubProbe::frameCounter(*impl) = 22;
    D3D11HubProbe::ground(*impl).cullFoliageIfStale(impl->groundFace());
    EXPECT_EQ(dispatches(), (std::vector<std::string>{"csFoliageArgs 1"}));
    // The read-back lags two culls: the third cull reads the first's copy.
    EXPECT_TRUE(w.foliageCountsValid);
}

TEST_F(D3D11GroundPassesTest, TheTileGroundIsDrawnInTheVariantsItsFogAndDepthAskFor)
{
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    D3D11HubProbe::options(*impl).terrainMode = TerrainMode::modern;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).createTilePrograms(impl->groundFace())) << w.tileError;
    // Two quads, each a chunk; the second laid again past the set's saved prefix.
    auto tiles = std::make_shared<TileGround>();
    for (uint32_t q = 0; q < 2; ++q) {
        for (uint32_t c = 0; c < 4; ++c)
            tiles->vertices.push_back({float(q + (c & 1)), 0, float(c >> 1), 0.5f, 0.5f, 0xFF808080u});
        tiles->indices.insert(tiles->indices.end(), {0, 1, 2, 2, 1, 3});
        TileChunk chunk;
        chunk.firstIndex = 6 * q;
        chunk.indexCount = 6;
        chunk.firstVertex = 4 * q;
        tiles->chunks.push_back(chunk);
    }
    tiles->atlasWidth = 16;
    tiles->atlasHeight = 8;
    tiles->maskTexels.assign(128, 0x80);
    tiles->paletteEntries.assign(128, 5);
    tiles->colourScale = 2;
    tiles->colourWidth = 32;
    tiles->colourHeight = 16;
    tiles->colourTexels.assign(512, 0xFF00FF00u);
    TileRegion region;
    region.uMax = 31;
    region.vMax = 63;
    tiles->regions = {region};
    tiles->built = true;
    TileStage& stage = D3D11HubProbe::scene(*impl).terrain->tiles;
    stage.tileGround = tiles;
    ++stage.generation;
    impl->uploadGround();
    stage.builtSaved = true;
    stage.savedVertices = 4;
    stage.savedIndices = 6;
    impl->uploadGround();
    ASSERT_NE(w.chunkIndices, nullptr);
    stage.visibleChunks = {{1, 5, 0, 7, 1}, {0, 0, 0, 0, 2}};
    // Live data short of a row (16 words, 256 bytes) uploads nothing and keeps the live
    // switch off.
    stage.paletteLive = true;
    stage.livePalette.assign(4 * 15, 1.0f);
    stage.view.tileReach[1] = 1;
    static_cast<void>(D3D11HubProbe::context(*impl)->takeRecords());
    const auto passes = [&] {
        std::vector<std::string> out;
        for (const gfx::D3d11Record& record : D3D11HubProbe::context(*impl)->takeRecords()) {
            EXPECT_EQ(sharedFaults(record), std::vector<std::string>{}) << "the tiles' draws bind as the world's";
            const gfx::D3d11Shader* pixel = record.state.stage(gfx::ShaderStage::Pixel).shader.get();
            std::string depthName = "?";
            for (size_t i = 0; i < D3D11HubProbe::states(*impl).depthStates.size(); ++i)
                if (record.state.depthStencilState.get() == D3D11HubProbe::states(*impl).depthStates[i].get())
                    depthName = "d" + std::to_string(i);
            const gfx::D3d11BlendState* blend = record.state.blend.get();
            out.push_back(std::string(pixel == w.tilePrograms[1].get() ? "psTile" : "?") + " " + depthName + " " +
                          (blend == D3D11HubProbe::states(*impl).consoleBlend[0].get() ? "opaque"
                           : blend == D3D11HubProbe::states(*impl).alphaBlend[0].get() ? "alpha"
                           : blend == D3D11HubProbe::states(*impl).noColourBlend.get() ? "none"
                                                                                       : "?") +
                          (record.state.indexBuffer.get() == w.chunkIndices.get() ? " second" : " first") + " " +
                          std::to_string(record.args.startVertex) + "/" + std::to_string(record.args.baseVertex));
        }
        return out;
    };
    EXPECT_FALSE(D3D11HubProbe::ground(*impl).drawTileGround(impl->groundFace())) << "the frame's flag is clear";
    w.passes.tileGround = true;
    bindTargets();
    // Without modern.depth: one pass, no depth test, no stencil mark. The tile that
    // starts past the prefix is drawn from the second pair, its numbers made relative.
    D3D11HubProbe::options(*impl).depth = false;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).drawTileGround(impl->groundFace()));
    EXPECT_EQ(passes(), (std::vector<std::string>{"psTile d0 opaque second 0/0", "psTile d0 opaque first 0/0"}));
    EXPECT_EQ(D3D11HubProbe::ground(*impl).counts().visibleTiles, 2u);
    EXPECT_EQ(D3D11HubProbe::ground(*impl).counts().tileTriangles, 4u);
    EXPECT_EQ(w.tileLive.texture, nullptr);
    const std::vector<uint8_t> view = test::readBackBuffer(*D3D11HubProbe::device(*impl),
                                                           *D3D11HubProbe::context(*impl), *w.tileViewBlock);
    float reach = 1, chunkX = 0;
    std::memcpy(&reach, &view[6 * 16 + 4], 4);
    std::memcpy(&chunkX, &view[4 * 16], 4);
    EXPECT_EQ(reach, 0.0f) << "the live switch forced off";
    EXPECT_EQ(chunkX, 0.0f) << "the last tile's placement";
    // With it: the colour pass tests depth and lays the stencil mark as it draws.
    D3D11HubProbe::options(*impl).depth = true;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).drawTileGround(impl->groundFace()));
    EXPECT_EQ(passes(), (std::vector<std::string>{"psTile d4 opaque second 0/0", "psTile d4 opaque first 0/0"}));
    EXPECT_EQ(D3D11HubProbe::ground(*impl).counts().stencilTiles, 2u);
    EXPECT_TRUE(w.passes.depthHoldsWorld);
    // A fog band composited over the picture: a depth prepass, then the blended colour pass
    // reading depth without writing it and laying the stencil mark.
    D3D11HubProbe::options(*impl).fog = true;
    D3D11HubProbe::options(*impl).fogStart = 100;
    D3D11HubProbe::options(*impl).fogEnd = 1000;
    D3D11HubProbe::options(*impl).fogColourBlend = true;
    D3D11HubProbe::scene(*impl).fog.options = &D3D11HubProbe::options(*impl);
    D3D11HubProbe::scene(*impl).fog.canComposite = true;
    // 128 words, each a distinct value, so that the read-back shows where every word went.
    stage.livePalette.resize(4 * 128);
    std::iota(stage.livePalette.begin(), stage.livePalette.end(), 0.0f);
    stage.paletteGeneration = 9;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).drawTileGround(impl->groundFace()));
    const std::vector<std::string> fogged = passes();
    ASSERT_EQ(fogged.size(), 4u);
    EXPECT_EQ(fogged[0], "psTile d1 none second 0/0");
    EXPECT_EQ(fogged[2], "psTile d5 alpha second 0/0");
    ASSERT_NE(w.tileLive.texture, nullptr);
    EXPECT_EQ(w.tileLive.texture->desc().width, 16u);
    EXPECT_EQ(w.tileLive.texture->desc().height, 8u) << "one row for every 16 words";
    EXPECT_EQ(w.tileLiveGeneration, 9u);
    EXPECT_EQ(D3D11HubProbe::ground(*impl).counts().tileFrames, 3u);
    // Every word reaches the texture, its last quarter (rows 6 and 7) too.
    const auto held = [&] {
        const std::vector<uint8_t> bytes = test::readBackLevel0(
            *D3D11HubProbe::device(*impl), *D3D11HubProbe::context(*impl), *w.tileLive.texture, 16);
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), bytes.size());
        return values;
    };
    std::vector<float> values = held();
    ASSERT_EQ(values.size(), stage.livePalette.size());
    EXPECT_EQ(std::vector<float>(values.begin() + 4 * 96, values.end()),
              std::vector<float>(stage.livePalette.begin() + 4 * 96, stage.livePalette.end()));
    EXPECT_EQ(values, stage.livePalette);
    // A new generation of the same size is written into the same texture, whole.
    const gfx::D3d11Texture2D* texture = w.tileLive.texture.get();
    std::iota(stage.livePalette.begin(), stage.livePalette.end(), 1000.0f);
    stage.paletteGeneration = 10;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).drawTileGround(impl->groundFace()));
    EXPECT_EQ(w.tileLive.texture.get(), texture);
    EXPECT_EQ(w.tileLiveGeneration, 10u);
    values = held();
    EXPECT_EQ(values, stage.livePalette);
}

// The tile ground's colour reaches the picture where its tiles lie: one chunk of two quads,
// a meadow's texel in front and a hole (the title's transparent word) behind, seen from 5
// units above the ground looking along z into the 96-pixel square. The near quad reaches
// behind the eye and turns the other way from the far one, as a title's quads may: its part
// in front is drawn whole and its part behind nowhere.
TEST_F(D3D11GroundPassesTest, TheTileGroundsTexelsAreDrawnWhereItsTilesLie)
{
    buildScene();
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    D3D11HubProbe::options(*impl).terrainMode = TerrainMode::modern;
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).createTilePrograms(impl->groundFace())) << w.tileError;
    auto tiles = std::make_shared<TileGround>();
    // The near quad (z -10..20) samples atlas column 0, the far one (z 20..60) column 1.
    const float rows[3] = {-10, 20, 60};
    for (uint32_t q = 0; q < 2; ++q) {
        const float u = (float(q) + 0.5f) / 2.0f;
        for (uint32_t c = 0; c < 4; ++c)
            tiles->vertices.push_back({c & 1 ? 40.0f : -40.0f, 0, rows[q + (c >> 1)], u, 0.5f, 0xFF808080u});
        const uint32_t b = 4 * q;
        if (q == 0)
            tiles->indices.insert(tiles->indices.end(), {b, b + 1, b + 2, b + 1, b + 3, b + 2});
        else
            tiles->indices.insert(tiles->indices.end(), {b, b + 2, b + 1, b + 1, b + 2, b + 3});
    }
    TileChunk chunk;
    chunk.indexCount = 12;
    chunk.extentX = chunk.extentZ = 80;
    tiles->chunks.push_back(chunk);
    tiles->atlasWidth = 2;
    tiles->atlasHeight = 1;
    tiles->maskTexels = {0, 0x80};
    tiles->paletteEntries.assign(2, 5);
    tiles->colourWidth = 2;
    tiles->colourHeight = 1;
    tiles->colourTexels = {0xFF20A040u, 0xFF0000FFu};
    TileRegion region;
    region.uMax = 1;
    tiles->regions = {region};
    tiles->built = true;
    TileStage& stage = D3D11HubProbe::scene(*impl).terrain->tiles;
    stage.tileGround = tiles;
    ++stage.generation;
    impl->uploadGround();
    ASSERT_TRUE(w.tileSetUploaded) << w.tileError;
    stage.view = TileView{};
    stage.view.tileR0 = {1, 0, 0, 0};
    stage.view.tileR1 = {0, 1, 0, 0};
    stage.view.tileR2 = {0, 0, 1, 0};
    stage.view.tileProj = {48, 48, 48, 0};
    stage.view.tileAtlas = {2, 1, 0.5f, 1};
    stage.visibleChunks = {{0, 0, 5, 0, 2}};
    TerrainStage& terrain = *D3D11HubProbe::scene(*impl).terrain;
    terrain.x0 = terrain.y0 = 0;
    terrain.x1 = terrain.y1 = 95;
    D3D11HubProbe::frameMap(*impl) = DisplayMap{};
    D3D11HubProbe::frameMap(*impl).width = D3D11HubProbe::frameMap(*impl).height = kSide;
    D3D11HubProbe::frameMap(*impl).targetWidth = D3D11HubProbe::frameMap(*impl).targetHeight = kSide;
    impl->setFrameConstants(D3D11HubProbe::frameMap(*impl));
    w.passes.tileGround = true;
    D3D11HubProbe::options(*impl).depth = true;
    gfx::D3d11Context& context = *D3D11HubProbe::context(*impl);
    const float sky[4] = {0, 0, 1, 1};
    context.clearRenderTargetView(*colourView, sky);
    context.clearDepthStencilView(*depthView, gfx::kClearDepth | gfx::kClearStencil, 0.0f, 0);
    bindTargets();
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).drawTileGround(impl->groundFace()));
    const std::vector<uint8_t> picture = test::readBackLevel0(*D3D11HubProbe::device(*impl), context, *colour, 4);
    const auto pixel = [&](uint32_t x, uint32_t y) {
        uint32_t word;
        std::memcpy(&word, &picture[(size_t(y) * kSide + x) * 4], 4);
        return word & 0xFFFFFFu;
    };
    // Below the screen's centre by 48 x 5 / z: the near quad from row 60 (z 20) down, the far
    // one from row 52 (z 60) to row 60; nothing above the horizon, where the near quad's part
    // behind the eye would fall if it were drawn.
    EXPECT_EQ(pixel(48, 80), 0x20A040u) << "the meadow's texel";
    EXPECT_EQ(pixel(10, 90), 0x20A040u);
    EXPECT_EQ(pixel(48, 56), 0xFF0000u) << "the hole leaves the sky";
    EXPECT_EQ(pixel(48, 30), 0xFF0000u) << "above the horizon";
}

TEST(StandLayout, StandsTakeTheirMeanAndMostTypicalCellOnce)
{
    // A 4 x 2 grid: stand 1 on three cells, stand 2 on one, a cell of no stand and one past
    // the count; stand 3 never occurs.
    TerrainSet grid;
    grid.grid_width = 4;
    grid.grid_height = 2;
    grid.cell = 10;
    grid.origin_x = 2;
    grid.origin_z = 1;
    StandGround ground;
    ground.count = 3;
    ground.map = {1, 1, 2, 0, 1, 9, 0, 0};
    // One canopy texel a cell, its first channel 0, 51, 102 ... by column.
    ground.texelsPerCell = 1;
    ground.canopyWidth = 4;
    ground.canopyHeight = 2;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            ground.canopy.insert(ground.canopy.end(), {uint8_t(51 * x), 0, 0, 255});
    TerrainConstants block{};
    block.tOrigin = {20, 10, 0, 0}; // the grid's first cell's corner
    block.tSun = {0.3f, 0.8f, 0.5f, 1};
    block.tAtmo = {0, 1, 0, 0};
    StandLayout layout;
    layout.refresh(grid, ground, block, 0);
    ASSERT_EQ(layout.stands.size(), 3u);
    EXPECT_NEAR(layout.stands[0][0], (0 + 0.2f + 0) / 3, 1e-5f);
    EXPECT_EQ(layout.stands[0][1], 25.0f) << "the first cell nearest the mean";
    EXPECT_EQ(layout.stands[0][2], 15.0f);
    EXPECT_EQ(layout.stands[0][3], standRandom(2, 1));
    EXPECT_NEAR(layout.stands[1][0], 0.4f, 1e-5f);
    EXPECT_EQ(layout.stands[1][1], 45.0f);
    EXPECT_EQ(layout.stands[2], (std::array<float, 4>{})) << "a stand never met";
    EXPECT_EQ(layout.sun, (std::array<float, 4>{0.3f, -0.8f, 0.5f, 0}));
    EXPECT_NEAR(layout.directions[1][0], 0.99026805f * 0.8660254f, 1e-6f);
    EXPECT_EQ(layout.directions[0][1], 0.13917311f);
    EXPECT_EQ(layout.tint[3], 1.0f);
    // The stands are not counted again; the key follows the sun and the ground generation.
    const uint64_t key = layout.key;
    ground.map.assign(8, 2);
    layout.refresh(grid, ground, block, 0);
    EXPECT_EQ(layout.stands[0][1], 25.0f);
    EXPECT_EQ(layout.key, key);
    block.tSun[0] = 0.31f;
    layout.refresh(grid, ground, block, 0);
    EXPECT_NE(layout.key, key);
    const uint64_t turned = layout.key;
    ++layout.groundGeneration;
    layout.refresh(grid, ground, block, 0);
    EXPECT_NE(layout.key, turned);
    EXPECT_GE(standRandom(7, 3), 0.0f);
    EXPECT_LT(standRandom(-7, 3), 1.0f);
}

TEST_F(D3D11GroundPassesTest, FiveHundredTwelveStandsAreCapturedAndOneMoreReportsTheLimit)
{
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
    stage.set = std::make_unique<TerrainSet>();
    stage.set->grid_width = stage.set->grid_height = 32;
    stage.set->cell = 8;
    stage.ground = std::make_unique<TerrainGround>();
    stage.ground->built = true;
    w.standGround.count = 513;
    w.standGround.map.assign(32 * 32, 0);
    for (uint32_t c = 0; c < 32 * 32; ++c)
        w.standGround.map[c] = uint16_t(c % 513 + 1);
    D3D11HubProbe::ground(*impl).captureStands(impl->groundFace());
    EXPECT_EQ(w.stand.status, "stand capture exceeds texture-array limit");
    EXPECT_FALSE(w.stand.captured);

    w.stand.status.clear();
    w.standGround.count = 512;
    w.standGround.trees.assign(512, {0, 0});
    w.standGround.trees[3] = {0, 2};
    w.standLayout.stands.clear();
    // Under the atmosphere nothing is taken without the frame's camera or with a Terrain
    // block of older tables.
    stage.constants.tAtmo[0] = 1;
    D3D11HubProbe::scene(*impl).atmosphere.fitsAdopted = 4;
    stage.skyGeneration = 4;
    stage.cameraTaken = false;
    D3D11HubProbe::ground(*impl).captureStands(impl->groundFace());
    stage.cameraTaken = true;
    stage.skyGeneration = 3;
    D3D11HubProbe::ground(*impl).captureStands(impl->groundFace());
    EXPECT_FALSE(w.stand.captured);
    EXPECT_TRUE(w.standLayout.stands.empty()) << "the inputs were not ready";
    stage.skyGeneration = 4;
    static_cast<void>(D3D11HubProbe::context(*impl)->takeRecords());
    D3D11HubProbe::ground(*impl).captureStands(impl->groundFace());
    EXPECT_EQ(w.stand.status, "");
    ASSERT_TRUE(w.stand.captured);
    EXPECT_EQ(w.stand.captures, 1u);
    ASSERT_NE(w.stand.pictures[0].texture, nullptr);
    EXPECT_EQ(w.stand.pictures[0].texture->desc().arraySize, 2048u);
    EXPECT_EQ(w.stand.pictures[0].texture->desc().mipLevels, 7u);
    EXPECT_EQ(w.stand.pictures[1].texture, nullptr);
    // The one stand with trees: nine cards a tree, in the shadow and each of the four views;
    // then one pack draw a slice.
    uint32_t treeDraws = 0, packDraws = 0;
    for (const gfx::D3d11Record& record : D3D11HubProbe::context(*impl)->takeRecords()) {
        if (record.args.instanceCount == 18 && record.args.vertexCount == 6)
            ++treeDraws;
        if (record.state.stage(gfx::ShaderStage::Pixel).shader == w.programs[size_t(WorldProgram::PsCanopyPack)])
            ++packDraws;
    }
    EXPECT_EQ(treeDraws, 5u);
    EXPECT_EQ(packDraws, 2048u);
    // The same sky and ground: nothing is taken again.
    D3D11HubProbe::ground(*impl).captureStands(impl->groundFace());
    EXPECT_EQ(w.stand.captures, 1u);
    EXPECT_TRUE(D3D11HubProbe::context(*impl)->takeRecords().empty());
    // The far bucket now samples the capture.
    bindTargets();
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).drawWorld(impl->groundFace()));
    bool far = false;
    for (const gfx::D3d11Record& record : D3D11HubProbe::context(*impl)->takeRecords())
        far |= record.state.stage(gfx::ShaderStage::Pixel).shader == w.programs[size_t(WorldProgram::PsFoliageFar)];
    EXPECT_TRUE(far);
}

TEST_F(D3D11GroundPassesTest, TheWorldsGroundForestAndWaterAreDrawnAndTheSamePixelsComeBack)
{
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    gfx::D3d11Context& context = *D3D11HubProbe::context(*impl);
    buildScene();
    // Three beeches of bucket 0 standing on the ground, culled already for this frame.
    const float trees[3][12] = {{-8, 0, 4, 3, 10, 0, 0, 0, 0, 0, 1, 0},
                                {0, 0, 4, 3, 10, 0, 0, 0, 0, 0, 1, 0},
                                {8, 0, 4, 3, 10, 0, 0, 0, 0, 0, 1, 0}};
    std::vector<float> records(3 * 16, 0.0f);
    for (size_t t = 0; t < 3; ++t)
        std::memcpy(&records[t * 16], trees[t], sizeof trees[t]);
    const gfx::Box treeBox{0, 0, 0, uint32_t(records.size() * 4), 1, 1};
    context.updateSubresource(*w.culled, 0, &treeBox, records.data(), 0, 0);
    uint32_t counts[32] = {3};
    context.updateSubresource(*w.cullCounts, 0, nullptr, counts, 0, 0);
    D3D11HubProbe::ground(*impl).buildForestArgs(impl->groundFace());
    w.culledAt = D3D11HubProbe::frameCounter(*impl);
    D3D11HubProbe::options(*impl).depth = true;

    const auto drawn = [&] {
        const float sky[4] = {0, 0, 1, 1};
        context.clearRenderTargetView(*colourView, sky);
        context.clearDepthStencilView(*depthView, gfx::kClearDepth | gfx::kClearStencil, 0.0f, 0);
        bindTargets();
        EXPECT_TRUE(D3D11HubProbe::ground(*impl).drawWorld(impl->groundFace()));
        return test::readBackLevel0(*D3D11HubProbe::device(*impl), context, *colour, 4);
    };
    const std::vector<uint8_t> first = drawn();
    const auto pixel = [&](uint32_t x, uint32_t y) {
        uint32_t word;
        std::memcpy(&word, &first[(size_t(y) * kSide + x) * 4], 4);
        return word;
    };
    const uint32_t skyWord = 0xFFFF0000u;
    EXPECT_EQ(pixel(kSide / 2, 2), skyWord) << "the sky above the world";
    // The lit ground: its colour (0.25, 0.5, 0.25) under the sun and sky, one in each byte.
    const auto near = [](uint32_t word, uint32_t expected) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(word >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 3)
                return false;
        return true;
    };
    const uint32_t groundWord = 0xFF408040u;
    // Row 62 sees the ground 20 units from the camera, behind the trees; the rows below 68
    // look at the ground's near edge and before it.
    for (uint32_t x : {2u, 10u, 36u, 60u, 86u, 93u})
        EXPECT_TRUE(near(pixel(x, 62), groundWord)) << x << ": " << std::hex << pixel(x, 62);
    EXPECT_EQ(pixel(kSide / 2, kSide - 3), skyWord) << "nothing before the ground's edge";
    // Row 52 sees z 41: deep water at x 45 (column 88), ground at x -41 (column 10).
    EXPECT_TRUE(near(pixel(88, 52), 0xFF4D380Du)) << std::hex << pixel(88, 52);
    EXPECT_TRUE(near(pixel(10, 52), groundWord)) << std::hex << pixel(10, 52);
    // Each tree's box: more than a fifth of it drawn in something else than the sky or ground.
    for (float x : {-8.0f, 0.0f, 8.0f}) {
        const float depthAt = 16; // 4 units past the ground's start, 12 before the camera
        const auto screenX = [&](float worldX) { return uint32_t((worldX / depthAt * 0.5f + 0.5f) * kSide); };
        const auto screenY = [&](float worldY) { return uint32_t((0.5f - (worldY - 5) / depthAt * 0.5f) * kSide); };
        uint32_t tree = 0, all = 0;
        for (uint32_t py = screenY(10); py < screenY(1); ++py)
            for (uint32_t px = screenX(x - 2); px < screenX(x + 2); ++px, ++all)
                tree += pixel(px, py) != skyWord && !near(pixel(px, py), groundWord);
        EXPECT_GT(tree, all / 5) << "the tree at " << x << ": " << tree << " of " << all;
    }
    EXPECT_EQ(D3D11HubProbe::executor(*impl)->skipped(), 0u);
    // The same frame drawn again gives the very same pixels.
    EXPECT_EQ(drawn(), first);
    for (const std::string& message : D3D11HubProbe::device(*impl)->messages())
        EXPECT_EQ(message.find("draw"), std::string::npos) << message;
}

TEST_F(D3D11GroundPassesTest, TheCullPlacesTheForestsTreesThatTheWorldThenDraws)
{
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    TerrainStage& stage = *D3D11HubProbe::scene(*impl).terrain;
    gfx::D3d11Context& context = *D3D11HubProbe::context(*impl);
    buildScene();
    // Three forest cells of kind 1 at x -8, 0 and 8 and z 4, one placement at each centre.
    stage.forest.instances = {{-8, 4, 1, 0.5f}, {0, 4, 1, 0.5f}, {8, 4, 1, 0.5f}};
    stage.forest.levelStart = {};
    stage.forest.levelCount = {};
    stage.forest.levelCount[0] = 3;
    const uint32_t placement[4] = {0, 0, 0, 0x3E800000u}; // share 0.25
    const float kind[4] = {0, 1, 0, 0};
    uint32_t kindWords[4];
    std::memcpy(kindWords, kind, sizeof kind);
    ASSERT_TRUE(makeStructuredFloat4Buffer(*D3D11HubProbe::device(*impl), {placement, placement + 4},
                                           w.placements[0].buffer, w.placements[0].view));
    ASSERT_TRUE(makeStructuredFloat4Buffer(*D3D11HubProbe::device(*impl), {kindWords, kindWords + 4},
                                           w.placements[1].buffer, w.placements[1].view));
    TerrainConstants& block = stage.constants;
    block.tFoliage = {80, 1000, 34, 10};
    block.tFoliage2[0] = 1;
    block.tFoliage3 = {1000, 100, 100, 1};
    block.tTreeFrustum = {-1000000, 0, 0, 0};
    stage.ground = std::make_unique<TerrainGround>();
    stage.ground->placements = {{0, 0, 0, 0.25f}};
    stage.ground->placementKinds = {{0, 1, 0, 0}};
    listForestThreads(*stage.ground, block, forestBaseThreads(block), stage.forest);
    D3D11HubProbe::options(*impl).depth = true;
    ++D3D11HubProbe::frameCounter(*impl);
    const float sky[4] = {0, 0, 1, 1};
    context.clearRenderTargetView(*colourView, sky);
    context.clearDepthStencilView(*depthView, gfx::kClearDepth | gfx::kClearStencil, 0.0f, 0);
    bindTargets();
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).drawWorld(impl->groundFace()));
    EXPECT_EQ(w.culledAt, D3D11HubProbe::frameCounter(*impl)) << "the world culled its forest";
    const std::vector<uint8_t> counts = test::readBackBuffer(*D3D11HubProbe::device(*impl), context, *w.cullCounts);
    uint32_t kept = 0;
    std::memcpy(&kept, counts.data(), 4);
    EXPECT_EQ(kept, 3u) << "three trees in bucket 0";
    const std::vector<uint8_t> picture = test::readBackLevel0(*D3D11HubProbe::device(*impl), context, *colour, 4);
    const auto pixel = [&](uint32_t x, uint32_t y) {
        uint32_t word;
        std::memcpy(&word, &picture[(size_t(y) * kSide + x) * 4], 4);
        return word;
    };
    // Each tree's trunk and crown stand above the ground where its cell put it: between 1 and
    // 5 units up, half a unit to either side, something else than the sky or the ground.
    const float depthAt = 16;
    const auto screenX = [&](float worldX) { return uint32_t((worldX / depthAt * 0.5f + 0.5f) * kSide); };
    const auto screenY = [&](float worldY) { return uint32_t((0.5f - (worldY - 5) / depthAt * 0.5f) * kSide); };
    for (float x : {-8.0f, 0.0f, 8.0f}) {
        uint32_t tree = 0, all = 0;
        for (uint32_t py = screenY(5); py < screenY(1); ++py)
            for (uint32_t px = screenX(x - 0.5f); px <= screenX(x + 0.5f); ++px, ++all)
                tree += pixel(px, py) != 0xFFFF0000u && pixel(px, py) != 0xFF408040u;
        EXPECT_GT(tree, all / 2) << "the tree at " << x << ": " << tree << " of " << all;
    }
    EXPECT_EQ(D3D11HubProbe::executor(*impl)->skipped(), 0u);
    for (const std::string& message : D3D11HubProbe::device(*impl)->messages())
        EXPECT_EQ(message.find("dispatch"), std::string::npos) << message;
}

} // namespace
} // namespace qv
