#include "platform/heap_policy.h"

#include <malloc.h>

namespace qv::plat {

namespace {

constexpr int kOwnPagesFrom = 128 * 1024;

} // namespace

bool settleLargeBlocks(std::string& reason)
{
    // Setting the bound at all keeps the allocator from moving it.
    if (mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom) == 1)
        return true;
    reason = "the allocator did not take a fixed bound for blocks with pages of their own, so freed large blocks "
             "may stay resident";
    return false;
}

} // namespace qv::plat
