#include "render/present_window.h"

#include "platform/child_windows.h"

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
    return true;
}

} // namespace qv
