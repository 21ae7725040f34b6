#include "render/d3d12/device/d3d12_placed_heaps.h"

namespace qv {

std::optional<D3D12PlacedBlock> D3D12PlacedHeaps::allocate(uint32_t order)
{
    if (order > topOrder)
        return std::nullopt;
    int32_t bestHeap = -1;
    uint32_t best = topOrder + 1;
    for (size_t i = 0; i < records_.size(); ++i) {
        const D3D12PlacedHeap& record = records_[i];
        if (!record.inUse)
            continue;
        for (uint32_t d = order; d < best; ++d)
            if (!record.free[d].empty()) {
                best = d;
                bestHeap = int32_t(i);
                break;
            }
    }
    if (bestHeap < 0)
        return std::nullopt;
    D3D12PlacedHeap& record = records_[size_t(bestHeap)];
    uint32_t d = best;
    const uint32_t first = *record.free[d].begin();
    record.free[d].erase(record.free[d].begin());
    while (d > order) {
        --d;
        record.free[d].insert(first + (1u << d)); // the split block's upper half
    }
    record.pagesInUse += int32_t(1u << order);
    pagesInUse_ += 1u << order;
    return D3D12PlacedBlock{bestHeap, uint64_t(first) * pageBytes, order};
}

int32_t D3D12PlacedHeaps::addHeap()
{
    size_t index = 0;
    while (index < records_.size() && records_[index].inUse)
        ++index;
    if (index == records_.size())
        records_.emplace_back();
    D3D12PlacedHeap& record = records_[index];
    record = D3D12PlacedHeap{};
    record.inUse = true;
    record.free[topOrder].insert(0);
    ++heapsMade_;
    return int32_t(index);
}

void D3D12PlacedHeaps::release(const D3D12PlacedBlock& block, uint64_t fence)
{
    if (block.heap < 0 || size_t(block.heap) >= records_.size())
        return;
    const int32_t pages = int32_t(1u << block.order);
    D3D12PlacedHeap& record = records_[size_t(block.heap)];
    record.pagesInUse -= pages;
    record.pagesPending += pages;
    pagesInUse_ -= uint64_t(pages);
    pagesPending_ += uint64_t(pages);
    pending_.push_back({block.heap, block.offset, block.order, fence});
}

void D3D12PlacedHeaps::reclaim(uint64_t completed, std::vector<int32_t>& released)
{
    for (size_t i = 0; i < pending_.size();) {
        const Pending entry = pending_[i];
        if (entry.fence > completed) {
            ++i;
            continue;
        }
        // The last entry takes this place and is looked at next.
        pending_[i] = pending_.back();
        pending_.pop_back();
        D3D12PlacedHeap& record = records_[size_t(entry.heap)];
        record.pagesPending -= int32_t(1u << entry.order);
        pagesPending_ -= 1u << entry.order;
        uint32_t page = uint32_t(entry.offset / pageBytes);
        uint32_t order = entry.order;
        while (order < topOrder) {
            const auto buddy = record.free[order].find(page ^ (1u << order));
            if (buddy == record.free[order].end())
                break;
            page = std::min(page, *buddy);
            record.free[order].erase(buddy);
            ++order;
        }
        record.free[order].insert(page);
    }
    bool keptOne = false;
    for (size_t i = 0; i < records_.size(); ++i) {
        D3D12PlacedHeap& record = records_[i];
        if (!record.inUse || record.pagesInUse != 0 || record.pagesPending != 0)
            continue;
        if (!keptOne) {
            keptOne = true;
            continue;
        }
        record = D3D12PlacedHeap{};
        released.push_back(int32_t(i));
        ++heapsReleased_;
    }
}

} // namespace qv
