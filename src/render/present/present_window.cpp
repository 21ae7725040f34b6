#include "render/present/present_window.h"

#include "platform/child_windows.h"
#include "platform/thread_id.h"
#include "platform/window.h"

#include <cstdio>

namespace qv {

namespace {

constexpr const char* kClassName = "QVPresentSurface";

void fail(std::string* error, const char* what, uint32_t code)
{
    if (!error)
        return;
    char text[160];
    std::snprintf(text, sizeof text, "%s (error %lu)", what, static_cast<unsigned long>(code));
    *error = text;
}

} // namespace

PresentWindow::~PresentWindow()
{
    destroy();
}

void PresentWindow::destroy()
{
    if (window_)
        plat::currentChildWindows().destroyChild(*window_);
    window_ = nullptr;
    parent_ = nullptr;
    owner_ = 0;
}

bool PresentWindow::create(plat::Window& parent, std::string* error)
{
    destroy();
    plat::ChildWindows& desktop = plat::currentChildWindows();
    uint32_t code = 0;
    if (!desktop.registerClass(kClassName, code)) {
        fail(error, "cannot register the presenting window's class", code);
        return false;
    }
    plat::Window* child = desktop.createChild(kClassName, parent, code);
    if (!child) {
        fail(error, "cannot create the window the swap chain presents to", code);
        return false;
    }
    window_ = child;
    parent_ = &parent;
    owner_ = plat::currentThreadId();
    return true;
}

bool PresentWindow::ownedByCallingThread() const
{
    return window_ && owner_ == plat::currentThreadId();
}

void PresentWindow::show()
{
    if (window_)
        window_->show();
}

void PresentWindow::hide()
{
    if (window_)
        plat::currentChildWindows().hideChild(*window_);
}

bool PresentWindow::visible() const
{
    return window_ && window_->visible();
}

void PresentWindow::clientSize(int32_t& width, int32_t& height) const
{
    width = 0;
    height = 0;
    if (window_)
        window_->clientSize(width, height);
}

bool PresentWindow::followParent(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (!window_)
        return false;
    if (!ownedByCallingThread()) {
        clientSize(width, height);
        return width > 0 && height > 0;
    }
    parent_->clientSize(width, height);
    if (width <= 0 || height <= 0)
        return false;
    int32_t ownWidth = 0, ownHeight = 0;
    clientSize(ownWidth, ownHeight);
    if (ownWidth != width || ownHeight != height)
        setClientSize(width, height);
    return true;
}

void PresentWindow::setClientSize(int32_t width, int32_t height)
{
    if (!window_)
        return;
    const plat::Rect at = window_->rect();
    const plat::Rect frame = window_->frameForClient(width, height, window_->style(), window_->dpi());
    window_->setRect(plat::Rect{at.left, at.top, at.left + frame.width(), at.top + frame.height()}, false);
}

} // namespace qv
