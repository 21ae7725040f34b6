#include "platform/child_windows.h"

#include "platform/child_window.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace qv::plat {

namespace {

// The host window is one SDL window: its children are in-process windows over it, which
// the renderer may make and destroy from whichever thread holds it.
class DesktopChildWindows : public ChildWindows {
public:
    bool registerClass(const std::string&, uint32_t& error) override
    {
        error = 0;
        return true;
    }
    Window* createChild(const std::string&, Window& parent, uint32_t& error) override
    {
        error = 0;
        std::lock_guard<std::mutex> hold(lock_);
        children_.push_back(std::make_unique<ChildWindow>(parent));
        return children_.back().get();
    }
    void hideChild(Window& child) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (ChildWindow* found = find(child))
            found->hide();
    }
    void destroyChild(Window& child) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        ChildWindow* found = find(child);
        if (!found)
            return;
        found->hide();
        std::erase_if(children_, [&](const std::unique_ptr<ChildWindow>& c) { return c.get() == found; });
    }

private:
    ChildWindow* find(const Window& child) const
    {
        const auto it = std::find_if(children_.begin(), children_.end(),
                                     [&](const std::unique_ptr<ChildWindow>& c) { return c.get() == &child; });
        return it == children_.end() ? nullptr : it->get();
    }

    std::mutex lock_;
    std::vector<std::unique_ptr<ChildWindow>> children_;
};

std::atomic<ChildWindows*> installed{nullptr};

} // namespace

ChildWindows& currentChildWindows()
{
    if (ChildWindows* windows = installed.load(std::memory_order_acquire))
        return *windows;
    static DesktopChildWindows desktop;
    return desktop;
}

ChildWindows* installChildWindows(ChildWindows* windows)
{
    return installed.exchange(windows, std::memory_order_acq_rel);
}

} // namespace qv::plat
