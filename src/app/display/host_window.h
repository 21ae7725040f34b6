#pragma once
#include "platform/window.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qv {

// The host's one window: its messages, the host keys' actions, the client size at the
// monitor's density, and the flags through which the rest of the host learns that the
// window was closed, locked away or moved. Main thread only.
class HostWindow {
public:
    bool open = true;       // falls on a close or a quit and never rises again
    int32_t stopSignal = 0; // the signal whose quit closed it; 0 for a close or another quit
    bool bigWindow = false; // the command line gave a size: the window may outgrow the screen

    // The host keys' actions, filled at start-up; an empty one is skipped.
    std::function<void()> onF2, onF6, onF9, onF7, onF11, onM, onTilde, onEquals;
    // The run's holding and stepping: P, then F3, F4 and F5 forward and F1 and F8 back.
    std::function<void()> onP, onF3, onF4, onF5, onF1, onF8;
    // Sees every message first; when it takes one, only close and size still reach the
    // window's own handling.
    std::function<bool(const plat::WindowMessage&)> messageHook;
    // Told by the pump when the front state or the monitor changes.
    std::function<void(bool inFront)> frontChanged;

    plat::Window* window = nullptr; // null until created

    bool coversMonitor = false;                  // borderless full screen
    std::optional<plat::WindowStyle> savedStyle; // the style before full screen
    plat::Rect savedRect;                        // the rectangle before full screen
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;

    bool frontKnown = false;
    bool lastFront = false;
    plat::MonitorId lastMonitor = 0;

    bool rawMouse = false;   // the host input plays the mouse's raw motion
    bool cursorHeld = false; // confined and hidden for mouse play
    bool cursorKept = false; // the host input held the cursor this frame; every pump clears it
    int32_t mouseDx = 0;
    int32_t mouseDy = 0;
    int32_t wheel = 0;

    bool sessionLocked = false;
    bool displayOff = false;
    bool sizeMoveEnded = false; // read and cleared by the frame pacing
    bool notificationsWatched = false;

    // Makes the window on the given platform window with a client of that size at 96
    // dpi, then sizes it for its monitor's density.
    [[nodiscard]] bool create(plat::Window& platformWindow, int32_t width, int32_t height, const std::string& title,
                              std::string& reason);
    // Handles every waiting message, then reports a change of front state or monitor and
    // lets go of a cursor nobody keeps.
    void pumpMessages();
    // While the main thread waits for other work: a quit or a close waiting for the window,
    // taken as the pump takes it (open falls, the signal is kept); the other messages stay
    // queued for the pump.
    bool takeStopWaiting();
    // The window's handling of one message.
    void windowProc(const plat::WindowMessage& message);
    // Sizes the client, made smaller to fit the monitor's work area unless bigWindow, and
    // keeps the window on that work area.
    void setClientSize(int32_t width, int32_t height);
    plat::Rect windowRectForDpi(int32_t width, int32_t height, uint32_t dpi) const;
    // In borderless full screen: covers the window's monitor.
    void fitToMonitor();
    bool monitorRect(plat::Rect& rect) const;
    void show();
    void setTitle(const std::string& text);
    // For mouse play: while held, the cursor is kept inside the client area (again every
    // frame) and hidden; let go, it is freed and shown.
    void captureMouse(bool hold);
    // Whether the key of that host key code is held down now; false without a window.
    bool keyHeld(int32_t code) const;

private:
    // setClientSize's work; a new window is centred on its monitor's work area.
    void placeClient(int32_t width, int32_t height, bool centre);
    void releaseCursor();
    void hostKey(const plat::WindowMessage& message);
};

// The device name of the window's monitor; empty when it cannot be described.
std::string monitorDeviceName(const plat::Window* window);

} // namespace qv
