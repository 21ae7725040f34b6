// The world programs and the forest on the Direct3D 11 device: the world group compiled on
// the shader batch while the forest's assets are made, the objects made once both are in,
// the forest's tables and buffers, and the forest drawn through the Vulkan executor from
// the culled trees and the draw arguments its programs write.
#include "d3d11_ground_probe.h"
#include "platform/gfx/vk/vulkan_executor.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/d3d11/world_fixture.h"
#include "render/shaders/shader_sources.h"
#include "world/ground/terrain_stage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using D3D11ForestTest = D3D11GroundFixture;

TEST_F(D3D11ForestTest, TheWorldProgramsAreMadeOnceTheBatchAndTheForestHaveArrived)
{
    // The forest's assets wait until the batch is seen finished.
    auto release = std::make_shared<std::atomic<bool>>(false);
    test::groundState(D3D11HubProbe::ground(*impl)).makeTrees = [release] {
        while (!release->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return test::smallTreeAssets();
    };
    ::testing::internal::CaptureStdout();
    impl->checkStageReady();
    const std::string first = D3D11HubProbe::scene(*impl).terrain->notReadyReason;
    while (!test::groundState(D3D11HubProbe::ground(*impl)).batch.finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    impl->checkStageReady();
    EXPECT_EQ(D3D11HubProbe::scene(*impl).terrain->notReadyReason, "forest assets are loading on a worker");
    EXPECT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).error.empty());
    const std::string printedFirst = ::testing::internal::GetCapturedStdout();
    release->store(true);
    // Seen at once unless the batch could finish before its first poll.
    if (first != "forest assets are loading on a worker") {
        EXPECT_EQ(first, "the terrain shaders are compiling on a worker");
    }
    std::vector<std::string> reasons;
    ASSERT_TRUE(waitForWorldPrograms(&reasons)) << test::groundState(D3D11HubProbe::ground(*impl)).error;
    const D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    EXPECT_EQ(reasons.back(), "the ground is not uploaded yet");
    const std::string all = printedFirst + printed;
    EXPECT_NE(all.find("d3d11: "), std::string::npos) << "the batch's summary";
    EXPECT_EQ(all.find("d3d11: "), all.rfind("d3d11: ")) << "once";
    for (size_t p = 0; p < size_t(WorldProgram::Count); ++p)
        EXPECT_NE(w.programs[p], nullptr) << "program " << p;
    EXPECT_NE(w.terrainLayout, nullptr);
    EXPECT_EQ(w.patchMeshes[0].indexCount, 30u) << "6 + 24 indices at level 0";
    EXPECT_EQ(w.patchMeshes[6].indexCount, 6u * 64 * 64 + 24 * 64);
    EXPECT_EQ(w.cityIndexCounts, (std::array<uint32_t, 3>{138, 30, 60}));
    EXPECT_EQ(w.cascadeRead->desc().sliceCount, 3u);
    EXPECT_NE(w.cascadeTargets[2], nullptr);
    EXPECT_TRUE(w.treesHandedOver);
    EXPECT_TRUE(w.trees.assets.vertices.empty()) << "the bulk data is dropped once uploaded";
    EXPECT_EQ(w.forestText, "made for the test");

    // Meshes 1 and 3 draw from the very buffers of meshes 0 and 2.
    EXPECT_EQ(w.treeIndices[1].get(), w.treeIndices[0].get());
    EXPECT_EQ(w.treeIndices[3].get(), w.treeIndices[2].get());
    EXPECT_NE(w.treeIndices[0].get(), w.treeIndices[2].get());
    EXPECT_EQ(w.treeKind->desc().byteWidth, 96u);
    EXPECT_EQ(w.fMesh->desc().byteWidth, (9u * 5352 + 9u * 3) * 64);
    EXPECT_EQ(w.culled->desc().byteWidth, 75497472u);
    EXPECT_EQ(w.light0->desc().depth, 9u * 32);
    EXPECT_EQ(w.meshTable[1], (std::array<uint32_t, 4>{5352, 5352, 3, 3}));
    EXPECT_EQ(w.meshTable[0][2], 9u * 5352);
    EXPECT_EQ(w.meshTable[3][2], 3u);
    EXPECT_EQ(w.meshTable[7], (std::array<uint32_t, 4>{768, 9, 9u * 5352 + 27, 0}));

    // The argument templates: the wood from index 0, the cards after it.
    // The shadow cascades draw the near wood, so its rows keep their twigs.
    using Row = std::array<uint32_t, 8>;
    const std::array<Row, 16> slots = foliageArgTemplates(w.meshTable);
    EXPECT_EQ(slots[0], (Row{0, w.meshTable[2][0], 0, 0, w.meshTable[2][0]}));
    EXPECT_EQ(slots[1], (Row{0, w.meshTable[3][0], w.meshTable[2][0], 0, w.meshTable[3][0]}));
    EXPECT_EQ(slots[12], (Row{3, 0, 0, 0, 0}));
    EXPECT_EQ(slots[13], (Row{3, 3, 0, 0, 3}));
    EXPECT_EQ(treeBucketBase(3), 786432u);
    EXPECT_EQ(worldBatchThreads(2), 1u);
    EXPECT_EQ(worldBatchThreads(12), 3u);
    EXPECT_EQ(worldBatchThreads(32), 4u);

    EXPECT_TRUE(D3D11HubProbe::ground(*impl).createWorldPrograms(impl->groundFace())) << "made once";
}

