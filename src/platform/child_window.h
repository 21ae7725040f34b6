#pragma once
// A child window that covers part of a parent's client area, as a swap chain's presenting
// surface: it keeps its own size and visibility, shows what is
// presented to it through the parent while it is shown, and lets everything about the
// desktop (monitors, modes, keys, the pointer) come from the parent. Mouse and keyboard
// messages go to the parent, so it hands out none of its own.

#include "platform/window.h"

#include <cstdint>

namespace qv::plat {

class ChildWindow : public Window {
public:
    // Made hidden at 0, 0 over the parent's whole client area.
    explicit ChildWindow(Window& parent);

    Window& parent() const { return parent_; }
    void hide() { shown_ = false; }

    [[nodiscard]] bool open(const std::string& title, int32_t width, int32_t height, std::string& reason) override;
    bool nextMessage(WindowMessage& message) override;
    void waitForInput(int32_t milliseconds) override;
    bool waitForCompositor() override;
    void setTitle(const std::string& text) override;
    // Shown without being activated.
    void show() override { shown_ = true; }
    bool visible() const override { return shown_; }
    bool minimised() const override { return parent_.minimised(); }
    WindowStyle style() const override { return WindowStyle::Borderless; }
    void setStyle(WindowStyle style) override;
    Rect rect() const override;
    void setRect(const Rect& rect, bool raise) override;
    void clientSize(int32_t& width, int32_t& height) const override;
    void setMaximumSize(int32_t width, int32_t height) override;
    uint32_t dpi() const override { return parent_.dpi(); }
    Rect frameForClient(int32_t width, int32_t height, WindowStyle style, uint32_t dpi) const override;
    bool inFront() const override { return parent_.inFront(); }
    MonitorId monitor() const override { return parent_.monitor(); }
    bool describeMonitor(MonitorId monitor, MonitorInfo& info) const override;
    std::vector<ScreenMode> monitorModes(const std::string& device) const override;
    bool currentMode(const std::string& device, ScreenMode& mode) const override;
    ModeChange changeMode(const std::string& device, const ScreenMode* mode) override;
    void confineCursor(bool confine) override;
    void showCursor(bool show) override;
    bool keyDown(int32_t code) const override { return parent_.keyDown(code); }
    bool watchRawMouse(bool watch) override;
    bool pointerInside() const override { return parent_.pointerInside(); }
    bool watchSessionAndPower() override;
    // Shown through the parent only while this window is shown.
    void present(const Surface& picture) override;
    bool lendPicture(LentPicture& lent) override;
    void showLentPicture() override;
    void showFatalBox(const std::string& caption, const std::string& text) override;

private:
    void setClientSize(int32_t width, int32_t height);

    Window& parent_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool shown_ = false;
};

} // namespace qv::plat
