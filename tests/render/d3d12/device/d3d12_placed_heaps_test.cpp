#include "render/d3d12/device/d3d12_placed_heaps.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The orders whose free set holds a block, as a mask.
uint32_t freeOrders(const D3D12PlacedHeap& heap)
{
    uint32_t mask = 0;
    for (uint32_t k = 0; k < heap.free.size(); ++k)
        if (!heap.free[k].empty())
            mask |= 1u << k;
    return mask;
}

TEST(D3D12PlacedHeapsTest, TheFirstBlockSplitsTheHeapDownToItsOrder)
{
    D3D12PlacedHeaps heaps;
    EXPECT_FALSE(heaps.allocate(2));
    EXPECT_EQ(heaps.addHeap(), 0);
    const auto block = heaps.allocate(2);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->heap, 0);
    EXPECT_EQ(block->offset, 0u);
    // One upper half left at each order from 2 to 13.
    EXPECT_EQ(freeOrders(heaps.records()[0]), 0x3FFCu);
    EXPECT_EQ(*heaps.records()[0].free[2].begin(), 4u);
    EXPECT_EQ(heaps.pagesInUse(), 4u);
}

TEST(D3D12PlacedHeapsTest, FreedBuddiesMergeOnlyAfterTheirFence)
{
    D3D12PlacedHeaps heaps;
    heaps.addHeap();
    const auto a = heaps.allocate(0);
    const auto b = heaps.allocate(0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->offset, 4096u);
    heaps.release(*a, 5);
    heaps.release(*b, 6);
    EXPECT_EQ(heaps.pagesPending(), 2u);
    std::vector<int32_t> released;
    heaps.reclaim(5, released);
    // Page 0 is back but its buddy still waits: no merge, and the next order-0 block is
    // not a pending one.
    EXPECT_TRUE(heaps.records()[0].free[0].count(0));
    EXPECT_EQ(heaps.pagesPending(), 1u);
    heaps.reclaim(6, released);
    EXPECT_EQ(freeOrders(heaps.records()[0]), 1u << 14) << "every buddy merged back into the whole heap";
    EXPECT_EQ(heaps.pagesInUse() + heaps.pagesPending(), 0u);
    EXPECT_TRUE(released.empty()) << "the one empty heap stays";
}

TEST(D3D12PlacedHeapsTest, ABlockPendingItsFenceIsNotHandedOutAgain)
{
    D3D12PlacedHeaps heaps;
    heaps.addHeap();
    const auto first = heaps.allocate(14);
    ASSERT_TRUE(first);
    heaps.release(*first, 3);
    std::vector<int32_t> released;
    heaps.reclaim(2, released);
    EXPECT_FALSE(heaps.allocate(0));
    heaps.reclaim(3, released);
    EXPECT_TRUE(heaps.allocate(0));
}

TEST(D3D12PlacedHeapsTest, OfTwoEmptyHeapsTheFirstStaysAndTheSecondIsReleased)
{
    D3D12PlacedHeaps heaps;
    heaps.addHeap();
    const auto whole = heaps.allocate(14);
    heaps.addHeap();
    const auto second = heaps.allocate(3);
    ASSERT_TRUE(whole && second);
    EXPECT_EQ(second->heap, 1);
    heaps.release(*whole, 1);
    heaps.release(*second, 1);
    std::vector<int32_t> released;
    heaps.reclaim(1, released);
    EXPECT_EQ(released, std::vector<int32_t>{1});
    EXPECT_TRUE(heaps.records()[0].inUse);
    EXPECT_FALSE(heaps.records()[1].inUse);
    EXPECT_EQ(heaps.heapsReleased(), 1u);
    // A new heap takes the record given up.
    EXPECT_EQ(heaps.addHeap(), 1);
}

TEST(D3D12PlacedHeapsTest, TheSmallestFreeBlockWinsAcrossHeapsAndTheFirstAmongEquals)
{
    D3D12PlacedHeaps heaps;
    heaps.addHeap();
    ASSERT_TRUE(heaps.allocate(13)); // heap 0 keeps one order-13 block
    heaps.addHeap();
    heaps.addHeap();
    const auto small = heaps.allocate(3);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->heap, 0);
    EXPECT_EQ(small->offset, uint64_t(1) << 25) << "the upper half of heap 0";
    const auto whole = heaps.allocate(14);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->heap, 1);
}

} // namespace
} // namespace qv
