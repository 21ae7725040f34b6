#include "render/frame/draw_list_rotation.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct Batch {
    uint32_t order = 0;
    int name = 0;
};

std::vector<Batch> batches(const std::vector<uint32_t>& orders)
{
    std::vector<Batch> out;
    for (size_t i = 0; i < orders.size(); ++i)
        out.push_back({orders[i], int(i)});
    return out;
}

TEST(DrawListRotationTest, TheLastRunComesFirstAndKeptIndicesFollowTheirRecords)
{
    std::vector<Batch> list = batches({9, 4, 1, 5, 2});
    uint32_t kept[5] = {0, 1, 2, 4, kNoBatch};
    rotateDrawList(list, 2, {kept[0], kept[1], kept[2], kept[3], kept[4]});
    std::vector<int> names;
    std::vector<uint32_t> orders;
    for (const Batch& b : list) {
        names.push_back(b.name);
        orders.push_back(b.order);
    }
    EXPECT_EQ(names, (std::vector<int>{2, 3, 4, 0, 1}));
    EXPECT_EQ(orders, (std::vector<uint32_t>{1, 5, 2, 9, 6}));
    EXPECT_EQ(std::vector<uint32_t>(kept, kept + 5), (std::vector<uint32_t>{3, 4, 0, 2, kNoBatch}));
}

TEST(DrawListRotationTest, NothingMovesForNoRunOrARunAsLongAsTheList)
{
    for (uint64_t a : {0ull, 3ull, 7ull}) {
        std::vector<Batch> list = batches({3, 2, 1});
        uint32_t index = 1;
        rotateDrawList(list, a, {index});
        EXPECT_EQ(list[0].name, 0) << a;
        EXPECT_EQ(list[2].order, 1u) << a;
        EXPECT_EQ(index, 1u) << a;
    }
    std::vector<Batch> none;
    rotateDrawList(none, 1, {});
    EXPECT_TRUE(none.empty());
}

TEST(DrawListRotationTest, MovedRecordsDrawAfterAFrontOfOrderZero)
{
    std::vector<Batch> list = batches({0, 0, 0, 0});
    rotateDrawList(list, 1, {});
    EXPECT_EQ(list[3].name, 0);
    EXPECT_GE(list[3].order, 1u);
}

} // namespace
} // namespace qv
