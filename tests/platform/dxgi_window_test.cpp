// A swap chain over a real SDL window on an Xvfb server of the test's own: a back buffer
// cleared to a colour and presented is that colour on the screen.
#include "d3d11_fixture.h"
#include "platform/gfx/dxgi_swap_chain.h"
#include "platform/window_sdl.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define macros such as None that it uses as names.
#include "xvfb_server.h"

#include <cstdlib>
#include <unistd.h>

namespace qv::plat::gfx {
namespace {

TEST(DxgiWindowTest, AClearedAndPresentedBackBufferShowsInTheWindow)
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
        Ref<DxgiFactory> factory = DxgiFactory::create();
        Ref<DxgiAdapter> adapter;
        ASSERT_EQ(factory->enumAdapters(0, adapter), Result::Ok);
        Ref<D3d11Device> device;
        Ref<D3d11Context> context;
        Ref<DxgiSwapChain> chain;
        DxgiSwapChainDesc desc;
        ASSERT_EQ(adapter->createD3d11DeviceAndSwapChain(desc, window, chain, device, context), Result::Ok);
        int32_t width = 0, height = 0;
        window.clientSize(width, height);
        ASSERT_GT(width, 0);

        const float teal[4] = {0.0f, 0.5f, 0.75f, 1.0f};
        const uint32_t expected = 0x0080BF;
        std::vector<uint32_t> shot;
        bool seen = false;
        // The server shows the picture once it has mapped the window: present until it does.
        for (int attempt = 0; attempt < 40 && !seen; ++attempt) {
            Ref<D3d11Texture2D> back;
            ASSERT_EQ(chain->getBuffer(0, back), Result::Ok);
            Ref<D3d11RenderTargetView> view;
            ASSERT_EQ(device->createRenderTargetView(*back, nullptr, view), Result::Ok);
            context->clearRenderTargetView(*view, teal);
            ASSERT_EQ(chain->present(1, 0), Result::Ok);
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
    }
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
} // namespace qv::plat::gfx
