#include "platform/gfx/d3d11_context.h"

#include "d3d11_fixture.h"

#include <functional>

namespace qv::plat::gfx {
namespace {

class D3d11WorkTest : public test::D3d11Fixture {
protected:
    void SetUp() override
    {
        D3d11Fixture::SetUp();
        vs = shader(ShaderStage::Vertex, "vs", {test::binding(BindingKind::ConstantBlock, 0, "Frame", 48)});
        ps = shader(
            ShaderStage::Pixel, "ps",
            {test::binding(BindingKind::Resource, 0, "tex"), test::binding(BindingKind::Sampler, 0, "pointClamp")});
        colour = texture(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget | kBindShaderResource);
        picture = texture(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, kBindShaderResource);
        ASSERT_EQ(device->createRenderTargetView(*colour, nullptr, target), Result::Ok);
        ASSERT_EQ(device->createShaderResourceView(*colour, nullptr, colourView), Result::Ok);
        ASSERT_EQ(device->createShaderResourceView(*picture, nullptr, pictureView), Result::Ok);
        ASSERT_EQ(device->createSamplerState({}, sampler), Result::Ok);
        ASSERT_EQ(device->createBuffer({48, D3d11Usage::Dynamic, kBindConstantBuffer, kCpuWrite, 0, 0}, nullptr, frame),
                  Result::Ok);
    }

    // Everything the two programs read, bound.
    void bindAll()
    {
        context->setShader(ShaderStage::Vertex, vs.get());
        context->setShader(ShaderStage::Pixel, ps.get());
        context->setConstantBuffers(ShaderStage::Vertex, 0, 1, std::array{frame.get()}.data());
        context->setShaderResources(ShaderStage::Pixel, 0, 1, std::array{pictureView.get()}.data());
        context->setSamplers(ShaderStage::Pixel, 0, 1, std::array{sampler.get()}.data());
        context->setRenderTargets(1, std::array{target.get()}.data(), nullptr);
        context->setTopology(D3d11Topology::TriangleList);
    }

    Ref<D3d11Shader> vs, ps;
    Ref<D3d11Texture2D> colour, picture;
    Ref<D3d11RenderTargetView> target;
    Ref<D3d11ShaderResourceView> colourView, pictureView;
    Ref<D3d11SamplerState> sampler;
    Ref<D3d11Buffer> frame;
};

TEST_F(D3d11WorkTest, DrawsThatBreakTheBoundStateAreReportedAndNotRecorded)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* message;
    };
    const Case cases[] = {
        {"missing vertex program", [this] { context->setShader(ShaderStage::Vertex, nullptr); },
         "draw: no vertex program is bound"},
        {"empty slot the pixel program reads",
         [this] { context->setShaderResources(ShaderStage::Pixel, 0, 1, nullptr); },
         "draw: the pixel program \"ps\" reads t0 (\"tex\"), but nothing is bound there"},
        {"empty sampler", [this] { context->setSamplers(ShaderStage::Pixel, 0, 1, nullptr); },
         "draw: the pixel program \"ps\" reads s0 (\"pointClamp\"), but nothing is bound there"},
        {"resource bound both ways",
         [this] { context->setShaderResources(ShaderStage::Pixel, 0, 1, std::array{colourView.get()}.data()); },
         "draw: the 16 × 16 R8G8B8A8_UNORM texture is bound for output (render target 0) and for reading (pixel t0) at "
         "once"},
        {"constant block smaller than the program's",
         [this] {
             Ref<D3d11Buffer> small;
             ASSERT_EQ(device->createBuffer({32, D3d11Usage::Default, kBindConstantBuffer, 0, 0, 0}, nullptr, small),
                       Result::Ok);
             context->setConstantBuffers(ShaderStage::Vertex, 0, 1, std::array{small.get()}.data());
         },
         "draw: the vertex program \"vs\" reads 48 bytes of b0 (\"Frame\"), but the buffer bound there holds 32"},
    };
    for (const Case& c : cases) {
        context->clearState();
        bindAll();
        c.change();
        device->shared()->clearMessages();
        context->draw(3, 0);
        EXPECT_EQ(lastMessage(), c.message) << c.name;
        EXPECT_TRUE(context->takeRecords().empty()) << c.name;
    }
}

