#pragma once
// The video memory an adapter tells of, as DXGI 1.4's query gives it: for the adapter's own
// (local) memory and the system's (non-local) memory, the budget the process may use and
// what it uses. What runs the work of a device made on the adapter tells both; the adapter
// keeps the list of those that run now, shared by every copy of its description, so each
// enumeration of one adapter reads the one account.

#include <cstdint>
#include <mutex>
#include <vector>

namespace qv::plat::gfx {

enum class MemorySegment : uint8_t { Local, NonLocal };

struct VideoMemoryInfo {
    uint64_t budget = 0;
    uint64_t currentUsage = 0;
};

// What holds memory for a device's work and can say how much.
class VideoMemorySource {
public:
    virtual ~VideoMemorySource() = default;
    virtual VideoMemoryInfo videoMemory(MemorySegment segment) const = 0;
};

class AdapterMemory {
public:
    void attach(const VideoMemorySource& source);
    void detach(const VideoMemorySource& source);
    // The use summed over the sources that run now and the largest budget one of them
    // tells; with none, no use and the budget given (the adapter's described memory).
    VideoMemoryInfo query(MemorySegment segment, uint64_t describedBudget) const;

private:
    mutable std::mutex lock_;
    std::vector<const VideoMemorySource*> sources_;
};

} // namespace qv::plat::gfx
