#pragma once
#include "platform/window.h"

struct SDL_Window;
struct SDL_Surface;

namespace qv::plat {

// The host window as an SDL2 window: a real one on a display, or one in memory under
// SDL's off-screen driver. Linux desktops tell SDL nothing of session locks, display
// power or per-monitor scaling, so those messages never come and the density is 96.
class SdlWindow : public Window {
public:
    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    [[nodiscard]] bool open(const std::string& title, int32_t width, int32_t height, std::string& reason) override;
    bool nextMessage(WindowMessage& message) override;
    bool stopWaiting(int32_t& signal) override;
    void waitForInput(int32_t milliseconds) override;
    bool waitForCompositor() override;
    void setTitle(const std::string& text) override;
    void show() override;
    bool visible() const override;
    bool minimised() const override;
    WindowStyle style() const override;
    void setStyle(WindowStyle style) override;
    Rect rect() const override;
    void setRect(const Rect& rect, bool raise) override;
    void clientSize(int32_t& width, int32_t& height) const override;
    void setMaximumSize(int32_t width, int32_t height) override;
    uint32_t dpi() const override;
    Rect frameForClient(int32_t width, int32_t height, WindowStyle style, uint32_t dpi) const override;
    bool inFront() const override;
    MonitorId monitor() const override;
    bool describeMonitor(MonitorId monitor, MonitorInfo& info) const override;
    std::vector<ScreenMode> monitorModes(const std::string& device) const override;
    bool currentMode(const std::string& device, ScreenMode& mode) const override;
    ModeChange changeMode(const std::string& device, const ScreenMode* mode) override;
    void confineCursor(bool confine) override;
    void showCursor(bool show) override;
    bool keyDown(int32_t code) const override;
    bool watchRawMouse(bool watch) override;
    bool pointerInside() const override;
    bool watchSessionAndPower() override;
    void present(const Surface& picture) override;
    // Lends SDL's window surface when its pixels are 32-bit with red, green and blue where
    // 0xAARRGGBB has them.
    bool lendPicture(LentPicture& lent) override;
    void showLentPicture() override;
    // Nothing shows under a driver without a screen (SDL's off-screen and dummy ones).
    void showFatalBox(const std::string& caption, const std::string& text) override;

    // The SDL window itself, for what draws into it; null until opened.
    SDL_Window* handle() const { return window_; }

private:
    int displayByName(const std::string& device) const;

    SDL_Window* window_ = nullptr;
    SDL_Surface* lent_ = nullptr;  // the window surface while its pixels are lent
    SDL_Surface* shown_ = nullptr; // the window surface whose lent pixels were shown last
    bool videoStarted_ = false;
    bool stopTold_ = false;                   // the signal that asked the program to end has been told
    WindowStyle style_ = WindowStyle::Framed; // not every SDL driver keeps the border flag
};

} // namespace qv::plat
