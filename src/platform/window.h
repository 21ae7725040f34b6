#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv::plat {

class Surface;

// A rectangle in screen pixels; right and bottom lie just outside it.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// The keys the host gives a meaning to; every other key arrives as Other.
enum class Key : uint32_t {
    None = 0,
    Other,
    Escape,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F11,
    M,
    P,
    Tilde, // the key left of 1
    Plus,  // the =/+ key
};

// The window's frame: a captioned, sizeable window, or a bare one that can cover a monitor.
enum class WindowStyle : uint8_t { Framed, Borderless };

// One screen mode of a monitor at 32 bits a pixel.
struct ScreenMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t hz = 0;
    bool operator==(const ScreenMode&) const = default;
};

// What a request to change a monitor's mode came to; the numbers are the ones the
// refusal texts quote.
enum class ModeChange : int32_t {
    Done = 0,
    NeedsRestart = 1,
    Failed = -1,
    BadMode = -2,
    NotUpdated = -3,
    BadFlags = -4,
    BadParam = -5,
    BadDualView = -6,
};

// Monitors are told apart by a small number; 0 is no monitor.
using MonitorId = uint32_t;

struct MonitorInfo {
    Rect rect;          // the monitor's full rectangle on the desktop
    std::string device; // the name the monitor's modes are asked by
    Rect workArea;      // the part of it the desktop's panels leave to windows; empty when not known
};

// The pixels a window lends: rows from the top, `pitch` pixels apart. `kept` tells that
// they still hold the picture shown last from the same pixels.
struct LentPicture {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    bool kept = false;
};

// One event of the window, in the order it happened.
struct WindowMessage {
    enum class Kind : uint8_t {
        Quit,          // the program is asked to end (outside the window)
        Close,         // the close box or the system's close key
        Paint,         // the window's content was lost and must be shown again
        KeyDown,       // key, repeat
        MouseButton,   // a mouse button went down over the window
        RawMouse,      // dx, dy, relative; wheel
        Size,          // the client area changed size
        SizeMoveEnded, // the user finished dragging or sizing the window
        DpiChanged,    // dpi, suggested: the window reached a monitor of another density
        DisplayPower,  // displayOn
        SessionLock,
        SessionUnlock,
    };
    Kind kind = Kind::Paint;
    Key key = Key::None;
    bool repeat = false; // a key-down made by the keyboard's auto-repeat
    int32_t dx = 0;
    int32_t dy = 0;
    bool relative = true; // a raw move is relative (not a tablet's absolute position)
    int32_t wheel = 0;    // signed, 120 a notch
    uint32_t dpi = 0;
    Rect suggested; // the window rectangle the system proposes for the new density
    bool displayOn = true;
    int32_t signal = 0; // Quit: the signal that asked for it, 0 when none did
};

// The host's one top-level window and the desktop it sits on.
class Window {
public:
    virtual ~Window() = default;

    // Makes the window, framed, at the system's default position with that outer size;
    // not shown yet.
    [[nodiscard]] virtual bool open(const std::string& title, int32_t width, int32_t height, std::string& reason) = 0;
    // Takes the next waiting message; false when none waits.
    virtual bool nextMessage(WindowMessage& message) = 0;
    // Whether a quit or a close of this window waits among the messages (with the signal
    // that asked for it, 0 when none did), every message left for nextMessage: what the
    // program asks while it waits for other work. A window without a queue to look into says no.
    virtual bool stopWaiting(int32_t& signal)
    {
        signal = 0;
        return false;
    }
    // Sleeps until a message arrives or the time is up.
    virtual void waitForInput(int32_t milliseconds) = 0;
    // Waits for the compositor's next frame; false when there is no compositor to wait for.
    virtual bool waitForCompositor() = 0;

    virtual void setTitle(const std::string& text) = 0;
    virtual void show() = 0;
    virtual bool visible() const = 0;
    // Shown as an icon only: the window shows none of its client area.
    virtual bool minimised() const = 0;

    virtual WindowStyle style() const = 0;
    virtual void setStyle(WindowStyle style) = 0;
    // The outer rectangle on the desktop.
    virtual Rect rect() const = 0;
    // Moves and sizes the window; raised above others when asked, never activated.
    virtual void setRect(const Rect& rect, bool raise) = 0;
    virtual void clientSize(int32_t& width, int32_t& height) const = 0;
    // Lets the user size the window up to this outer size even beyond the screen.
    virtual void setMaximumSize(int32_t width, int32_t height) = 0;
    // Pixels per inch of the window's monitor, 96 at 100%; 0 when unknown.
    virtual uint32_t dpi() const = 0;
    // The outer rectangle around a client area at the origin, for a style and density.
    virtual Rect frameForClient(int32_t width, int32_t height, WindowStyle style, uint32_t dpi) const = 0;
    // Whether this window has the keyboard's focus on the desktop.
    virtual bool inFront() const = 0;

    virtual MonitorId monitor() const = 0;
    virtual bool describeMonitor(MonitorId monitor, MonitorInfo& info) const = 0;
    // Every mode the named monitor offers at 32 bits a pixel, in the system's order.
    virtual std::vector<ScreenMode> monitorModes(const std::string& device) const = 0;
    virtual bool currentMode(const std::string& device, ScreenMode& mode) const = 0;
    // Switches the monitor to a mode for as long as the program runs, or puts its
    // desktop mode back when `mode` is null.
    virtual ModeChange changeMode(const std::string& device, const ScreenMode* mode) = 0;

    // Keeps the pointer inside the client area, or lets it go; while it is kept the
    // mouse's motion comes as relative counts that an edge of the screen does not stop.
    virtual void confineCursor(bool confine) = 0;
    virtual void showCursor(bool show) = 0;
    // Whether a key is down now, by the host's key codes (the key map's numbering: letters
    // and digits as their capital characters, 1, 2, 4, 5, 6 the mouse buttons).
    virtual bool keyDown(int32_t code) const = 0;
    // Asks for the mouse's raw motion (RawMouse messages), or stops it; false when the
    // desktop refused.
    virtual bool watchRawMouse(bool watch) = 0;
    // Whether the pointer is over this window's client area.
    virtual bool pointerInside() const = 0;
    // Asks to be told of session locks and of the display's power; false when the
    // desktop offers neither.
    virtual bool watchSessionAndPower() = 0;

    // Shows a picture of the client area's size at the client area's origin.
    virtual void present(const Surface& picture) = 0;
    // Lends the pixels the window shows, to draw a picture in place of presenting one:
    // false when the window has none in the 0xAARRGGBB layout (then present a Surface).
    // Lent pixels stay valid until showLentPicture, which shows them.
    virtual bool lendPicture(LentPicture& lent)
    {
        (void)lent;
        return false;
    }
    virtual void showLentPicture() {}

    // The box that tells why the program stops; it stands on its own, so it shows when the
    // window could not be made. Returns once the user has closed it.
    virtual void showFatalBox(const std::string& caption, const std::string& text) = 0;
};

} // namespace qv::plat
