#pragma once
// A ring of mapped pages the CPU writes a frame's data into for the GPU to read. Pages are
// filled front to back, stamped with the fence value of the submission that used them,
// and come back for reuse (or are released, for a ring of one-request pages) only when
// the GPU has passed that value. Pages written before a mid-frame submission stay held
// until the next submission, so what a frame staged stays valid for all its lists. Every
// 30 frames the free pages past the most those frames had in use at once, and one spare,
// are let go: pages a large upload once needed do not stay in memory for the rest of the run.

#include "render/d3d12/device/d3d12_texture.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace qv {

struct D3D12RingPage {
    D3D12Held<ID3D12Resource> resource;
    uint8_t* mapped = nullptr;
    uint64_t capacity = 0;
    uint64_t used = 0;
};

// Bytes taken from a ring; all zero when nothing could be had.
struct D3D12RingSpan {
    uint8_t* cpu = nullptr;
    D3D12_GPU_VIRTUAL_ADDRESS gpuAddress = 0;
    ID3D12Resource* resource = nullptr; // the page's, not held
    uint64_t offset = 0;

    explicit operator bool() const { return cpu != nullptr; }
};

// What a ring holds now: its pages' bytes and count, over its free, current and held lists
// and its retired queue, and the most pages it has held at once.
struct D3D12RingTotal {
    uint64_t bytes = 0;
    uint32_t pages = 0;
    uint32_t mostPages = 0;
    uint64_t letGo = 0; // free pages released by the trims
};

struct D3D12UploadRing {
    explicit D3D12UploadRing(bool recycle) : recycle(recycle) {}

    // A submission with fence value v: held pages retire under v; a mid-frame one holds
    // the pages written in its list, an end-of-frame one retires them too.
    void retire(uint64_t v, bool midFrame);
    // Pages whose value the GPU reached come back to free (or are released).
    void reclaim(uint64_t completed);
    uint32_t pageCount() const { return uint32_t(free.size() + current.size() + held.size() + retired.size()); }
    D3D12RingTotal total() const;
    uint32_t pagesInUse() const { return pageCount() - uint32_t(free.size()); }
    // A page taken: counted among those the frames since the last trim had in use.
    void noteTaken() { busiest = std::max(busiest, pagesInUse()); }
    // At a frame's end: the trim every kTrimFrames frames.
    void endFrame();

    std::vector<D3D12RingPage> free; // taken from the back
    std::vector<D3D12RingPage> current;
    std::vector<D3D12RingPage> held;
    std::deque<std::pair<uint64_t, D3D12RingPage>> retired;
    bool recycle;
    uint32_t highWater = 0;
    uint32_t busiest = 0; // pages in use at once since the last trim
    uint32_t framesSinceTrim = 0;
    uint64_t letGo = 0; // free pages released by the trims

    static constexpr uint32_t kTrimFrames = 30;
};

} // namespace qv
