// A large block freed leaves the next, smaller large block its own pages, as it does
// before any was freed.
#include "platform/heap_policy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <malloc.h>

namespace qv::plat::test {
namespace {

// How many blocks have pages of their own.
size_t ownPageBlocks()
{
    return mallinfo2().hblks;
}

TEST(HeapPolicyTest, ALargeBlockFreedLeavesTheNextLargeBlockPagesOfItsOwn)
{
    // A sanitizer's allocator in force keeps no count of such blocks and takes no bound.
    const size_t counted = ownPageBlocks();
    void* probe = std::malloc(8u << 20);
    ASSERT_NE(probe, nullptr);
    const bool counts = ownPageBlocks() != counted;
    std::free(probe);
    if (!counts)
        GTEST_SKIP() << "the allocator in force (a sanitizer's) keeps no count of blocks with pages of their own";
    std::string reason;
    ASSERT_TRUE(settleLargeBlocks(reason)) << reason;
    const size_t before = ownPageBlocks();
    void* first = std::malloc(8u << 20);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ownPageBlocks(), before + 1);
    std::free(first);
    // Left to itself the allocator would now take blocks below 8 MiB from its heap.
    void* second = std::malloc(4u << 20);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ownPageBlocks(), before + 1) << "the 4 MiB block came from the allocator's heap";
    std::free(second);
    EXPECT_EQ(ownPageBlocks(), before);
}

} // namespace
} // namespace qv::plat::test
