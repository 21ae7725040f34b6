#include "render/reports/output_report.h"

#include "base/format_text.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/window.h"

namespace qv {

namespace {

const char* colourSpaceText(plat::gfx::DxgiColourSpace space)
{
    switch (space) {
    case plat::gfx::DxgiColourSpace::Hdr10: return "HDR10 (G2084, P2020): the desktop is in HDR";
    case plat::gfx::DxgiColourSpace::Srgb: return "sRGB (G22, P709): the desktop is not in HDR";
    default: return "another";
    }
}

} // namespace

std::string outputReport(const plat::Window* window, plat::gfx::DxgiFactory* factory)
{
    using namespace plat::gfx;
    if (!window || !factory)
        return "  output: no window\n";
    plat::MonitorInfo monitor;
    const bool known = window->describeMonitor(window->monitor(), monitor);
    Ref<DxgiAdapter> adapter;
    for (uint32_t a = 0; known && succeeded(factory->enumAdapters(a, adapter)); ++a) {
        Ref<DxgiOutput> output;
        for (uint32_t o = 0; succeeded(adapter->enumOutputs(o, output)); ++o) {
            const DxgiOutputDesc& d = output->desc();
            if (d.deviceName != monitor.device)
                continue;
            return formatCut(400,
                             "  output: %s, %ldx%ld; colour space %s; %u bits a colour; luminance %.1f to %.0f nits, "
                             "%.0f full-frame\n",
                             d.deviceName.c_str(), long(d.desktop.width()), long(d.desktop.height()),
                             colourSpaceText(d.colourSpace), d.bitsPerColour, double(d.minLuminance),
                             double(d.maxLuminance), double(d.maxFullFrameLuminance));
        }
    }
    return "  output: the window's monitor is on no output DXGI names\n";
}

} // namespace qv
