#pragma once
// Work the model pass spreads over frames: models waiting for their device copy and paints
// waiting for their pictures, each made from its own queue within a share of each frame.
// A drain takes items from the front while the time spent is below its budget, always at
// least one when the budget is above 0, and never breaks an item off; an item is let go
// after its work, so one nothing else holds is freed there. An item whose work finds it
// done already (a model a frame drew first made its copy) is taken and not counted.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

template <class Item>
class BudgetedQueue {
public:
    // True when it made the item, false when there was nothing left to make.
    using Work = std::function<bool(const std::shared_ptr<Item>&)>;
    using Clock = std::function<double()>; // milliseconds

    // Milliseconds on the steady clock.
    static double steadyMs()
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    void push(std::shared_ptr<Item> item) { items_.push_back(std::move(item)); }
    // Nothing for an empty queue or a budget not above 0.
    void drain(double budgetMs, const Work& work, const Clock& clock = steadyMs)
    {
        if (items_.empty() || !(budgetMs > 0.0))
            return;
        const double start = clock();
        double spent = 0.0;
        do {
            std::shared_ptr<Item> item = std::move(items_.front());
            items_.erase(items_.begin());
            const bool made = work(item);
            item.reset();
            handled_ += made ? 1 : 0;
            spent = clock() - start;
        } while (!items_.empty() && spent < budgetMs);
        timeMs_ += spent;
    }

    size_t size() const { return items_.size(); }
    bool holds(const Item* item) const
    {
        for (const std::shared_ptr<Item>& held : items_)
            if (held.get() == item)
                return true;
        return false;
    }
    uint64_t handled() const { return handled_; }
    double timeMs() const { return timeMs_; }

private:
    std::vector<std::shared_ptr<Item>> items_; // oldest first; expected to be short
    uint64_t handled_ = 0;
    double timeMs_ = 0.0;
};

} // namespace qv
