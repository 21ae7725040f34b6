#pragma once
// The descriptions of the DXGI stand-in: the software adapter, its outputs, and swap
// chains, in our own words. Flag values are those of DXGI.

#include "platform/gfx/format.h"
#include "platform/gfx/video_memory.h"
#include "platform/gfx/vk/vulkan_raster_threads.h"
#include "platform/window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::plat::gfx {

struct DxgiAdapterDesc {
    std::string description = "Quillore software adapter";
    uint32_t vendorId = 0x1414;
    uint32_t deviceId = 0x008C;
    uint32_t subSystemId = 0;
    uint32_t revision = 0;
    uint64_t dedicatedVideoMemory = 0;
    uint64_t dedicatedSystemMemory = 0;
    uint64_t sharedSystemMemory = uint64_t(4) << 30;
    bool software = true;
    uint64_t luid = 0x5130;
    // Whether it makes a Direct3D 12 device at feature level 12_0 with ID3D12Device10.
    bool direct3d12 = true;
    // What the devices made on it hold of its memory: one account for every copy of the
    // description, and for the devices made from them.
    std::shared_ptr<AdapterMemory> memory = std::make_shared<AdapterMemory>();
};

// The colour spaces a desktop is shown in: sRGB, HDR10, or another (a wide gamut).
enum class DxgiColourSpace : uint8_t { Srgb, Hdr10, Other };

struct DxgiOutputDesc {
    std::string deviceName = "DISPLAY1";
    Rect desktop{0, 0, 1920, 1080};
    uint32_t refreshNumerator = 60;
    uint32_t refreshDenominator = 1;
    bool attached = true;
    DxgiColourSpace colourSpace = DxgiColourSpace::Srgb;
    uint32_t bitsPerColour = 8;
    float minLuminance = 0.5f; // nits
    float maxLuminance = 270.0f;
    float maxFullFrameLuminance = 270.0f;
};

// What a factory is made with: its adapter, the adapter's outputs, and whether presents
// may tear. A machine with a second card has a performance adapter: the high-performance
// preference answers it first, and it is the second adapter in the plain order.
struct DxgiSetup {
    DxgiAdapterDesc adapter;
    std::optional<DxgiAdapterDesc> performanceAdapter;
    std::vector<DxgiOutputDesc> outputs{DxgiOutputDesc{}};
    bool tearing = true;
    // The swap chains offer their DXGI 1.3 side (the frame latency); false as an older DXGI.
    bool frameLatency = true;
    // The adapters offer their DXGI 1.4 side (the video memory query); false as an older DXGI.
    bool videoMemoryQuery = true;
    // What the program named of the software driver's rasterising threads as the run started,
    // which the devices made on these adapters run with and tell.
    SoftwareRasterThreads rasterThreads;
};

enum class DxgiSwapEffect : uint8_t { Discard, Sequential, FlipSequential, FlipDiscard };
enum class DxgiGpuPreference : uint8_t { Unspecified, MinimumPower, HighPerformance };

// Swap-chain flags.
inline constexpr uint32_t kSwapChainAllowModeSwitch = 0x2;
inline constexpr uint32_t kSwapChainFrameLatencyWaitable = 0x40;
inline constexpr uint32_t kSwapChainAllowTearing = 0x800;
// Buffer usage.
inline constexpr uint32_t kUsageRenderTargetOutput = 0x20;
// Present flags.
inline constexpr uint32_t kPresentAllowTearing = 0x200;

struct DxgiSwapChainDesc {
    uint32_t width = 0; // 0: the window's client width
    uint32_t height = 0;
    Format format = DXGI_FORMAT_B8G8R8A8_UNORM;
    uint32_t sampleCount = 1;
    uint32_t bufferUsage = kUsageRenderTargetOutput;
    uint32_t bufferCount = 2;
    bool windowed = true;
    DxgiSwapEffect swapEffect = DxgiSwapEffect::FlipDiscard;
    uint32_t flags = 0;
};

// What a swap chain tells of its presents: counted presents, the refresh each was
// shown at, and the time of the last one (nanoseconds of the installed clock, monotonicNs).
struct DxgiFrameStatistics {
    uint32_t presentCount = 0;
    uint32_t presentRefreshCount = 0;
    uint32_t syncRefreshCount = 0;
    int64_t syncTime = 0;
    int64_t syncGpuTime = 0;
};

} // namespace qv::plat::gfx
