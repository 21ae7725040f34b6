#pragma once
// The Direct3D 11 backend as the host's renderer set makes it: over the host's settings,
// title and shader log, on the test's own factory.

#include "app/settings/backend_settings_source.h"
#include "app/settings/renderer_settings_source.h"
#include "app/startup/host_setup.h"
#include "platform/gfx/dxgi_adapter.h"
#include "render/d3d11/d3d11_renderer.h"

#include <memory>

namespace qv::test {

inline std::unique_ptr<D3D11Renderer> hostD3D11(HostSetup& setup, const plat::gfx::Ref<plat::gfx::DxgiFactory>& factory)
{
    return std::make_unique<D3D11Renderer>(std::make_unique<BackendSettingsSource>(setup.settings),
                                           std::make_unique<RendererSettingsSource>(setup.settings), setup.titleModule,
                                           setup.shaderLog, [factory] { return factory; });
}

} // namespace qv::test
