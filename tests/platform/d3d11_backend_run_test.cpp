// A run shaped like the Direct3D 11 backend's: start (device and paced chain, back-buffer
// view and read-back copy, programs, layout, constant blocks, states, the raw plane,
// queries), frames (upload, draw, read back, present, resize), stop and release; every
// object made is gone at the end.
#include "d3d11_fixture.h"
#include "platform/gfx/dxgi_swap_chain.h"
#include "platform/window_fake.h"

#include <cstring>

namespace qv::plat::gfx {
namespace {

struct Backend {
    Ref<DxgiSwapChain> chain;
    Ref<D3d11Device> device;
    Ref<D3d11Context> context;
    std::shared_ptr<FrameLatencyWaitable> waitable;
    Ref<D3d11RenderTargetView> backView;
    Ref<D3d11Texture2D> readBack;
    Ref<D3d11Shader> vs, ps;
    Ref<D3d11InputLayout> layout;
    Ref<D3d11Buffer> frameBlock;
    Ref<D3d11BlendState> blend;
    Ref<D3d11DepthStencilState> depth;
    Ref<D3d11SamplerState> sampler;
    Ref<D3d11RasterizerState> rasterizer;
    Ref<D3d11Texture2D> vram;
    Ref<D3d11ShaderResourceView> vramView;
    Ref<D3d11Buffer> vertices;
    Ref<D3d11Query> disjoint, stamp, event;

    void makeBackBufferView()
    {
        backView.reset();
        readBack.reset();
        Ref<D3d11Texture2D> back;
        ASSERT_EQ(chain->getBuffer(0, back), Result::Ok);
        ASSERT_EQ(device->createRenderTargetView(*back, nullptr, backView), Result::Ok);
        D3d11Texture2DDesc d = back->desc();
        d.usage = D3d11Usage::Staging;
        d.bindFlags = 0;
        d.cpuAccess = kCpuRead;
        ASSERT_EQ(device->createTexture2D(d, nullptr, readBack), Result::Ok);
    }

    void start(DxgiFactory& factory, Window& window)
    {
        Ref<DxgiAdapter> adapter;
        ASSERT_EQ(factory.enumAdapterByGpuPreference(0, DxgiGpuPreference::HighPerformance, adapter), Result::Ok);
        DxgiSwapChainDesc desc;
        desc.bufferCount = 3;
        desc.flags = kSwapChainFrameLatencyWaitable | (factory.supportsTearing() ? kSwapChainAllowTearing : 0);
        ASSERT_EQ(adapter->createD3d11DeviceAndSwapChain(desc, window, chain, device, context), Result::Ok);
        DxgiFrameLatency* latency = nullptr;
        ASSERT_EQ(chain->queryFrameLatency(latency), Result::Ok);
        ASSERT_EQ(latency->setMaximumFrameLatency(2), Result::Ok);
        waitable = latency->frameLatencyWaitable();
        makeBackBufferView();

        const auto vsBlob = test::programBlob(ShaderStage::Vertex, "vs",
                                              {test::binding(BindingKind::ConstantBlock, 0, "Frame", 48)});
        const auto psBlob = test::programBlob(
            ShaderStage::Pixel, "ps",
            {test::binding(BindingKind::Resource, 0, "vram"), test::binding(BindingKind::Sampler, 0, "point")});
        ASSERT_EQ(device->createShader(ShaderStage::Vertex, vsBlob.data(), vsBlob.size(), vs), Result::Ok);
        ASSERT_EQ(device->createShader(ShaderStage::Pixel, psBlob.data(), psBlob.size(), ps), Result::Ok);
        const std::vector<D3d11InputElement> elements = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, false, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 28, false, 0},
            {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 36, false, 0},
        };
        ASSERT_EQ(device->createInputLayout(elements, vsBlob.data(), vsBlob.size(), layout), Result::Ok);
        ASSERT_EQ(
            device->createBuffer({48, D3d11Usage::Dynamic, kBindConstantBuffer, kCpuWrite, 0, 0}, nullptr, frameBlock),
            Result::Ok);
        ASSERT_EQ(
            device->createBuffer({40 * 3, D3d11Usage::Dynamic, kBindVertexBuffer, kCpuWrite, 0, 0}, nullptr, vertices),
            Result::Ok);
        ASSERT_EQ(device->createBlendState({}, blend), Result::Ok);
        ASSERT_EQ(device->createDepthStencilState({}, depth), Result::Ok);
        ASSERT_EQ(device->createSamplerState({}, sampler), Result::Ok);
        ASSERT_EQ(device->createRasterizerState({}, rasterizer), Result::Ok);
        D3d11Texture2DDesc plane;
        plane.width = 1024;
        plane.height = 512;
        plane.format = DXGI_FORMAT_R16_UINT;
        plane.bindFlags = kBindShaderResource;
        ASSERT_EQ(device->createTexture2D(plane, nullptr, vram), Result::Ok);
        ASSERT_EQ(device->createShaderResourceView(*vram, nullptr, vramView), Result::Ok);
        ASSERT_EQ(device->createQuery(D3d11QueryKind::TimestampDisjoint, disjoint), Result::Ok);
        ASSERT_EQ(device->createQuery(D3d11QueryKind::Timestamp, stamp), Result::Ok);
        ASSERT_EQ(device->createQuery(D3d11QueryKind::Event, event), Result::Ok);
    }