TEST_F(D3d11WorkTest, APassingDrawIsRecordedWithTheWholeBoundState)
{
    bindAll();
    context->drawInstanced(6, 4, 0, 1);
    context->setShaderResources(ShaderStage::Pixel, 0, 1, nullptr); // after the draw: not in its record
    const std::vector<D3d11Record> records = context->takeRecords();
    ASSERT_EQ(records.size(), 1u);
    const D3d11Record& r = records[0];
    EXPECT_EQ(r.args.kind, WorkKind::DrawInstanced);
    EXPECT_EQ(r.args.vertexCount, 6u);
    EXPECT_EQ(r.args.instanceCount, 4u);
    EXPECT_EQ(r.args.startInstance, 1u);
    EXPECT_EQ(r.state.stage(ShaderStage::Pixel).resources[0], pictureView);
    EXPECT_EQ(r.state.stage(ShaderStage::Vertex).shader, vs);
    EXPECT_EQ(r.state.renderTargets[0], target);
    EXPECT_EQ(r.state.topology, D3d11Topology::TriangleList);
    EXPECT_TRUE(device->messages().empty());
}

// The records of a run of draws share the stages no bind changed between them, and each keeps
// what was bound when it was made, whatever is bound after.
TEST_F(D3d11WorkTest, RecordsShareUnchangedStagesAndKeepTheirOwnBinds)
{
    Ref<D3d11ShaderResourceView> otherView;
    ASSERT_EQ(device->createShaderResourceView(*picture, nullptr, otherView), Result::Ok);
    Ref<D3d11Buffer> otherFrame;
    ASSERT_EQ(
        device->createBuffer({48, D3d11Usage::Dynamic, kBindConstantBuffer, kCpuWrite, 0, 0}, nullptr, otherFrame),
        Result::Ok);
    bindAll();
    context->draw(3, 0);
    bindAll(); // the same objects again: nothing changes
    context->draw(3, 1);
    context->setShaderResources(ShaderStage::Pixel, 0, 1, std::array{otherView.get()}.data());
    context->draw(3, 2);
    context->setConstantBuffers(ShaderStage::Vertex, 0, 1, std::array{otherFrame.get()}.data());
    context->draw(3, 3);
    context->setShaderResources(ShaderStage::Pixel, 0, 1, nullptr);
    context->setShader(ShaderStage::Vertex, nullptr);

    const std::vector<D3d11Record> r = context->takeRecords();
    ASSERT_EQ(r.size(), 4u);
    const struct {
        Ref<D3d11ShaderResourceView> read;
        Ref<D3d11Buffer> constants;
    } kept[] = {{pictureView, frame}, {pictureView, frame}, {otherView, frame}, {otherView, otherFrame}};
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].state.stage(ShaderStage::Pixel).resources[0], kept[i].read) << "draw " << i;
        EXPECT_EQ(r[i].state.stage(ShaderStage::Vertex).constants[0], kept[i].constants) << "draw " << i;
        EXPECT_EQ(r[i].state.stage(ShaderStage::Vertex).shader, vs) << "draw " << i;
    }
    const auto pixel = [&](size_t i) { return &r[i].state.stage(ShaderStage::Pixel); };
    const auto vertex = [&](size_t i) { return &r[i].state.stage(ShaderStage::Vertex); };
    EXPECT_EQ(pixel(0), pixel(1));
    EXPECT_NE(pixel(1), pixel(2));
    EXPECT_EQ(pixel(2), pixel(3));
    EXPECT_EQ(vertex(0), vertex(2));
    EXPECT_NE(vertex(2), vertex(3));
    EXPECT_FALSE(context->shaderResource(ShaderStage::Pixel, 0));
    EXPECT_FALSE(context->shader(ShaderStage::Vertex));
    EXPECT_EQ(context->constantBuffer(ShaderStage::Vertex, 0), otherFrame);
    EXPECT_TRUE(device->messages().empty()) << lastMessage();
}

