// Swap chains over a real SDL window on an Xvfb server of the test's own: a back buffer
// cleared to a colour and presented is that colour on the screen, whichever device drew it.
#include "d3d11_fixture.h"
#include "d3d12_fixture.h"
#include "platform/gfx/dxgi_swap_chain.h"
#include "platform/gfx/dxgi_swap_chain12.h"
#include "platform/window_sdl.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "xvfb_server.h"

#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace qv::plat::gfx {
namespace {

// Opens a window on a server of the test's own and has `start` make a chain over it;
// then has `frame` clear the back buffer to the colour and present it, until the whole
// client area on the screen shows `expected` (the server shows the picture once it has
// mapped the window); `stop` lets the chain go before the window closes.
void expectShownOnScreen(const std::function<void(Window&)>& start, const std::function<void()>& frame,
                         const std::function<void()>& stop, uint32_t expected)
{
    qv::test::Xvfb server;
    std::string reason;
    ASSERT_TRUE(server.start(reason)) << reason;
    setenv("DISPLAY", server.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    {
        SdlWindow window;
        ASSERT_TRUE(window.open("Quillore", 200, 120, reason)) << reason;
        window.show();
        start(window);
        int32_t width = 0, height = 0;
        window.clientSize(width, height);
        ASSERT_GT(width, 0);

        std::vector<uint32_t> shot;
        bool seen = false;
        for (int attempt = 0; attempt < 40 && !seen && !::testing::Test::HasFatalFailure(); ++attempt) {
            frame();
            WindowMessage message;
            while (window.nextMessage(message)) {
            }
            const Rect r = window.rect();
            const Rect border = window.frameForClient(0, 0, window.style(), 96);
            ASSERT_TRUE(
                qv::test::grabScreen(server.name(), r.left - border.left, r.top - border.top, width, height, shot));
            seen = std::all_of(shot.begin(), shot.end(), [&](uint32_t p) { return p == expected; });
            if (!seen)
                usleep(25000);
        }
        EXPECT_TRUE(seen) << "the window shows " << std::hex << (shot.empty() ? 0u : shot[shot.size() / 2]);
        stop();
    }
    unsetenv("SDL_VIDEODRIVER");
}

const float kTeal[4] = {0.0f, 0.5f, 0.75f, 1.0f};
const uint32_t kTealOnScreen = 0x0080BF;

TEST(DxgiWindowTest, AClearedAndPresentedBackBufferShowsInTheWindow)
{
    Ref<DxgiFactory> factory = DxgiFactory::create();
    Ref<D3d11Device> device;
    Ref<D3d11Context> context;
    Ref<DxgiSwapChain> chain;
    const auto start = [&](Window& window) {
        Ref<DxgiAdapter> adapter;
        ASSERT_EQ(factory->enumAdapters(0, adapter), Result::Ok);
        ASSERT_EQ(adapter->createD3d11DeviceAndSwapChain(DxgiSwapChainDesc{}, window, chain, device, context),
                  Result::Ok);
    };
    const auto frame = [&] {
        Ref<D3d11Texture2D> back;
        ASSERT_EQ(chain->getBuffer(0, back), Result::Ok);
        Ref<D3d11RenderTargetView> view;
        ASSERT_EQ(device->createRenderTargetView(*back, nullptr, view), Result::Ok);
        context->clearRenderTargetView(*view, kTeal);
        ASSERT_EQ(chain->present(1, 0), Result::Ok);
    };
    expectShownOnScreen(
        start, frame, [&] { chain.reset(); }, kTealOnScreen);
}

TEST(DxgiWindowTest, ABackBufferClearedThroughADirect3d12ListShowsInTheWindow)
{
    test::D3d12Rig rig;
    Ref<DxgiFactory> factory = DxgiFactory::create();
    Ref<DxgiSwapChain12> chain;
    test::ComPtr<ID3D12DescriptorHeap> targets;
    const D3D12_DESCRIPTOR_HEAP_DESC heap{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&heap, IID_PPV_ARGS(&targets)), S_OK);
    const auto start = [&](Window& window) {
        DxgiSwapChainDesc desc;
        desc.bufferCount = 3;
        ASSERT_EQ(factory->createSwapChainForQueue(rig.queue.Get(), desc, window, chain), Result::Ok);
    };
    const auto frame = [&] {
        test::ComPtr<ID3D12Resource> back;
        ASSERT_EQ(chain->getBuffer(chain->currentBackBufferIndex(), IID_PPV_ARGS(&back)), Result::Ok);
        rig.clearPresentable(back.Get(), targets->GetCPUDescriptorHandleForHeapStart(), kTeal);
        ASSERT_EQ(chain->present(1, 0), Result::Ok);
    };
    expectShownOnScreen(
        start, frame, [&] { chain.reset(); }, kTealOnScreen);
}

} // namespace
} // namespace qv::plat::gfx
