#pragma once

// A record the title module may fill once a captured frame, at the frame's first transform:
// 32 entries whose layout is the title's own, kept with the frame as the title wrote it.

#include <array>
#include <cstdint>

namespace qv {

struct CaptureRecordEntry {
    uint32_t first = 0;
    int32_t second = -1;
    std::array<uint32_t, 22> words{};
    float value = -1.0f;
    std::array<uint32_t, 2> last{};
};

struct CaptureRecord {
    std::array<CaptureRecordEntry, 32> entries{};
};

} // namespace qv
