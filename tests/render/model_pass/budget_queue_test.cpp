#include "render/model_pass/budget_queue.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

struct Model {
    int id = 0;
    double takesMs = 0;
};

std::shared_ptr<Model> model(int id, double ms)
{
    return std::make_shared<Model>(Model{id, ms});
}

TEST(BudgetedQueueTest, ABudgetOfZeroTakesNothing)
{
    BudgetedQueue<Model> queue;
    queue.push(model(1, 0));
    int made = 0;
    queue.drain(0.0, [&](const std::shared_ptr<Model>&) { return ++made > 0; });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(queue.handled(), 0u);
    EXPECT_EQ(queue.timeMs(), 0.0);
    EXPECT_EQ(queue.size(), 1u);
}

TEST(BudgetedQueueTest, ItemsAreMadeOldestFirstUntilTheBudgetIsSpentAndOneAlways)
{
    BudgetedQueue<Model> queue;
    for (int i = 1; i <= 3; ++i)
        queue.push(model(i, 2));
    // A clock that moves by each item's work.
    double now = 100;
    const auto clock = [&] { return now; };
    std::vector<int> made;
    const auto work = [&](const std::shared_ptr<Model>& m) {
        now += m->takesMs;
        made.push_back(m->id);
        return true;
    };
    // Three items of 2 ms against 3: the second starts at 2, below 3, and the third waits.
    queue.drain(3.0, work, clock);
    EXPECT_EQ(made, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.handled(), 2u);
    EXPECT_EQ(queue.timeMs(), 4.0);
    queue.drain(3.0, work, clock);
    EXPECT_EQ(made, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.size(), 0u);

    // One long item is still made whole within a short budget.
    queue.push(model(4, 10));
    queue.drain(3.0, work, clock);
    EXPECT_EQ(made.back(), 4);
    EXPECT_EQ(queue.timeMs(), 16.0);
}

TEST(BudgetedQueueTest, AnItemNothingElseHoldsIsFreedAfterItsWork)
{
    BudgetedQueue<Model> queue;
    std::weak_ptr<Model> watched;
    {
        auto m = model(1, 0);
        watched = m;
        queue.push(std::move(m));
    }
    bool aliveDuringWork = false;
    queue.drain(3.0, [&](const std::shared_ptr<Model>&) { return aliveDuringWork = !watched.expired(); });
    EXPECT_TRUE(aliveDuringWork);
    EXPECT_TRUE(watched.expired());
}

TEST(BudgetedQueueTest, AnItemFoundDoneAlreadyIsTakenAndNotCounted)
{
    BudgetedQueue<Model> queue;
    for (int i = 1; i <= 3; ++i)
        queue.push(model(i, 0));
    // The second was made elsewhere while it waited.
    queue.drain(1.0, [](const std::shared_ptr<Model>& m) { return m->id != 2; });
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(queue.handled(), 2u);
}

} // namespace
} // namespace qv::test
