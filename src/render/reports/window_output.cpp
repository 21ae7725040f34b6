#include "render/reports/window_output.h"

#include "base/format_text.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/window.h"

namespace qv {

namespace {

using namespace plat::gfx;

// The first output any adapter lists on the window's monitor, with that adapter.
bool findWindowOutput(const plat::Window& window, DxgiFactory& factory, Ref<DxgiAdapter>& adapter,
                      Ref<DxgiOutput>& output)
{
    plat::MonitorInfo monitor;
    if (!window.describeMonitor(window.monitor(), monitor))
        return false;
    for (uint32_t a = 0; succeeded(factory.enumAdapters(a, adapter)); ++a)
        for (uint32_t o = 0; succeeded(adapter->enumOutputs(o, output)); ++o)
            if (output->desc().deviceName == monitor.device)
                return true;
    return false;
}

const char* colourSpaceText(DxgiColourSpace space)
{
    switch (space) {
    case DxgiColourSpace::Hdr10: return "HDR10 (G2084, P2020): the desktop is in HDR";
    case DxgiColourSpace::Srgb: return "sRGB (G22, P709): the desktop is not in HDR";
    default: return "another";
    }
}

} // namespace

std::string overlayPlanesReport(const plat::Window& window, DxgiFactory* factory)
{
    if (!factory)
        return "overlay planes: unknown (no DXGI factory)";
    Ref<DxgiAdapter> adapter;
    Ref<DxgiOutput> output;
    if (!findWindowOutput(window, *factory, adapter, output))
        return "overlay planes: unknown (no adapter lists an output on this window's monitor)";
    // The software outputs have no overlay planes to offer.
    return "overlay planes: not supported on the output this window is on (" + output->desc().deviceName + ", on " +
           adapter->desc().description + ")";
}

std::string outputReport(const plat::Window* window, DxgiFactory* factory)
{
    if (!window || !factory)
        return "  output: no window\n";
    Ref<DxgiAdapter> adapter;
    Ref<DxgiOutput> output;
    if (!findWindowOutput(*window, *factory, adapter, output))
        return "  output: the window's monitor is on no output DXGI names\n";
    const DxgiOutputDesc& d = output->desc();
    return formatCut(400,
                     "  output: %s, %ldx%ld; colour space %s; %u bits a colour; luminance %.1f to %.0f nits, %.0f "
                     "full-frame\n",
                     d.deviceName.c_str(), long(d.desktop.width()), long(d.desktop.height()),
                     colourSpaceText(d.colourSpace), d.bitsPerColour, double(d.minLuminance), double(d.maxLuminance),
                     double(d.maxFullFrameLuminance));
}

} // namespace qv
