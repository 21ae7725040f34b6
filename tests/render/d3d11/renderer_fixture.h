#pragma once
// A Direct3D 11 renderer over the software device and a fake window, with settings from a
// map: the tests of the backend start from here.
#include "platform/gfx/dxgi_adapter.h"
#include "platform/window_fake.h"
#include "render/d3d11/d3d11_renderer.h"
#include "render/shaders/shader_log.h"
#include "world/render_settings/map_settings.h"
#include "world/render_settings/renderer_host.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qv {

using test::MapSettings;

class D3D11RendererFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(window.open("Quillore", 320, 240, reason)) << reason;
        factory = plat::gfx::DxgiFactory::create();
        liveBefore = factory->tally()->live();
    }

    // Without an options source the renderer keeps its initial options.
    std::unique_ptr<D3D11Renderer> make(std::map<std::string, std::string> values = {},
                                        std::unique_ptr<RendererHost> optionsSource = nullptr,
                                        TitleModule* title = nullptr)
    {
        plat::gfx::Ref<plat::gfx::DxgiFactory> given = factory;
        return std::make_unique<D3D11Renderer>(std::make_unique<MapSettings>(std::move(values)),
                                               std::move(optionsSource), title, shaders, [given] { return given; });
    }

    // Starts the renderer and gives what it printed.
    std::string start(D3D11Renderer& renderer)
    {
        std::string reason;
        ::testing::internal::CaptureStdout();
        const bool started = renderer.start(&window, reason);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(started) << reason;
        return printed;
    }

    plat::FakeWindow window;
    plat::gfx::Ref<plat::gfx::DxgiFactory> factory;
    // The shader log the renderers made here share, as the host's renderers do.
    std::shared_ptr<ShaderLog> shaders = std::make_shared<ShaderLog>();
    int64_t liveBefore = 0;
};

} // namespace qv