TEST_F(D3D11ForestTest, AnIndexListsCountComesBackEvenWhenItsBufferIsRefused)
{
    gfx::Ref<gfx::D3d11Buffer> buffer;
    EXPECT_EQ(makeIndexBuffer16(*D3D11HubProbe::device(*impl), {0, 1, 2}, buffer), 3u);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->desc().byteWidth, 6u);
    D3D11HubProbe::device(*impl)->script().refuseBindFlags(gfx::kBindIndexBuffer);
    EXPECT_EQ(makeIndexBuffer16(*D3D11HubProbe::device(*impl), {0, 1, 2, 3}, buffer), 4u);
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(D3D11ForestTest, ForestAssetsThatFailKeepTheWorldUnmade)
{
    test::groundState(D3D11HubProbe::ground(*impl)).makeTrees = []() -> TreeAssets {
        throw std::runtime_error("no room for the trees");
    };
    EXPECT_FALSE(waitForWorldPrograms());
    EXPECT_EQ(test::groundState(D3D11HubProbe::ground(*impl)).error, "forest assets failed: no room for the trees");
    // The trees may fail before the shaders have compiled; the stage says so once they have.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    impl->checkStageReady();
    while (test::groundState(D3D11HubProbe::ground(*impl)).batch.started() &&
           !test::groundState(D3D11HubProbe::ground(*impl)).batch.finished() &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        impl->checkStageReady();
    }
    EXPECT_EQ(D3D11HubProbe::scene(*impl).terrain->notReadyReason, "forest assets failed: no room for the trees");
}

