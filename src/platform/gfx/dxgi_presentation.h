#pragma once
// What both kinds of swap chain share: the checks of their descriptions and presents,
// the count of their presents with the frame statistics it gives, and the showing of a
// back buffer's pixels in the window.

#include "platform/gfx/dxgi_types.h"
#include "platform/gfx/frame_latency_waitable.h"
#include "platform/gfx/resource.h"
#include "platform/gfx/result.h"
#include "platform/surface.h"

#include <deque>
#include <string>

namespace qv::plat::gfx {

bool presentable(Format format);
// Why a chain cannot be made as described (empty when it can).
std::string chainDescProblem(const DxgiSwapChainDesc& desc, bool tearingAllowed);
// Why buffers cannot be remade with these (0 and an unknown format keep what the chain has).
std::string resizeProblem(uint32_t count, Format format, uint32_t flags, uint32_t chainFlags);
// The window's client size stands in for a width or height of 0.
void fillWindowSize(Window& window, uint32_t& width, uint32_t& height);
// The description a resize asks for (0 and an unknown format keep what the chain has).
DxgiSwapChainDesc resizedDesc(const DxgiSwapChainDesc& desc, Window& window, uint32_t count, uint32_t width,
                              uint32_t height, Format format, uint32_t flags);

// The presents of one chain: scripted codes, the checks every present passes, counts and
// the frame statistics they give.
class PresentLog {
public:
    // Whether the chain takes a present with this interval and these flags (logged when not).
    static bool allowed(uint32_t syncInterval, uint32_t flags, uint32_t chainFlags);
    // Takes the next scripted code, or Ok when none is left.
    static Result nextCode(std::deque<Result>& codes);
    void count(uint32_t syncInterval, uint32_t flags);
    Result frameStatistics(DxgiFrameStatistics& out) const;

    uint64_t presents = 0;
    uint64_t tearingPresents = 0;
    uint32_t lastInterval = 0;

private:
    uint32_t refreshes_ = 0;
    int64_t lastTime_ = 0;
};

// Sets a waitable chain's frame latency (1 to 16).
Result setFrameLatency(FrameLatencyWaitable* waitable, uint32_t& latency, uint32_t frames);

// A picture for the window and the memory it was last made from, as of that memory's write
// count: a buffer shown again unchanged is not converted again. A window that lends its
// pixels takes the picture straight into them, and the surface is left unused. Kept no
// longer than the memory, whose address a new resource may take.
struct ShownPicture {
    Surface surface;
    const Resource* source = nullptr;
    uint64_t sourceWrites = 0;
    Format format = DXGI_FORMAT_UNKNOWN;
    bool inSurface = false; // the surface holds the source's picture
    bool inLent = false;    // the window's lent pixels were last written from it
};

// Shows subresource 0 of a presentable texture in the window, through the picture.
void showInWindow(const Resource& memory, Format format, ShownPicture& picture, Window& window);
// Shows a picture whose bytes lie as `shape`'s memory lays them out, always converted anew.
void showBytesInWindow(const uint8_t* bytes, const Resource& shape, Format format, ShownPicture& picture,
                       Window& window);

} // namespace qv::plat::gfx
