#pragma once

// The child window a backend's swap chain presents to, over the host window's client area.

#include <string>

namespace qv {

namespace plat {
class Window;
}

class PresentWindow {
public:
    PresentWindow() = default;
    PresentWindow(const PresentWindow&) = delete;
    PresentWindow& operator=(const PresentWindow&) = delete;
    ~PresentWindow();

    // Lets go of a window made before, then makes the child window over the parent's
    // client area. False with the reason in `error` when given.
    [[nodiscard]] bool create(plat::Window& parent, std::string* error);

    plat::Window* window() const { return window_; }
    plat::Window* parent() const { return parent_; }

private:
    void destroy();

    plat::Window* window_ = nullptr;
    plat::Window* parent_ = nullptr;
};

} // namespace qv