TEST_F(D3D11ForestTest, TheForestIsDrawnWhereItsTreesStand)
{
    ASSERT_TRUE(waitForWorldPrograms()) << test::groundState(D3D11HubProbe::ground(*impl)).error;
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    gfx::D3d11Context& context = *D3D11HubProbe::context(*impl);

    // Three beeches of bucket 0 in a row before the camera.
    const float trees[3][12] = {{-8, 0, 0, 3, 10, 0, 0.0f, 0.0f, 0, 0, 1, 0},
                                {0, 0, 0, 3, 10, 0, 0.0f, 0.0f, 0, 0, 1, 0},
                                {8, 0, 0, 3, 10, 0, 0.0f, 0.0f, 0, 0, 1, 0}};
    std::vector<float> records(3 * 16, 0.0f);
    for (size_t t = 0; t < 3; ++t)
        std::memcpy(&records[t * 16], trees[t], sizeof trees[t]);
    const gfx::Box treeBox{0, 0, 0, uint32_t(records.size() * 4), 1, 1};
    context.updateSubresource(*w.culled, 0, &treeBox, records.data(), 0, 0);
    uint32_t counts[32] = {3};
    context.updateSubresource(*w.cullCounts, 0, nullptr, counts, 0, 0);

    // The draw arguments from the counts.
    gfx::D3d11Buffer* slots = w.foliageArgs.get();
    context.setConstantBuffers(gfx::ShaderStage::Compute, 6, 1, &slots);
    gfx::D3d11ShaderResourceView* countRead = w.countsRead.get();
    context.setShaderResources(gfx::ShaderStage::Compute, 26, 1, &countRead);
    gfx::D3d11UnorderedAccessView* argumentWrite = w.argumentsWrite.get();
    context.setComputeUnordered(0, 1, &argumentWrite);
    context.setShader(gfx::ShaderStage::Compute, w.programs[size_t(WorldProgram::CsFoliageArgs)].get());
    context.dispatch(1, 1, 1);
    gfx::D3d11UnorderedAccessView* none = nullptr;
    context.setComputeUnordered(0, 1, &none);
    gfx::D3d11ShaderResourceView* noRead = nullptr;
    context.setShaderResources(gfx::ShaderStage::Compute, 26, 1, &noRead);
    const std::vector<uint8_t> argumentBytes = test::readBackBuffer(*D3D11HubProbe::device(*impl), context,
                                                                    *w.arguments);
    std::array<uint32_t, 80> arguments{};
    std::memcpy(arguments.data(), argumentBytes.data(), 320);
    EXPECT_EQ((std::array<uint32_t, 5>{arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]}),
              (std::array<uint32_t, 5>{w.meshTable[2][0], 3, 0, 0, 0}));
    EXPECT_EQ(arguments[6], 3u) << "the cards of bucket 0";
    EXPECT_EQ(arguments[2 * 5 + 1], 0u) << "bucket 1 kept none";

    // The terrain block: a camera 12 units before the row, 5 up (the world's y points down),
    // looking along z onto a 96-pixel square whose centre is the screen's.
    std::array<float, sizeof(TerrainConstants) / 4> terrain{};
    const auto row = [&](size_t index, std::array<float, 4> value) {
        std::memcpy(&terrain[index * 4], value.data(), 16);
    };
    row(0, {1, 0, 0, 0});
    row(1, {0, 1, 0, 0});
    row(2, {0, 0, 1, 0});
    row(3, {0, -5, -12, 0});
    row(4, {48, 48, 48, 0});
    row(5, {0, 1, 0, 0});
    row(10, {0.3f, -0.9f, -0.3f, 0});
    row(11, {1, 1, 1, 0});
    row(17, {0.4f, 0.4f, 0.4f, 0});
    impl->uploadBuffer(w.terrainBlock.get(), terrain.data(), sizeof terrain);

    constexpr uint32_t kSide = 96;
    gfx::Ref<gfx::D3d11Texture2D> target;
    gfx::Ref<gfx::D3d11RenderTargetView> targetView;
    ASSERT_TRUE(makeTargetTexture(D3D11HubProbe::device(*impl).get(), kSide, kSide, DXGI_FORMAT_R8G8B8A8_UNORM, target,
                                  targetView, nullptr, 1));
    const float clear[4] = {0, 0, 1, 1};
    context.clearRenderTargetView(*targetView, clear);
    gfx::D3d11RenderTargetView* targets[] = {targetView.get()};
    context.setRenderTargets(1, targets, nullptr);
    const gfx::D3d11Viewport viewport{0, 0, float(kSide), float(kSide), 0, 1};
    context.setViewports(1, &viewport);
    const gfx::D3d11Rect scissor{0, 0, int32_t(kSide), int32_t(kSide)};
    context.setScissorRects(1, &scissor);
    context.setRasterizerState(w.rasterizers[1].get());
    context.setBlendState(nullptr, nullptr, 0xFFFFFFFF);
    context.setDepthStencilState(nullptr, 0);
    D3D11HubProbe::ground(*impl).bindForestResources(impl->groundFace());
    // The sun's cascades as the world's colour passes bind them (this sun casts no shadow,
    // so the trees are lit whatever the maps hold).
    gfx::D3d11ShaderResourceView* cascades[] = {w.cascadeRead.get()};
    context.setShaderResources(gfx::ShaderStage::Pixel, 11, 1, cascades);
    gfx::D3d11SamplerState* shadowSampler[] = {w.shadowSampler.get()};
    context.setSamplers(gfx::ShaderStage::Pixel, 4, 1, shadowSampler);
    DisplayMap map;
    map.width = map.height = map.targetWidth = map.targetHeight = kSide;
    impl->setFrameConstants(map);
    gfx::D3d11Buffer* frame = D3D11HubProbe::states(*impl).blocks[size_t(ConsoleBlock::Frame)].get();
    context.setConstantBuffers(gfx::ShaderStage::Vertex, 0, 1, &frame);
    context.setShader(gfx::ShaderStage::Vertex, w.programs[size_t(WorldProgram::VsFoliage)].get());
    context.setShader(gfx::ShaderStage::Pixel, w.programs[size_t(WorldProgram::PsFoliage)].get());
    for (uint32_t part : {0u, 1u, 8u, 9u, 2u, 3u, 4u, 5u, 12u, 13u})
        D3D11HubProbe::ground(*impl).drawForestPart(impl->groundFace(), part, GroundPass::nearColour());
    const std::vector<std::string> messages = D3D11HubProbe::device(*impl)->messages();
    for (const std::string& message : messages)
        EXPECT_EQ(message.find("draw"), std::string::npos) << message;

    const std::vector<uint8_t> bytes = test::readBackLevel0(*D3D11HubProbe::device(*impl), context, *target, 4);
    const auto pixel = [&](uint32_t x, uint32_t y) {
        uint32_t word;
        std::memcpy(&word, &bytes[(size_t(y) * kSide + x) * 4], 4);
        return word;
    };
    const uint32_t clearWord = 0xFFFF0000u;
    // Each tree's box on the picture: its crown's reach about its foot, from the ground up.
    for (float x : {-8.0f, 0.0f, 8.0f}) {
        const auto screenX = [&](float worldX) { return uint32_t((worldX / 12.0f * 0.5f + 0.5f) * kSide); };
        const auto screenY = [&](float worldY) { return uint32_t((0.5f - (worldY - 5) / 12.0f * 0.5f) * kSide); };
        uint32_t drawn = 0, all = 0;
        for (uint32_t py = screenY(10); py < screenY(0); ++py)
            for (uint32_t px = screenX(x - 3); px < screenX(x + 3); ++px, ++all)
                drawn += pixel(px, py) != clearWord;
        EXPECT_GT(drawn, all / 5) << "the tree at " << x << ": " << drawn << " of " << all;
    }
    EXPECT_EQ(pixel(1, 1), clearWord) << "the sky above the trees";
    EXPECT_EQ(pixel(kSide / 2 - 12, kSide - 2), clearWord) << "the ground between two trees";
    EXPECT_EQ(D3D11HubProbe::executor(*impl)->skipped(), 0u);
}

