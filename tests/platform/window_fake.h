#pragma once
#include "platform/surface.h"
#include "platform/window.h"

#include <array>
#include <deque>
#include <optional>

namespace qv::plat {

// A monitor of the fake desktop.
struct FakeMonitor {
    MonitorInfo info;
    std::vector<ScreenMode> modes; // what it lists, duplicates and all
    ScreenMode desktop;            // the mode it returns to when put back
    ScreenMode current;
    ModeChange answer = ModeChange::Done; // what a request for a mode gets
};

// A window for tests: it hands out the messages queued into it in order, and keeps its
// style, rectangle, density, focus and the monitors' modes as a real desktop would, with
// fixed frame metrics (at 96 dpi a framed window has 8-pixel sides and bottom and a
// 31-pixel top; a bare one has none; both scale with the density). Its waits sleep on the
// installed clock for their whole length (a compositor frame is 16 ms), so a test's fake
// clock moves on by them.
class FakeWindow : public Window {
public:
    FakeWindow();

    // A request to change a monitor's mode, as it came.
    struct ModeCall {
        std::string device;
        std::optional<ScreenMode> mode; // none: put the desktop mode back
    };

    [[nodiscard]] bool open(const std::string& title, int32_t width, int32_t height, std::string& reason) override;
    bool nextMessage(WindowMessage& message) override;
    void waitForInput(int32_t milliseconds) override;
    bool waitForCompositor() override;
    void setTitle(const std::string& text) override;
    void show() override;
    bool visible() const override;
    bool minimised() const override { return iconic; }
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
    bool pointerInside() const override { return pointerOver; }
    bool watchSessionAndPower() override;
    void present(const Surface& picture) override;
    // With `lends` set, the window lends shownPicture's pixels at the client size.
    bool lendPicture(LentPicture& lent) override;
    void showLentPicture() override;
    void showFatalBox(const std::string& caption, const std::string& text) override;

    // Moves the window as the user would, keeping the client area in step.
    void moveTo(const Rect& rect);

    // The scripted side.
    std::deque<WindowMessage> messages;
    std::vector<FakeMonitor> monitors; // MonitorId n is monitors[n - 1]
    bool failOpen = false;
    bool opened = false;
    bool shown = false;
    bool iconic = false;
    bool front = true;
    bool cursorConfined = false;
    bool cursorShown = true;
    std::array<bool, 256> keys{}; // by the host's key codes
    bool rawMouseWatched = false;
    bool failRawMouse = false; // the next watch requests are refused
    bool pointerOver = true;
    bool watching = false;
    bool hasCompositor = true;
    uint32_t density = 96;
    WindowStyle frame = WindowStyle::Framed;
    Rect outer;          // set through setRect so the client area follows
    bool raised = false; // the last move raised the window
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    std::string title;
    std::vector<ModeCall> modeCalls;
    int32_t clientWidth = 0; // as of the last move, size or style change
    int32_t clientHeight = 0;
    Surface shownPicture;  // the last picture presented
    uint32_t presents = 0; // pictures presented or lent pixels shown
    bool lends = false;
    bool lentKept = false; // shownPicture holds what was last shown from lent pixels
    uint32_t lentShows = 0;
    struct FatalBox {
        std::string caption;
        std::string text;
    };
    std::vector<FatalBox> fatalBoxes; // the boxes shown, closed at once
};

} // namespace qv::plat
