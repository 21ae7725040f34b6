#pragma once
// The buddy allocator over the device layer's 64 MiB heaps of placed textures: 4 KiB
// pages, blocks of 2^k pages starting at multiples of 2^k, order 14 a whole heap. A block
// freed by a texture waits (pending) until the GPU has passed the work that used it, then
// merges with its free buddies; a heap left with nothing live or pending is given up,
// except the first such heap, which stays for the next texture.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace qv {

struct D3D12PlacedHeap {
    bool inUse = false;
    int32_t pagesInUse = 0;
    int32_t pagesPending = 0;
    std::array<std::set<uint32_t>, 15> free; // by order, each block's first page
};

struct D3D12PlacedBlock {
    int32_t heap = -1;
    uint64_t offset = 0; // bytes
    uint32_t order = 0;
};

class D3D12PlacedHeaps {
public:
    static constexpr uint32_t pageBytes = 4096;
    static constexpr uint32_t topOrder = 14;
    static constexpr uint64_t heapBytes = uint64_t(pageBytes) << topOrder; // 64 MiB
    static constexpr uint32_t largestTextureOrder = 11;                    // 8 MiB

    // The smallest free block of the order or larger (the first heap among equals), split
    // down to the order; none when no heap has one.
    std::optional<D3D12PlacedBlock> allocate(uint32_t order);
    // Takes a heap record (the first not in use, else a new one) holding one free
    // whole-heap block, and answers its index.
    int32_t addHeap();
    // A live block is freed: it waits for the fence value before it can be reused.
    void release(const D3D12PlacedBlock& block, uint64_t fence);
    // Gives back the blocks whose fence the GPU reached and lists the heaps given up.
    void reclaim(uint64_t completed, std::vector<int32_t>& released);

    const std::vector<D3D12PlacedHeap>& records() const { return records_; }
    uint64_t pagesInUse() const { return pagesInUse_; }
    uint64_t pagesPending() const { return pagesPending_; }
    uint64_t heapsMade() const { return heapsMade_; }
    uint64_t heapsReleased() const { return heapsReleased_; }

private:
    struct Pending {
        int32_t heap;
        uint64_t offset;
        uint32_t order;
        uint64_t fence;
    };

    std::vector<D3D12PlacedHeap> records_;
    std::vector<Pending> pending_;
    uint64_t pagesInUse_ = 0;
    uint64_t pagesPending_ = 0;
    uint64_t heapsMade_ = 0;
    uint64_t heapsReleased_ = 0;
};

} // namespace qv