TEST_F(D3D11ForestTest, AProgramMissingFromTheWorldsSetLeavesOnlyTheCityUnmade)
{
    // The world's group without psCity, compiled here before the world asks for it.
    auto state = std::make_shared<D3D11ShaderBatch::State>();
    state->folder = *D3D11HubProbe::shaders(*impl).folder;
    state->log = D3D11HubProbe::shaders(*impl).log;
    state->flags = state->log->compileFlags();
    state->defines = state->log->shaderDefines;
    for (const ShaderProgramSpec& spec : kShaderPrograms)
        if (spec.batch == 2 && std::strcmp(spec.entry, "psCity") != 0)
            state->jobs.push_back({&spec, buildShaderSources(spec.group), {}});
    state->work();
    test::groundState(D3D11HubProbe::ground(*impl)).batch = D3D11ShaderBatch(state);
    ASSERT_TRUE(waitForWorldPrograms()) << test::groundState(D3D11HubProbe::ground(*impl)).error;
    const D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    const std::string reason = "the city's shaders did not compile: shader psCity: not in the worker's set "
                               "(render/shaders/d3d11_shader_programs)";
    EXPECT_EQ(w.cityError, reason);
    EXPECT_NE(printed.find("d3d11: " + reason + "\n"), std::string::npos);
    EXPECT_EQ(w.programs[size_t(WorldProgram::VsCity)], nullptr) << "the pair is skipped";
    EXPECT_EQ(w.programs[size_t(WorldProgram::PsCity)], nullptr);
    EXPECT_NE(w.programs[size_t(WorldProgram::VsStruct)], nullptr) << "the other pairs are made";
    EXPECT_NE(w.programs[size_t(WorldProgram::PsCar)], nullptr);
    EXPECT_NE(w.programs[size_t(WorldProgram::PsPatch)], nullptr);
    // The ground is drawable without the city, whose reason is the compile's.
    test::groundState(D3D11HubProbe::ground(*impl)).groundUploaded = true; // as after an upload
    impl->checkStageReady();
    EXPECT_TRUE(D3D11HubProbe::scene(*impl).terrain->backendReady);
    EXPECT_FALSE(D3D11HubProbe::scene(*impl).terrain->cityReady);
    EXPECT_EQ(D3D11HubProbe::scene(*impl).terrain->cityNotReadyReason, reason);
}

} // namespace
} // namespace qv
