#pragma once
// The Direct3D 11 backend as the host's renderer set makes it: over the host's settings,
// title and shader log, on the host's adapters or on the test's own factory; or over a
// store of the modern mode's preset with the title's objects drawn as models.

#include "app/settings/backend_settings_source.h"
#include "app/settings/graphics_settings.h"
#include "app/settings/renderer_settings_source.h"
#include "app/settings/settings_tables.h"
#include "app/startup/host_setup.h"
#include "platform/gfx/dxgi_adapter.h"
#include "render/d3d11/d3d11_renderer.h"

#include <memory>

namespace qv::test {

inline std::unique_ptr<D3D11Renderer> hostD3D11(HostSetup& setup, D3D11Renderer::FactoryMaker makeFactory)
{
    return std::make_unique<D3D11Renderer>(std::make_unique<BackendSettingsSource>(setup.settings),
                                           std::make_unique<RendererSettingsSource>(setup.settings), setup.titleModule,
                                           setup.shaderLog, std::move(makeFactory));
}

inline std::unique_ptr<D3D11Renderer> hostD3D11(HostSetup& setup, const plat::gfx::Ref<plat::gfx::DxgiFactory>& factory)
{
    return hostD3D11(setup, [factory] { return factory; });
}

inline std::unique_ptr<D3D11Renderer> hostD3D11(HostSetup& setup)
{
    return hostD3D11(setup, D3D11Renderer::factoriesOver(setup.adapters));
}

// `settings` filled with the modern preset and modern.objects "modern" (it must outlive the
// renderer, which reads it whenever it sets up its targets).
inline std::unique_ptr<D3D11Renderer> modernD3D11(GraphicsSettings& settings, TitleModule* title,
                                                  const std::shared_ptr<ShaderLog>& shaders,
                                                  const plat::gfx::Ref<plat::gfx::DxgiFactory>& factory)
{
    SettingPairs preset;
    static_cast<void>(modePreset("modern", preset));
    for (const auto& [key, value] : preset)
        settings.values[key] = value;
    settings.values["modern.objects"] = "modern";
    return std::make_unique<D3D11Renderer>(std::make_unique<BackendSettingsSource>(settings),
                                           std::make_unique<RendererSettingsSource>(settings), title, shaders,
                                           [factory] { return factory; });
}

} // namespace qv::test
