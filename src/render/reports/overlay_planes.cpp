#include "render/reports/overlay_planes.h"

#include "platform/gfx/dxgi_adapter.h"
#include "platform/window.h"

namespace qv {

std::string overlayPlanesReport(const plat::Window& window, plat::gfx::DxgiFactory* factory)
{
    using namespace plat::gfx;
    if (!factory)
        return "overlay planes: unknown (no DXGI factory)";
    plat::MonitorInfo monitor;
    const bool known = window.describeMonitor(window.monitor(), monitor);
    Ref<DxgiAdapter> adapter;
    for (uint32_t a = 0; known && succeeded(factory->enumAdapters(a, adapter)); ++a) {
        Ref<DxgiOutput> output;
        for (uint32_t o = 0; succeeded(adapter->enumOutputs(o, output)); ++o) {
            if (output->desc().deviceName != monitor.device)
                continue;
            // The software outputs have no overlay planes to offer.
            return "overlay planes: not supported on the output this window is on (" + output->desc().deviceName +
                   ", on " + adapter->desc().description + ")";
        }
    }
    return "overlay planes: unknown (no adapter lists an output on this window's monitor)";
}

} // namespace qv
