#include "render/d3d11/device/d3d11_mip_chain.h"
#include "render/shaders/shader_log.h"

#include "platform/d3d11_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

using namespace plat::gfx;

class D3D11MipChainTest : public plat::gfx::test::D3d11Fixture {
protected:
    void SetUp() override
    {
        D3d11Fixture::SetUp();
        folderPath = folder.root();
        shaders = ShaderLogHandle{&folderPath, std::make_shared<ShaderLog>()};
        std::string error;
        ASSERT_TRUE(chain.create(*device, shaders, error)) << error;
        context->takeRecords();
    }

    Ref<D3d11Texture2D> chainTexture(uint32_t width, uint32_t height, uint32_t slices, uint32_t bind)
    {
        D3d11Texture2DDesc desc = plat::gfx::test::textureDesc(width, height, DXGI_FORMAT_R8G8B8A8_UNORM, bind);
        desc.mipLevels = 0;
        desc.arraySize = slices;
        Ref<D3d11Texture2D> out;
        EXPECT_EQ(device->createTexture2D(desc, nullptr, out), Result::Ok);
        return out;
    }

    // A caller's state: a target, viewports, scissors, states, programs and pixel slot 0.
    void bindCallerState()
    {
        callerTarget = texture(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget);
        ASSERT_EQ(device->createRenderTargetView(*callerTarget, nullptr, callerView), Result::Ok);
        D3d11RenderTargetView* targets[2] = {nullptr, callerView.get()};
        context->setRenderTargets(2, targets, nullptr);
        const D3d11Viewport viewports[2] = {{1, 2, 3, 4, 0, 1}, {5, 6, 7, 8, 0.25f, 0.5f}};
        context->setViewports(2, viewports);
        const D3d11Rect scissor{1, 1, 9, 9};
        context->setScissorRects(1, &scissor);
        D3d11RasterizerDesc rasterizer;
        rasterizer.cull = D3d11Cull::Front;
        ASSERT_EQ(device->createRasterizerState(rasterizer, callerRasterizer), Result::Ok);
        context->setRasterizerState(callerRasterizer.get());
        D3d11BlendDesc blend;
        blend.alphaToCoverage = true;
        ASSERT_EQ(device->createBlendState(blend, callerBlend), Result::Ok);
        const float factor[4] = {0.5f, 0.25f, 0.125f, 1.0f};
        context->setBlendState(callerBlend.get(), factor, 0x0F);
        D3d11DepthStencilDesc depth;
        depth.depthFunction = D3d11Comparison::Greater;
        ASSERT_EQ(device->createDepthStencilState(depth, callerDepth), Result::Ok);
        context->setDepthStencilState(callerDepth.get(), 7);
        context->setTopology(D3d11Topology::LineStrip);
        callerVertex = shader(ShaderStage::Vertex, "callerVs");
        callerPixel = shader(ShaderStage::Pixel, "callerPs");
        context->setShader(ShaderStage::Vertex, callerVertex.get());
        context->setShader(ShaderStage::Pixel, callerPixel.get());
        Ref<D3d11Texture2D> picture = texture(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, kBindShaderResource);
        ASSERT_EQ(device->createShaderResourceView(*picture, nullptr, callerResource), Result::Ok);
        D3d11ShaderResourceView* view = callerResource.get();
        context->setShaderResources(ShaderStage::Pixel, 0, 1, &view);
        D3d11SamplerDesc samplerDesc;
        samplerDesc.filter = D3d11Filter::Point;
        ASSERT_EQ(device->createSamplerState(samplerDesc, callerSampler), Result::Ok);
        D3d11SamplerState* sampler = callerSampler.get();
        context->setSamplers(ShaderStage::Pixel, 0, 1, &sampler);
        D3d11BufferDesc bufferDesc;
        bufferDesc.byteWidth = 64;
        bufferDesc.bindFlags = kBindConstantBuffer;
        ASSERT_EQ(device->createBuffer(bufferDesc, nullptr, callerBuffer), Result::Ok);
        D3d11Buffer* buffer = callerBuffer.get();
        context->setConstantBuffers(ShaderStage::Pixel, 0, 1, &buffer);
    }

