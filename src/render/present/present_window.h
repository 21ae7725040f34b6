#pragma once

// The child window a backend's swap chain presents to, over the host window's client area.
// Only the thread that made it sizes it.

#include <cstdint>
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
    // client area on the calling thread. False with the reason in `error` when given.
    [[nodiscard]] bool create(plat::Window& parent, std::string* error);
    // Hides and lets go of the window, when there is one.
    void destroy();

    plat::Window* window() const { return window_; }
    plat::Window* parent() const { return parent_; }
    explicit operator bool() const { return window_ != nullptr; }
    // The window itself, for a swap chain to present to; only while there is one.
    plat::Window& operator*() const { return *window_; }

    bool ownedByCallingThread() const;
    // Shown without being activated.
    void show();
    void hide();
    bool visible() const;
    void clientSize(int32_t& width, int32_t& height) const;
    // Sizes the window without moving, activating or raising it.
    void setClientSize(int32_t width, int32_t height);
    // The size the swap chain follows: the parent's client size, which the window is given
    // on the thread that made it; on another thread the window's own, which is not sized from
    // there. False, and the chain left as it is, when there is no window or that size is empty.
    [[nodiscard]] bool followParent(int32_t& width, int32_t& height);

private:
    plat::Window* window_ = nullptr;
    plat::Window* parent_ = nullptr;
    uint32_t owner_ = 0;
};

} // namespace qv