TEST_F(D3d11WorkTest, MipChainDrawsReadOneLevelAndWriteAnother)
{
    D3d11Texture2DDesc d;
    d.width = d.height = 64;
    d.mipLevels = 0;
    d.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    d.bindFlags = kBindRenderTarget | kBindShaderResource;
    Ref<D3d11Texture2D> chain;
    ASSERT_EQ(device->createTexture2D(d, nullptr, chain), Result::Ok);
    D3d11ViewDesc level0;
    level0.mipCount = 1;
    D3d11ViewDesc level1;
    level1.firstMip = 1;
    Ref<D3d11ShaderResourceView> read;
    Ref<D3d11RenderTargetView> write;
    ASSERT_EQ(device->createShaderResourceView(*chain, &level0, read), Result::Ok);
    ASSERT_EQ(device->createRenderTargetView(*chain, &level1, write), Result::Ok);
    bindAll();
    context->setShaderResources(ShaderStage::Pixel, 0, 1, std::array{read.get()}.data());
    context->setRenderTargets(1, std::array{write.get()}.data(), nullptr);
    context->draw(3, 0);
    EXPECT_EQ(context->takeRecords().size(), 1u);
    EXPECT_TRUE(device->messages().empty()) << lastMessage();
}

// A frame keeps every draw it made, however many, and the end of the frame drains them into
// the presented frame's records in place of the frame before.
TEST_F(D3d11WorkTest, EachFrameKeepsAllItsDrawsUntilTheNextEnds)
{
    bindAll();
    const struct {
        uint32_t draws;
        uint32_t firstVertex;
    } frames[] = {{1500, 0}, {2, 7}, {0, 0}};
    for (const auto& frame : frames) {
        for (uint32_t i = 0; i < frame.draws; ++i)
            context->draw(3, frame.firstVertex + i);
        context->endFrame();
        const std::vector<D3d11Record>& presented = context->presentedRecords();
        ASSERT_EQ(presented.size(), frame.draws);
        if (frame.draws > 0) {
            EXPECT_EQ(presented.front().args.startVertex, frame.firstVertex);
            EXPECT_EQ(presented.back().args.startVertex, frame.firstVertex + frame.draws - 1);
        }
        EXPECT_TRUE(context->takeRecords().empty());
    }
    EXPECT_EQ(context->recorder().total(), 1502u);
    EXPECT_EQ(context->recorder().dropped(), 0u);
    EXPECT_TRUE(device->messages().empty()) << lastMessage();
}

TEST_F(D3d11WorkTest, DispatchesNeedTheirProgramAndUnorderedViews)
{
    Ref<D3d11Shader> cs = shader(ShaderStage::Compute, "cull", {test::binding(BindingKind::ReadWrite, 1, "trees")});
    D3d11BufferDesc args{
        320, D3d11Usage::Default, kBindUnorderedAccess, 0, kMiscDrawIndirectArgs | kMiscBufferAllowRawViews, 0};
    Ref<D3d11Buffer> arguments;
    ASSERT_EQ(device->createBuffer(args, nullptr, arguments), Result::Ok);
    D3d11ViewDesc raw;
    raw.format = DXGI_FORMAT_R32_TYPELESS;
    raw.raw = true;
    Ref<D3d11UnorderedAccessView> view;
    ASSERT_EQ(device->createUnorderedAccessView(*arguments, &raw, view), Result::Ok);
    EXPECT_EQ(view->desc().elementCount, 80u);

    context->dispatch(1, 1, 1);
    EXPECT_EQ(lastMessage(), "dispatch: no compute program is bound");
    context->setShader(ShaderStage::Compute, cs.get());
    context->dispatch(1, 1, 1);
    EXPECT_EQ(lastMessage(),
              "dispatch: the compute program \"cull\" writes u1 (\"trees\"), but nothing is bound there");
    context->setComputeUnordered(1, 1, std::array{view.get()}.data());
    context->dispatchIndirect(arguments.get(), 0);
    EXPECT_EQ(
        lastMessage(),
        "dispatchIndirect: the 320-byte buffer is bound for output (u1) and for reading (the argument buffer) at once");
    context->dispatch(4, 2, 1);
    const auto records = context->takeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args.groups[0], 4u);
    EXPECT_EQ(records[0].state.computeUnordered[1], view);
}

} // namespace
} // namespace qv::plat::gfx