    void expectCallerState(const std::string& label)
    {
        const D3d11BoundState& s = context->bound();
        EXPECT_FALSE(s.renderTargets[0]) << label;
        EXPECT_EQ(s.renderTargets[1].get(), callerView.get()) << label;
        EXPECT_FALSE(s.depthStencil) << label;
        ASSERT_EQ(s.viewports.size(), 2u) << label;
        EXPECT_EQ(s.viewports[1], (D3d11Viewport{5, 6, 7, 8, 0.25f, 0.5f})) << label;
        ASSERT_EQ(s.scissors.size(), 1u) << label;
        EXPECT_EQ(s.scissors[0], (D3d11Rect{1, 1, 9, 9})) << label;
        EXPECT_EQ(s.rasterizer.get(), callerRasterizer.get()) << label;
        EXPECT_EQ(s.blend.get(), callerBlend.get()) << label;
        EXPECT_EQ(s.blendFactor, (std::array<float, 4>{0.5f, 0.25f, 0.125f, 1.0f})) << label;
        EXPECT_EQ(s.sampleMask, 0x0Fu) << label;
        EXPECT_EQ(s.depthStencilState.get(), callerDepth.get()) << label;
        EXPECT_EQ(s.stencilReference, 7u) << label;
        EXPECT_FALSE(s.inputLayout) << label;
        EXPECT_EQ(s.topology, D3d11Topology::LineStrip) << label;
        EXPECT_EQ(s.stage(ShaderStage::Vertex).shader.get(), callerVertex.get()) << label;
        EXPECT_EQ(s.stage(ShaderStage::Pixel).shader.get(), callerPixel.get()) << label;
        EXPECT_EQ(s.stage(ShaderStage::Pixel).resources[0].get(), callerResource.get()) << label;
        EXPECT_EQ(s.stage(ShaderStage::Pixel).samplers[0].get(), callerSampler.get()) << label;
        EXPECT_EQ(s.stage(ShaderStage::Pixel).constants[0].get(), callerBuffer.get()) << label;
        // The snapshot gave back every reference it took: the test's and the context's remain.
        EXPECT_EQ(callerRasterizer->refCount(), 2u) << label;
        EXPECT_EQ(callerResource->refCount(), 2u) << label;
        EXPECT_EQ(callerBuffer->refCount(), 2u) << label;
    }

    qv::test::TempFolder folder;
    std::filesystem::path folderPath;
    ShaderLogHandle shaders;
    D3D11MipChain chain;
    Ref<D3d11Texture2D> callerTarget;
    Ref<D3d11RenderTargetView> callerView;
    Ref<D3d11RasterizerState> callerRasterizer;
    Ref<D3d11BlendState> callerBlend;
    Ref<D3d11DepthStencilState> callerDepth;
    Ref<D3d11Shader> callerVertex, callerPixel;
    Ref<D3d11ShaderResourceView> callerResource;
    Ref<D3d11SamplerState> callerSampler;
    Ref<D3d11Buffer> callerBuffer;
};

