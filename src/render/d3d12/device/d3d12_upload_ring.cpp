#include "render/d3d12/device/d3d12_upload_ring.h"

#include <utility>

namespace qv {

void D3D12UploadRing::retire(uint64_t v, bool midFrame)
{
    for (D3D12RingPage& page : held)
        retired.emplace_back(v, std::move(page));
    held.clear();
    if (midFrame) {
        std::swap(current, held);
        return;
    }
    for (D3D12RingPage& page : current)
        retired.emplace_back(v, std::move(page));
    current.clear();
}

void D3D12UploadRing::endFrame()
{
    if (++framesSinceTrim < kTrimFrames)
        return;
    // The coldest free pages go first: pages are taken again from the back.
    const uint32_t keep = busiest + 1;
    size_t extra = 0;
    while (extra < free.size() && pageCount() - extra > keep)
        ++extra;
    free.erase(free.begin(), free.begin() + ptrdiff_t(extra));
    letGo += extra;
    framesSinceTrim = 0;
    busiest = pagesInUse();
}

void D3D12UploadRing::reclaim(uint64_t completed)
{
    while (!retired.empty() && retired.front().first <= completed) {
        if (recycle) {
            D3D12RingPage page = std::move(retired.front().second);
            page.used = 0;
            free.push_back(std::move(page));
        }
        retired.pop_front();
    }
}

D3D12RingTotal D3D12UploadRing::total() const
{
    D3D12RingTotal total{0, pageCount(), highWater, letGo};
    for (const D3D12RingPage& page : free)
        total.bytes += page.capacity;
    for (const D3D12RingPage& page : current)
        total.bytes += page.capacity;
    for (const D3D12RingPage& page : held)
        total.bytes += page.capacity;
    for (const auto& page : retired)
        total.bytes += page.second.capacity;
    return total;
}

} // namespace qv
