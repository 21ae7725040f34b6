#pragma once
// Windows inside the host window: the desktop's classes of window and the child window a
// swap chain presents to, covering the parent's client area. The desktop's children are
// in-process windows over the parent, kept here until they are destroyed.

#include "platform/scoped_install.h"

#include <cstdint>
#include <string>

namespace qv::plat {

class Window;

class ChildWindows {
public:
    virtual ~ChildWindows() = default;

    // Registers a class of window by name; a class already registered counts. False with
    // the desktop's error code.
    [[nodiscard]] virtual bool registerClass(const std::string& name, uint32_t& error) = 0;
    // A child window of the class at 0, 0 with the size of the parent's client area, which
    // lets the mouse through to the parent; null with the desktop's error code.
    virtual Window* createChild(const std::string& className, Window& parent, uint32_t& error) = 0;
    // Hides a child made here, without destroying it.
    virtual void hideChild(Window& child) = 0;
    // Hides and destroys a child made here, when it is still a window.
    virtual void destroyChild(Window& child) = 0;
};

// The implementation in force.
ChildWindows& currentChildWindows();
// Installs an implementation (nullptr: the desktop's) and returns the one it replaced.
ChildWindows* installChildWindows(ChildWindows* windows);

using ScopedChildWindows = ScopedInstall<ChildWindows, installChildWindows>;

} // namespace qv::plat
