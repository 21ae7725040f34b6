#include "d3d12_gpu_rig.h"

#include "platform/gfx/dxgi_adapter.h"
#include "platform/gfx/dxgi_swap_chain12.h"
#include "platform/window_fake.h"
#include "render/d3d12/device/d3d12_chain_buffers.h"
#include "render/present/present_state.h"

namespace qv::test {
namespace {

namespace gfx = plat::gfx;

class D3D12ChainBuffersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(window.open("Quillore", 320, 240, reason)) << reason;
        window.clientWidth = 64;
        window.clientHeight = 32;
        gfx::DxgiSwapChainDesc desc;
        desc.bufferCount = 3;
        desc.flags = gfx::kSwapChainFrameLatencyWaitable | gfx::kSwapChainAllowTearing;
        ASSERT_EQ(factory->createSwapChainForQueue(rig.queue.Get(), desc, window, chain), gfx::Result::Ok);
    }

    std::string resize(uint32_t width, uint32_t height, bool paced, bool tearing, bool* ok)
    {
        testing::internal::CaptureStdout();
        *ok = buffers.resize(rig.gpu, *chain, width, height, paced ? PresentState::kPaced : 0, tearing);
        return testing::internal::GetCapturedStdout();
    }

    D3D12GpuRig rig{false};
    plat::FakeWindow window;
    gfx::Ref<gfx::DxgiFactory> factory = gfx::DxgiFactory::create();
    gfx::Ref<gfx::DxgiSwapChain12> chain;
    D3D12ChainBuffers buffers;
};

TEST_F(D3D12ChainBuffersTest, EachBufferIsATextureWithARenderTargetView)
{
    std::string error;
    ASSERT_TRUE(buffers.takeSwapChainBuffers(rig.gpu, *chain, &error)) << error;
    EXPECT_EQ(buffers.count(), 3u);
    EXPECT_EQ(buffers.width(), 64u);
    EXPECT_EQ(buffers.height(), 32u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(buffers.buffer(i).targetViewSlot, i + 1);
        EXPECT_EQ(buffers.buffer(i).format, DXGI_FORMAT_B8G8R8A8_UNORM);
    }
}

TEST_F(D3D12ChainBuffersTest, AResizeLetsGoOfTheBuffersAndTakesTheNewOnes)
{
    std::string error;
    ASSERT_TRUE(buffers.takeSwapChainBuffers(rig.gpu, *chain, &error)) << error;
    bool ok = false;
    EXPECT_EQ(resize(200, 100, true, true, &ok), "");
    EXPECT_TRUE(ok) << "no reference to the old buffers is left anywhere";
    EXPECT_EQ(buffers.width(), 200u);
    EXPECT_EQ(buffers.height(), 100u);
    EXPECT_EQ(buffers.buffer(2).targetViewSlot, 1u) << "the freed numbers, last freed first";

    // A chain that refuses keeps its old buffers, taken again.
    factory->script().refuseCall("resizeBuffers");
    EXPECT_TRUE(
        resize(300, 150, true, true, &ok).ends_with("d3d12: cannot resize the swap chain to 300x150 (0x8007000E)\n"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(buffers.width(), 200u);
    EXPECT_TRUE(buffers.buffer(0).resource);
    factory->script().clear();

    // A paced chain's flags must stay with it: without them the chain refuses.
    EXPECT_NE(resize(300, 150, false, false, &ok), "");
    EXPECT_FALSE(ok);
}

TEST_F(D3D12ChainBuffersTest, WithoutRenderTargetViewsLeftTheBuffersCannotBeTaken)
{
    std::vector<D3D12Texture> held(1023);
    for (D3D12Texture& texture : held)
        ASSERT_TRUE(rig.gpu.wrapBackBuffer(rig.committed(4, 4).resource, texture));
    std::string error;
    EXPECT_FALSE(buffers.takeSwapChainBuffers(rig.gpu, *chain, &error));
    EXPECT_EQ(error, "cannot take the swap chain's buffers");
}

} // namespace
} // namespace qv::test