    void frame(uint16_t word)
    {
        ASSERT_TRUE(waitable->wait(1000));
        context->begin(*disjoint);
        context->end(*stamp);
        const std::vector<uint16_t> row(1024, word);
        const Box line{0, 7, 0, 1024, 8, 1};
        context->updateSubresource(*vram, 0, &line, row.data(), 2048, 0);
        D3d11Mapped mapped;
        ASSERT_EQ(context->map(*frameBlock, 0, D3d11MapKind::WriteDiscard, mapped), Result::Ok);
        std::memset(mapped.data, 0, 48);
        context->unmap(*frameBlock, 0);
        context->setInputLayout(layout.get());
        context->setTopology(D3d11Topology::TriangleList);
        const uint32_t stride = 40, offset = 0;
        context->setVertexBuffers(0, 1, std::array{vertices.get()}.data(), &stride, &offset);
        context->setShader(ShaderStage::Vertex, vs.get());
        context->setShader(ShaderStage::Pixel, ps.get());
        context->setConstantBuffers(ShaderStage::Vertex, 0, 1, std::array{frameBlock.get()}.data());
        context->setShaderResources(ShaderStage::Pixel, 0, 1, std::array{vramView.get()}.data());
        context->setSamplers(ShaderStage::Pixel, 0, 1, std::array{sampler.get()}.data());
        context->setBlendState(blend.get(), nullptr, 0xFFFFFFFF);
        context->setDepthStencilState(depth.get(), 0);
        context->setRasterizerState(rasterizer.get());
        context->setRenderTargets(1, std::array{backView.get()}.data(), nullptr);
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        context->clearRenderTargetView(*backView, grey);
        context->draw(3, 0);
        context->end(*disjoint);
        context->end(*event);
        context->copyResource(*readBack, backView->resource());
        ASSERT_EQ(context->map(*readBack, 0, D3d11MapKind::Read, mapped), Result::Ok);
        EXPECT_EQ(mapped.data[0], 128);
        context->unmap(*readBack, 0);
        uint32_t done = 0;
        while (context->getData(*event, &done, 4, kGetDataDoNotFlush) == Result::False) {
        }
        context->flush();
        ASSERT_EQ(chain->present(1, 0), Result::Ok);
        // A flip-model chain moves on: the view follows buffer 0 again.
        context->setRenderTargets(0, nullptr, nullptr);
        makeBackBufferView();
    }

    void resize()
    {
        context->setRenderTargets(0, nullptr, nullptr);
        backView.reset();
        readBack.reset();
        ASSERT_EQ(chain->resizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN,
                                       kSwapChainFrameLatencyWaitable | (chain->desc().flags & kSwapChainAllowTearing)),
                  Result::Ok);
        makeBackBufferView();
    }

    void stop()
    {
        context->setRenderTargets(0, nullptr, nullptr);
        backView.reset();
        readBack.reset();
        waitable.reset();
        chain.reset();
        context->clearState();
    }
};

TEST(D3d11BackendRunTest, EveryReferenceIsGoneAfterStopAndRelease)
{
    FakeWindow window;
    std::string reason;
    ASSERT_TRUE(window.open("Quillore", 320, 240, reason)) << reason;
    window.clientWidth = 320;
    window.clientHeight = 240;
    Ref<DxgiFactory> factory = DxgiFactory::create();
    const std::shared_ptr<ObjectTally> tally = factory->tally();
    {
        Backend backend;
        backend.start(*factory, window);
        backend.frame(0x1234);
        window.clientWidth = 640;
        window.clientHeight = 480;
        backend.resize();
        backend.frame(0x4321);
        EXPECT_EQ(backend.context->recorder().total(), 2u);
        // The way back to the factory that a chain is made again with.
        EXPECT_EQ(backend.device->adapter()->factory(), factory);
        EXPECT_EQ(backend.context->flushes(), 2u);
        EXPECT_TRUE(backend.device->messages().empty()) << backend.device->messages().front();
        EXPECT_EQ(window.shownPicture.width(), 640);
        EXPECT_EQ(window.shownPicture.pixel(0, 0), 0xFF808080u);
        uint16_t word = 0;
        std::memcpy(&word, backend.vram->memory().readable() + 7 * 2048 + 2, 2);
        EXPECT_EQ(word, 0x4321);
        backend.stop();
        EXPECT_GT(tally->live(), 1);
    }
    factory.reset();
    EXPECT_EQ(tally->live(), 0);
    EXPECT_GT(tally->made(), 20u);
}

} // namespace
} // namespace qv::plat::gfx