TEST_F(D3D11MipChainTest, DrawsEveryLevelOfEverySliceFromTheLevelAbove)
{
    struct Case {
        uint32_t width, height, slices;
        std::vector<std::pair<uint32_t, uint32_t>> levels; // from level 1
    };
    const Case cases[] = {
        {1000, 1, 1, {{500, 1}, {250, 1}, {125, 1}, {62, 1}, {31, 1}, {15, 1}, {7, 1}, {3, 1}, {1, 1}}},
        {8, 8, 3, {{4, 4}, {2, 2}, {1, 1}}},
        {5, 3, 2, {{2, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
        const Ref<D3d11Texture2D> target = chainTexture(c.width, c.height, c.slices,
                                                        kBindRenderTarget | kBindShaderResource);
        ASSERT_EQ(target->desc().mipLevels, c.levels.size() + 1) << label;
        const uint64_t before = chain.chainsBuilt();
        ASSERT_TRUE(chain.build(context.get(), target.get())) << label;
        EXPECT_EQ(chain.chainsBuilt(), before + 1) << label;

        const std::vector<D3d11Record> records = context->takeRecords();
        ASSERT_EQ(records.size(), c.levels.size() * c.slices) << label;
        for (size_t i = 0; i < records.size(); ++i) {
            const uint32_t level = uint32_t(i / c.slices) + 1;
            const uint32_t slice = uint32_t(i % c.slices);
            const D3d11BoundState& s = records[i].state;
            const auto& [w, h] = c.levels[level - 1];
            EXPECT_EQ(records[i].args.vertexCount, 3u);
            EXPECT_EQ(s.topology, D3d11Topology::TriangleList);
            EXPECT_FALSE(s.inputLayout);
            EXPECT_EQ(s.stage(ShaderStage::Vertex).shader->program().entryPoint, "vsMip");
            EXPECT_EQ(s.stage(ShaderStage::Pixel).shader->program().entryPoint, "psMip");
            ASSERT_EQ(s.viewports.size(), 1u);
            EXPECT_EQ(s.viewports[0], (D3d11Viewport{0, 0, float(w), float(h), 0, 1})) << label << " level " << level;
            EXPECT_EQ(s.scissors[0], (D3d11Rect{0, 0, int32_t(w), int32_t(h)}));
            ASSERT_TRUE(s.renderTargets[0]);
            EXPECT_FALSE(s.renderTargets[1]);
            EXPECT_FALSE(s.depthStencil);
            EXPECT_EQ(s.renderTargets[0]->range().firstMip, level);
            EXPECT_EQ(s.renderTargets[0]->range().firstSlice, slice);
            EXPECT_EQ(s.renderTargets[0]->range().sliceCount, 1u);
            const auto& source = s.stage(ShaderStage::Pixel).resources[0];
            ASSERT_TRUE(source);
            EXPECT_EQ(source->range().firstMip, level - 1);
            EXPECT_EQ(source->range().mipCount, 1u);
            EXPECT_EQ(source->range().sliceCount, c.slices);
            EXPECT_EQ(s.stencilReference, 0u);
            EXPECT_EQ(s.sampleMask, 0xFFFFFFFFu);
        }
        // The block as the last draw left it: the last level of the last slice.
        const D3d11Buffer& block = *records.back().state.stage(ShaderStage::Pixel).constants[0];
        float values[8];
        std::memcpy(values, block.memory().readable(), sizeof(values));
        const auto& [w, h] = c.levels.back();
        const uint32_t aboveLevel = uint32_t(c.levels.size() - 1);
        const float aboveW = float(D3D11MipChain::levelSide(c.width, aboveLevel));
        const float aboveH = float(D3D11MipChain::levelSide(c.height, aboveLevel));
        const float expected[8] = {float(w), float(h), 0, float(c.slices - 1), aboveW, aboveH, 0, 0};
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(values[k], expected[k]) << label << " float " << k;
    }
}

// Three textures of one shape take one draw a level and slice into three targets, each read
// from its own level above; three of different shapes take a chain each.
TEST_F(D3D11MipChainTest, ThreeTexturesOfOneShapeDrawEachLevelTogether)
{
    struct Case {
        const char* name;
        uint32_t thirdWidth;
        size_t draws;
        uint32_t targets;
        const char* pixel;
    };
    const Case cases[] = {
        {"one shape", 16, 4 * 2, 3, "psMipThree"},
        {"the third wider", 32, 4 * 2 + 4 * 2 + 5 * 2, 1, "psMip"},
    };
    for (const Case& c : cases) {
        bindCallerState();
        const Ref<D3d11Texture2D> first = chainTexture(16, 16, 2, kBindRenderTarget | kBindShaderResource);
        const Ref<D3d11Texture2D> second = chainTexture(16, 16, 2, kBindRenderTarget | kBindShaderResource);
        const Ref<D3d11Texture2D> third = chainTexture(c.thirdWidth, 16, 2, kBindRenderTarget | kBindShaderResource);
        const std::array<const D3d11Resource*, 3> made = {first.get(), second.get(), third.get()};
        const uint64_t before = chain.chainsBuilt();
        EXPECT_TRUE(chain.buildThree(context.get(), {first.get(), second.get(), third.get()})) << c.name;
        EXPECT_EQ(chain.chainsBuilt(), before + 3) << c.name;
        const std::vector<D3d11Record> records = context->takeRecords();
        ASSERT_EQ(records.size(), c.draws) << c.name;
        for (size_t i = 0; i < records.size(); ++i) {
            const D3d11BoundState& s = records[i].state;
            EXPECT_EQ(s.stage(ShaderStage::Pixel).shader->program().entryPoint, c.pixel) << c.name;
            const uint32_t level = s.renderTargets[0]->range().firstMip;
            for (uint32_t k = 0; k < 3; ++k) {
                ASSERT_EQ(bool(s.renderTargets[k]), k < c.targets) << c.name << " draw " << i << " target " << k;
                if (k >= c.targets)
                    continue;
                if (c.targets == 3)
                    EXPECT_EQ(&s.renderTargets[k]->resource(), made[k]) << c.name;
                EXPECT_EQ(s.renderTargets[k]->range().firstMip, level) << c.name;
                const auto& source = s.stage(ShaderStage::Pixel).resources[k];
                ASSERT_TRUE(source) << c.name;
                EXPECT_EQ(&source->resource(), &s.renderTargets[k]->resource()) << c.name;
                EXPECT_EQ(source->range().firstMip, level - 1) << c.name;
            }
        }
        expectCallerState(c.name);
    }
}

TEST_F(D3D11MipChainTest, LevelSidesStopAtOne)
{
    EXPECT_EQ(D3D11MipChain::levelSide(1000, 3), 125u);
    EXPECT_EQ(D3D11MipChain::levelSide(1000, 10), 1u);
    EXPECT_EQ(D3D11MipChain::levelSide(0xFFFFFFFFu, 31), 1u);
    EXPECT_EQ(D3D11MipChain::levelSide(0xFFFFFFFFu, 32), 1u);
    EXPECT_EQ(D3D11MipChain::levelSide(0xFFFFFFFFu, 40), 1u);
}

TEST_F(D3D11MipChainTest, PutsTheCallersStateBackWhateverTheOutcome)
{
    struct Case {
        const char* name;
        uint32_t bind;
        const char* refusedCall; // null: none
        bool result;
        size_t draws;
    };
    const Case cases[] = {
        {"built", kBindRenderTarget | kBindShaderResource, nullptr, true, 4},
        {"a shader-resource-only texture", kBindShaderResource, nullptr, false, 0},
        {"a render-target-only texture", kBindRenderTarget, nullptr, false, 0},
        {"the level above's view refused", kBindRenderTarget | kBindShaderResource, "createShaderResourceView", false,
         0},
        {"the level's target refused", kBindRenderTarget | kBindShaderResource, "createRenderTargetView", false, 0},
    };
    for (const Case& c : cases) {
        bindCallerState();
        const Ref<D3d11Texture2D> target = chainTexture(16, 16, 1, c.bind);
        if (c.refusedCall)
            device->script().refuseCall(c.refusedCall);
        EXPECT_EQ(chain.build(context.get(), target.get()), c.result) << c.name;
        device->script().clear();
        EXPECT_EQ(context->takeRecords().size(), c.draws) << c.name;
        expectCallerState(c.name);
    }
}

TEST_F(D3D11MipChainTest, NothingToBuildOrNothingToBuildWith)
{
    const Ref<D3d11Texture2D> single = texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kBindShaderResource);
    EXPECT_TRUE(chain.build(context.get(), single.get()));
    const Ref<D3d11Texture2D> full = chainTexture(8, 8, 1, kBindRenderTarget | kBindShaderResource);
    EXPECT_FALSE(chain.build(nullptr, full.get()));
    EXPECT_FALSE(chain.build(context.get(), nullptr));
    D3D11MipChain unmade;
    EXPECT_FALSE(unmade.build(context.get(), full.get()));
    EXPECT_TRUE(context->takeRecords().empty());
}

TEST_F(D3D11MipChainTest, ARefusedStateFailsTheMaking)
{
    for (const char* call : {"createSamplerState", "createBuffer", "createRasterizerState", "createBlendState"}) {
        D3D11MipChain other;
        device->script().refuseCall(call);
        std::string error;
        EXPECT_FALSE(other.create(*device, shaders, error)) << call;
        EXPECT_EQ(error, "the mip chain's state was refused") << call;
        EXPECT_FALSE(other.ready()) << call;
        device->script().clear();
    }
}

} // namespace
} // namespace qv
