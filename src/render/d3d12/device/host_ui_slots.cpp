#include "render/d3d12/device/host_ui_slots.h"

#include "platform/descriptor_heap.h"

namespace qv {

bool HostUiSlots::takeSlot(uint64_t* cpuOut, uint64_t* gpuOut)
{
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (nextSlot_ >= slotCount)
            return false;
        slot = nextSlot_++;
    }
    out_.set(slot);
    const uint64_t offset = uint64_t(firstDescriptor + slot) * heap_.increment();
    *cpuOut = heap_.cpuStart() + offset;
    *gpuOut = heap_.gpuStart() + offset;
    return true;
}

void HostUiSlots::freeSlot(uint64_t cpu, uint64_t)
{
    const uint64_t start = heap_.cpuStart();
    const uint32_t increment = heap_.increment();
    if (cpu < start || increment == 0)
        return;
    const uint64_t index = (cpu - start) / increment;
    if (index < firstDescriptor || index >= heapSize)
        return;
    const uint32_t slot = uint32_t(index - firstDescriptor);
    // A slot given back twice, or never taken, would otherwise be handed to two users.
    if (!out_.test(slot))
        return;
    out_.reset(slot);
    freeSlots_.push_back(slot);
}

} // namespace qv
