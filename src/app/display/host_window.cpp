#include "app/display/host_window.h"

#include "app/display/window_placement.h"

namespace qv {

using plat::WindowMessage;

bool HostWindow::create(plat::Window& platformWindow, int32_t width, int32_t height, const std::string& title,
                        std::string& reason)
{
    clientWidth = width;
    clientHeight = height;
    const plat::Rect outer = platformWindow.frameForClient(width, height, plat::WindowStyle::Framed, 96);
    if (!platformWindow.open(title, outer.width(), outer.height(), reason))
        return false;
    window = &platformWindow;
    placeClient(width, height, true);
    return true;
}

void HostWindow::pumpMessages()
{
    if (!window)
        return;
    WindowMessage message;
    while (window->nextMessage(message)) {
        if (message.kind == WindowMessage::Kind::Quit) {
            open = false;
            if (message.signal != 0)
                stopSignal = message.signal;
            continue;
        }
        windowProc(message);
    }
    const bool inFront = window->inFront();
    if (!inFront && cursorHeld)
        releaseCursor();
    if (frontChanged) {
        const plat::MonitorId monitor = window->monitor();
        if (!frontKnown || inFront != lastFront || monitor != lastMonitor) {
            frontKnown = true;
            lastFront = inFront;
            lastMonitor = monitor;
            frontChanged(inFront);
        }
    }
    if (cursorHeld && !cursorKept)
        releaseCursor();
    cursorKept = false;
}

bool HostWindow::takeStopWaiting()
{
    int32_t signal = 0;
    if (!window || !window->stopWaiting(signal))
        return false;
    open = false;
    if (signal != 0)
        stopSignal = signal;
    return true;
}

void HostWindow::windowProc(const WindowMessage& message)
{
    using Kind = WindowMessage::Kind;
    if (messageHook && messageHook(message) && message.kind != Kind::Close && message.kind != Kind::Size)
        return;

    switch (message.kind) {
    case Kind::Close: open = false; break;
    case Kind::RawMouse:
        if (!rawMouse)
            break;
        if (message.relative) {
            mouseDx += message.dx;
            mouseDy += message.dy;
        }
        wheel += message.wheel;
        break;
    case Kind::KeyDown: hostKey(message); break;
    case Kind::DisplayPower: displayOff = !message.displayOn; break;
    case Kind::SizeMoveEnded: sizeMoveEnded = true; break;
    case Kind::SessionLock: sessionLocked = true; break;
    case Kind::SessionUnlock: sessionLocked = false; break;
    case Kind::DpiChanged: {
        if (coversMonitor) {
            fitToMonitor();
            break;
        }
        // The client keeps its pixel size at the new density.
        int32_t width = 0, height = 0;
        window->clientSize(width, height);
        const plat::Rect r = windowRectForDpi(width, height, message.dpi);
        window->setRect({message.suggested.left, message.suggested.top, message.suggested.left + r.width(),
                         message.suggested.top + r.height()},
                        false);
        break;
    }
    default: break;
    }
}

void HostWindow::hostKey(const WindowMessage& message)
{
    using plat::Key;
    const std::function<void()>* slot = nullptr;
    switch (message.key) {
    case Key::F2: slot = &onF2; break;
    case Key::F6: slot = &onF6; break;
    case Key::F7: slot = &onF7; break;
    case Key::F9: slot = &onF9; break;
    case Key::F11: slot = &onF11; break;
    case Key::M: slot = &onM; break;
    case Key::F3: slot = &onF3; break;
    case Key::F4: slot = &onF4; break;
    case Key::F5: slot = &onF5; break;
    case Key::F1: slot = &onF1; break;
    case Key::F8: slot = &onF8; break;
    // Pause, mode and HUD act once a press, not on the keyboard's auto-repeat.
    case Key::P: slot = message.repeat ? nullptr : &onP; break;
    case Key::Tilde: slot = message.repeat ? nullptr : &onTilde; break;
    case Key::Plus: slot = message.repeat ? nullptr : &onEquals; break;
    default: break;
    }
    if (slot && *slot)
        (*slot)();
}

void HostWindow::setClientSize(int32_t width, int32_t height)
{
    placeClient(width, height, false);
}

void HostWindow::placeClient(int32_t width, int32_t height, bool centre)
{
    if (coversMonitor || !window)
        return;
    PlacementAsk ask;
    ask.clientWidth = width;
    ask.clientHeight = height;
    ask.frame = windowRectForDpi(0, 0, window->dpi());
    ask.now = window->rect();
    ask.centre = centre;
    ask.sizeAsked = bigWindow;
    plat::MonitorInfo monitor;
    plat::Rect room;
    if (window->describeMonitor(window->monitor(), monitor))
        room = monitor.workArea.width() > 0 && monitor.workArea.height() > 0 ? monitor.workArea : monitor.rect;
    WindowPlacement placed;
    if (room.width() > 0 && room.height() > 0) {
        placed = placeWindow(ask, room);
    } else {
        // No monitor to fit: the size as asked, where the window is.
        const plat::Rect r = windowRectForDpi(width, height, window->dpi());
        placed = {width, height, {ask.now.left, ask.now.top, ask.now.left + r.width(), ask.now.top + r.height()}};
    }
    clientWidth = placed.clientWidth;
    clientHeight = placed.clientHeight;
    if (bigWindow && width > 0 && height > 0)
        window->setMaximumSize(placed.outer.width(), placed.outer.height());
    window->setRect(placed.outer, false);
}

plat::Rect HostWindow::windowRectForDpi(int32_t width, int32_t height, uint32_t dpi) const
{
    if (!window)
        return {0, 0, width, height};
    return window->frameForClient(width, height, window->style(), dpi == 0 ? 96 : dpi);
}

void HostWindow::fitToMonitor()
{
    if (!coversMonitor || !window)
        return;
    plat::Rect r;
    if (monitorRect(r))
        window->setRect(r, false);
}

bool HostWindow::monitorRect(plat::Rect& rect) const
{
    plat::MonitorInfo info;
    if (!window || !window->describeMonitor(window->monitor(), info))
        return false;
    rect = info.rect;
    return true;
}

void HostWindow::show()
{
    if (window)
        window->show();
}

void HostWindow::setTitle(const std::string& text)
{
    if (window)
        window->setTitle(text);
}

void HostWindow::captureMouse(bool hold)
{
    if (!window)
        return;
    if (!hold) {
        if (cursorHeld)
            releaseCursor();
        return;
    }
    window->confineCursor(true);
    if (!cursorHeld)
        window->showCursor(false);
    cursorHeld = true;
    cursorKept = true;
}

bool HostWindow::keyHeld(int32_t code) const
{
    return window && window->keyDown(code);
}

void HostWindow::releaseCursor()
{
    window->confineCursor(false);
    window->showCursor(true);
    cursorHeld = false;
}

std::string monitorDeviceName(const plat::Window* window)
{
    plat::MonitorInfo info;
    if (!window || !window->describeMonitor(window->monitor(), info))
        return {};
    return info.device;
}

} // namespace qv
