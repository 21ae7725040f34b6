#include "render/reports/video_memory_report.h"

#include "base/format_text.h"
#include "platform/gfx/dxgi_adapter.h"

#include <cstdint>

namespace qv {

namespace {

namespace gfx = plat::gfx;

constexpr double bytesPerMb = 1048576.0;

// The description as DXGI's description field holds it: at most 127 bytes of UTF-8, cut
// before a character that would not fit whole.
std::string adapterName(const std::string& description)
{
    constexpr std::size_t mostBytes = 127;
    if (description.size() <= mostBytes)
        return description;
    std::size_t end = mostBytes;
    while (end > 0 && (uint8_t(description[end]) & 0xC0) == 0x80)
        --end;
    return description.substr(0, end);
}

} // namespace

std::string videoMemoryReport(const gfx::DxgiSetup* adapters)
{
    if (!adapters)
        return "video memory: no DXGI factory\n";
    // A factory made afresh lists the same adapters, and their descriptions share the
    // accounts the devices' work counts in.
    const gfx::Ref<gfx::DxgiFactory> factory = gfx::DxgiFactory::create(*adapters);
    std::string text;
    gfx::Ref<gfx::DxgiAdapter> adapter;
    for (uint32_t index = 0; gfx::succeeded(factory->enumAdapters(index, adapter)); ++index) {
        gfx::VideoMemoryInfo local, nonLocal;
        const bool localUsed = gfx::succeeded(adapter->queryVideoMemoryInfo(0, gfx::MemorySegment::Local, local)) &&
                               local.currentUsage > 0;
        const bool nonLocalUsed = gfx::succeeded(
                                      adapter->queryVideoMemoryInfo(0, gfx::MemorySegment::NonLocal, nonLocal)) &&
                                  nonLocal.currentUsage > 0;
        if (!localUsed && !nonLocalUsed)
            continue;
        text += strprintf("video memory on %s: local %.1f MB of a %.0f MB budget, non-local %.1f MB of %.0f MB\n",
                          adapterName(adapter->desc().description).c_str(), double(local.currentUsage) / bytesPerMb,
                          double(local.budget) / bytesPerMb, double(nonLocal.currentUsage) / bytesPerMb,
                          double(nonLocal.budget) / bytesPerMb);
    }
    return text.empty() ? "video memory: none on any adapter\n" : text;
}

} // namespace qv
