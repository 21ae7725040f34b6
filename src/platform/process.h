#pragma once
// This process as the system sees it: its id, and its memory, page faults and open handles.

#include <cstdint>
#include <string_view>

namespace qv::plat {

struct ProcessFigures {
    // Memory only this process holds (resident and swapped), what of it is resident now,
    // and the most that ever was; bytes.
    uint64_t privateBytes = 0;
    uint64_t workingSet = 0;
    uint64_t peakWorkingSet = 0;
    uint64_t pageFaults = 0;
    uint64_t handles = 0;
};

uint32_t currentProcessId();
// False when the system would not say.
[[nodiscard]] bool processFigures(ProcessFigures& out);
// The figures from the texts of Linux's per-process status and stat files; false when
// either lacks what is needed.
[[nodiscard]] bool readProcessFigures(std::string_view statusText, std::string_view statText, ProcessFigures& out);

} // namespace qv::plat
