#include "platform/child_windows.h"

#include <atomic>

namespace qv::plat {

namespace {

// The host window is one SDL window: a child covering its client area is that area.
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
        return &parent;
    }
    void destroyChild(Window&) override {}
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
