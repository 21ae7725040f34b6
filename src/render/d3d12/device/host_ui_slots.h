#pragma once
// The descriptor slots the Direct3D 12 renderer lends a host user-interface layer: the
// top 256 descriptors of its 1,000,000-descriptor view heap, which the frame's view ring
// never reaches. Slots given back are handed out again last-in first-out.

#include <bitset>
#include <cstdint>
#include <vector>

namespace qv {

namespace plat {
class DescriptorHeap;
}

class HostUiSlots {
public:
    static constexpr uint32_t slotCount = 256;
    static constexpr uint32_t heapSize = 1000000;
    static constexpr uint32_t firstDescriptor = heapSize - slotCount;

    explicit HostUiSlots(const plat::DescriptorHeap& heap) : heap_(heap) {}

    // Writes a free slot's CPU and GPU handles; false, writing neither, when all are out.
    bool takeSlot(uint64_t* cpuOut, uint64_t* gpuOut);
    // Gives back the slot whose descriptor holds the CPU handle. Handles outside the
    // slots, and slots that are not out, are ignored.
    void freeSlot(uint64_t cpu, uint64_t gpu);

    uint32_t nextSlot() const { return nextSlot_; }
    const std::vector<uint32_t>& freeSlots() const { return freeSlots_; }

private:
    const plat::DescriptorHeap& heap_;
    uint32_t nextSlot_ = 0;
    std::vector<uint32_t> freeSlots_;
    std::bitset<slotCount> out_;
};

} // namespace qv
