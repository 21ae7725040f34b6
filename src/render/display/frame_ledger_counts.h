#pragma once

// What the frame ledger has counted since the start, as its report prints it.

#include <cstdint>

namespace qv {

struct LedgerCounts {
    uint64_t opened = 0;
    uint64_t picturesReplaced = 0; // held pictures dropped by other writes
    uint64_t worldsReplaced = 0;   // held worlds dropped by other writes
    uint64_t copiedWhole = 0;
    uint64_t clears = 0;
};

} // namespace qv
