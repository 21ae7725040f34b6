// The kept views of the depth pass, by the world they drew.
#include "render/display/inset_view.h"

#include "render/display/frame_ledger.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

ViewRows rowsOf(float mark)
{
    ViewRows rows{};
    rows[0][0] = mark;
    return rows;
}

std::vector<uint64_t> worldsOf(const InsetView& view)
{
    std::vector<uint64_t> worlds;
    for (const InsetView::Kept& kept : view.kept())
        worlds.push_back(kept.world);
    return worlds;
}

TEST(InsetViewTest, KeepsAViewPerWorldAndOnePerId)
{
    FrameLedger ledger;
    InsetView view(&ledger);

    ledger.currentWorld = 5;
    view.set(rowsOf(1), "first", 3);
    EXPECT_EQ(view.rows()[6][2], 1.0f);
    EXPECT_EQ(view.label(), "first");

    // The same world again takes the new rows and id in place.
    view.set(rowsOf(2), nullptr, 0);
    ASSERT_EQ(view.kept().size(), 1u);
    EXPECT_EQ(view.kept()[0].rows[0][0], 2.0f);
    EXPECT_EQ(view.kept()[0].rows[6][2], 1.0f);
    EXPECT_EQ(view.kept()[0].id, 0u);
    EXPECT_EQ(view.label(), "");

    ledger.currentWorld = 6;
    view.set(rowsOf(3), "b", 3);
    ledger.currentWorld = 7;
    view.set(rowsOf(4), "c", 3); // id 3 leaves world 6's view
    EXPECT_EQ(worldsOf(view), (std::vector<uint64_t>{5, 7}));

    // No current world: the rows are the current view but nothing is kept.
    ledger.currentWorld = 0;
    view.set(rowsOf(5), "d", 2);
    EXPECT_EQ(view.rows()[0][0], 5.0f);
    EXPECT_EQ(worldsOf(view), (std::vector<uint64_t>{5, 7}));

    EXPECT_EQ(view.viewsSet(), 5u);
    EXPECT_EQ(view.viewsWithId(), 4u);
    EXPECT_EQ(view.lastId(), 2u);
}

TEST(InsetViewTest, ANinthWorldDropsTheOldest)
{
    FrameLedger ledger;
    InsetView view(&ledger);
    for (uint64_t world = 1; world <= 9; ++world) {
        ledger.currentWorld = world;
        view.set(rowsOf(0), "", 0);
    }
    EXPECT_EQ(worldsOf(view), (std::vector<uint64_t>{2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(InsetViewTest, WithoutALedgerNothingIsKept)
{
    InsetView view;
    view.set(rowsOf(1), "x", 4);
    EXPECT_TRUE(view.kept().empty());
    EXPECT_EQ(view.lastId(), 4u);
}

} // namespace
} // namespace qv
