#include "platform/child_window.h"

namespace qv::plat {

ChildWindow::ChildWindow(Window& parent) : parent_(parent)
{
    parent_.clientSize(width_, height_);
}

void ChildWindow::setClientSize(int32_t width, int32_t height)
{
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
}

bool ChildWindow::open(const std::string&, int32_t width, int32_t height, std::string&)
{
    setClientSize(width, height);
    return true;
}

bool ChildWindow::nextMessage(WindowMessage&)
{
    return false;
}

void ChildWindow::waitForInput(int32_t milliseconds)
{
    parent_.waitForInput(milliseconds);
}

bool ChildWindow::waitForCompositor()
{
    return parent_.waitForCompositor();
}

void ChildWindow::setTitle(const std::string&) {}

void ChildWindow::setStyle(WindowStyle) {}

Rect ChildWindow::rect() const
{
    const Rect outer = parent_.rect();
    const Rect frame = parent_.frameForClient(0, 0, parent_.style(), parent_.dpi());
    const int32_t left = outer.left - frame.left;
    const int32_t top = outer.top - frame.top;
    return Rect{left, top, left + width_, top + height_};
}

void ChildWindow::setRect(const Rect& rect, bool)
{
    setClientSize(rect.width(), rect.height());
}

void ChildWindow::clientSize(int32_t& width, int32_t& height) const
{
    width = width_;
    height = height_;
}

void ChildWindow::setMaximumSize(int32_t, int32_t) {}

Rect ChildWindow::frameForClient(int32_t width, int32_t height, WindowStyle, uint32_t) const
{
    return Rect{0, 0, width, height};
}

bool ChildWindow::describeMonitor(MonitorId monitor, MonitorInfo& info) const
{
    return parent_.describeMonitor(monitor, info);
}

std::vector<ScreenMode> ChildWindow::monitorModes(const std::string& device) const
{
    return parent_.monitorModes(device);
}

bool ChildWindow::currentMode(const std::string& device, ScreenMode& mode) const
{
    return parent_.currentMode(device, mode);
}

// The desktop's modes are the host window's to change.
ModeChange ChildWindow::changeMode(const std::string&, const ScreenMode*)
{
    return ModeChange::Failed;
}

void ChildWindow::confineCursor(bool) {}

void ChildWindow::showCursor(bool) {}

bool ChildWindow::watchRawMouse(bool)
{
    return false;
}

bool ChildWindow::watchSessionAndPower()
{
    return false;
}

void ChildWindow::present(const Surface& picture)
{
    if (shown_)
        parent_.present(picture);
}

bool ChildWindow::lendPicture(LentPicture& lent)
{
    return shown_ && parent_.lendPicture(lent);
}

void ChildWindow::showLentPicture()
{
    parent_.showLentPicture();
}

void ChildWindow::showFatalBox(const std::string& caption, const std::string& text)
{
    parent_.showFatalBox(caption, text);
}

} // namespace qv::plat
