#include "platform/window_sdl.h"

#include "platform/stop_signals.h"
#include "platform/surface.h"
#include "platform/window_icon.h"

#include <SDL.h>

#include <algorithm>

namespace qv::plat {

namespace {

Key keyOf(const SDL_Keysym& key)
{
    switch (key.scancode) {
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_F1: return Key::F1;
    case SDL_SCANCODE_F2: return Key::F2;
    case SDL_SCANCODE_F3: return Key::F3;
    case SDL_SCANCODE_F4: return Key::F4;
    case SDL_SCANCODE_F5: return Key::F5;
    case SDL_SCANCODE_F6: return Key::F6;
    case SDL_SCANCODE_F7: return Key::F7;
    case SDL_SCANCODE_F8: return Key::F8;
    case SDL_SCANCODE_F9: return Key::F9;
    case SDL_SCANCODE_F11: return Key::F11;
    case SDL_SCANCODE_M: return Key::M;
    case SDL_SCANCODE_P: return Key::P;
    case SDL_SCANCODE_GRAVE: return Key::Tilde;
    case SDL_SCANCODE_EQUALS: return Key::Plus;
    default: return Key::Other;
    }
}

int mouseButtonOfKey(int32_t code)
{
    switch (code) {
    case 1: return SDL_BUTTON_LEFT;
    case 2: return SDL_BUTTON_RIGHT;
    case 4: return SDL_BUTTON_MIDDLE;
    case 5: return SDL_BUTTON_X1;
    case 6: return SDL_BUTTON_X2;
    default: return 0;
    }
}

// The keyboard key behind one of the host's key codes.
SDL_Scancode scancodeOfKey(int32_t code)
{
    if (code >= 'A' && code <= 'Z')
        return SDL_Scancode(SDL_SCANCODE_A + (code - 'A'));
    if (code >= '1' && code <= '9')
        return SDL_Scancode(SDL_SCANCODE_1 + (code - '1'));
    if (code >= 96 && code <= 105)
        return code == 96 ? SDL_SCANCODE_KP_0 : SDL_Scancode(SDL_SCANCODE_KP_1 + (code - 97));
    if (code >= 112 && code <= 123)
        return SDL_Scancode(SDL_SCANCODE_F1 + (code - 112));
    struct Pair {
        int32_t code;
        SDL_Scancode scancode;
    };
    static constexpr Pair pairs[] = {
        {'0', SDL_SCANCODE_0},           {13, SDL_SCANCODE_RETURN},        {32, SDL_SCANCODE_SPACE},
        {9, SDL_SCANCODE_TAB},           {8, SDL_SCANCODE_BACKSPACE},      {27, SDL_SCANCODE_ESCAPE},
        {160, SDL_SCANCODE_LSHIFT},      {161, SDL_SCANCODE_RSHIFT},       {162, SDL_SCANCODE_LCTRL},
        {163, SDL_SCANCODE_RCTRL},       {164, SDL_SCANCODE_LALT},         {165, SDL_SCANCODE_RALT},
        {38, SDL_SCANCODE_UP},           {40, SDL_SCANCODE_DOWN},          {37, SDL_SCANCODE_LEFT},
        {39, SDL_SCANCODE_RIGHT},        {45, SDL_SCANCODE_INSERT},        {46, SDL_SCANCODE_DELETE},
        {36, SDL_SCANCODE_HOME},         {35, SDL_SCANCODE_END},           {33, SDL_SCANCODE_PAGEUP},
        {34, SDL_SCANCODE_PAGEDOWN},     {107, SDL_SCANCODE_KP_PLUS},      {109, SDL_SCANCODE_KP_MINUS},
        {106, SDL_SCANCODE_KP_MULTIPLY}, {111, SDL_SCANCODE_KP_DIVIDE},    {108, SDL_SCANCODE_KP_ENTER},
        {110, SDL_SCANCODE_KP_PERIOD},   {189, SDL_SCANCODE_MINUS},        {187, SDL_SCANCODE_EQUALS},
        {219, SDL_SCANCODE_LEFTBRACKET}, {221, SDL_SCANCODE_RIGHTBRACKET}, {220, SDL_SCANCODE_BACKSLASH},
        {186, SDL_SCANCODE_SEMICOLON},   {222, SDL_SCANCODE_APOSTROPHE},   {192, SDL_SCANCODE_GRAVE},
        {188, SDL_SCANCODE_COMMA},       {190, SDL_SCANCODE_PERIOD},       {191, SDL_SCANCODE_SLASH},
    };
    for (const Pair& pair : pairs)
        if (pair.code == code)
            return pair.scancode;
    return SDL_SCANCODE_UNKNOWN;
}

// The X11 class the desktop groups and names the window by.
constexpr const char* windowClass = "QVRecompiled";

std::string videoDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        driver = SDL_getenv("SDL_VIDEODRIVER");
    return driver ? driver : "";
}

bool driverHasNoScreen()
{
    const std::string name = videoDriver();
    return name == "offscreen" || name == "dummy";
}

void setIcon(SDL_Window* window)
{
    Surface icon = windowIcon();
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(icon.row(0), icon.width(), icon.height(), 32,
                                                              icon.width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!picture)
        return;
    SDL_SetWindowIcon(window, picture);
    SDL_FreeSurface(picture);
}

std::string deviceName(int display)
{
    const char* name = SDL_GetDisplayName(display);
    return std::to_string(display + 1) + ": " + (name ? name : "display");
}

} // namespace

SdlWindow::~SdlWindow()
{
    if (window_)
        SDL_DestroyWindow(window_);
    if (videoStarted_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::open(const std::string& title, int32_t width, int32_t height, std::string& reason)
{
    if (window_) {
        reason = "the window is already open";
        return false;
    }
    // Closing the window ends the run through the window's own close message; SDL must
    // not also turn it into a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL's X11 driver takes the class from the environment when its video starts.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", windowClass, 1);
    if (!videoStarted_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            reason = std::string("SDL's video would not start (") + SDL_GetError() + ")";
            return false;
        }
        videoStarted_ = true;
    }
    // SDL would otherwise make an OpenGL context only to upload every picture as a texture:
    // with no screen to show it on, through a software renderer that nobody sees, at most of
    // a core's cost, where the window's surface in memory is enough; on an X server, through
    // OpenGL (Mesa's software one where there is no GPU, at about half a core), where the
    // window's own surface goes to the server as a shared-memory image for one copy. The
    // environment's SDL_FRAMEBUFFER_ACCELERATION still has the last word.
    if (driverHasNoScreen() || videoDriver() == "x11")
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, std::max(1, width),
                               std::max(1, height), SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window_) {
        reason = std::string("SDL made no window (") + SDL_GetError() + ")";
        return false;
    }
    setIcon(window_);
    return true;
}

bool SdlWindow::stopWaiting(int32_t& signal)
{
    signal = stopSignal();
    if (signal != 0)
        return true;
    SDL_PumpEvents();
    SDL_Event waiting[64];
    const int count = SDL_PeepEvents(waiting, 64, SDL_PEEKEVENT, SDL_QUIT, SDL_WINDOWEVENT);
    const uint32_t id = window_ ? SDL_GetWindowID(window_) : 0;
    for (int i = 0; i < count; ++i) {
        const SDL_Event& e = waiting[i];
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.windowID == id && e.window.event == SDL_WINDOWEVENT_CLOSE))
            return true;
    }
    return false;
}

bool SdlWindow::nextMessage(WindowMessage& message)
{
    if (!stopTold_ && stopSignal() != 0) {
        stopTold_ = true;
        message = WindowMessage{};
        message.kind = WindowMessage::Kind::Quit;
        message.signal = stopSignal();
        return true;
    }
    SDL_Event e;
    const uint32_t id = window_ ? SDL_GetWindowID(window_) : 0;
    while (SDL_PollEvent(&e)) {
        message = WindowMessage{};
        switch (e.type) {
        case SDL_QUIT: message.kind = WindowMessage::Kind::Quit; return true;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != id)
                break;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                message.kind = WindowMessage::Kind::Close;
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                message.kind = WindowMessage::Kind::Paint;
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                shown_ = nullptr; // SDL makes the window surface anew
                message.kind = WindowMessage::Kind::Size;
                return true;
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.windowID != id)
                break;
            message.kind = WindowMessage::Kind::KeyDown;
            message.key = keyOf(e.key.keysym);
            message.repeat = e.key.repeat != 0;
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.windowID != id)
                break;
            message.kind = WindowMessage::Kind::MouseButton;
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.windowID != id)
                break;
            message.kind = WindowMessage::Kind::RawMouse;
            message.dx = e.motion.xrel;
            message.dy = e.motion.yrel;
            return true;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.windowID != id)
                break;
            message.kind = WindowMessage::Kind::RawMouse;
            const int32_t notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            message.wheel = notches * 120;
            return true;
        }
        default: break;
        }
    }
    return false;
}

void SdlWindow::waitForInput(int32_t milliseconds)
{
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

bool SdlWindow::waitForCompositor()
{
    // SDL2 cannot wait for the compositor; a frame of the display's rate stands in.
    if (!window_)
        return false;
    SDL_DisplayMode mode;
    const int hz = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    SDL_Delay(uint32_t(std::max(1, 1000 / hz)));
    return true;
}

void SdlWindow::setTitle(const std::string& text)
{
    if (window_)
        SDL_SetWindowTitle(window_, text.c_str());
}

void SdlWindow::show()
{
    if (window_)
        SDL_ShowWindow(window_);
}

bool SdlWindow::visible() const
{
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0;
}

bool SdlWindow::minimised() const
{
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

WindowStyle SdlWindow::style() const
{
    return style_;
}

void SdlWindow::setStyle(WindowStyle style)
{
    if (!window_)
        return;
    style_ = style;
    const SDL_bool framed = style == WindowStyle::Framed ? SDL_TRUE : SDL_FALSE;
    SDL_SetWindowBordered(window_, framed);
    SDL_SetWindowResizable(window_, framed);
}

Rect SdlWindow::rect() const
{
    if (!window_)
        return {};
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    const Rect f = frameForClient(w, h, style(), 96);
    return {x + f.left, y + f.top, x + f.right, y + f.bottom};
}

void SdlWindow::setRect(const Rect& rect, bool raise)
{
    if (!window_)
        return;
    const Rect f = frameForClient(0, 0, style(), 96);
    SDL_SetWindowPosition(window_, rect.left - f.left, rect.top - f.top);
    SDL_SetWindowSize(window_, std::max(1, rect.width() - f.width()), std::max(1, rect.height() - f.height()));
    if (raise)
        SDL_RaiseWindow(window_);
}

void SdlWindow::clientSize(int32_t& width, int32_t& height) const
{
    width = height = 0;
    if (window_)
        SDL_GetWindowSize(window_, &width, &height);
}

void SdlWindow::setMaximumSize(int32_t width, int32_t height)
{
    if (!window_)
        return;
    const Rect f = frameForClient(0, 0, style(), 96);
    SDL_SetWindowMaximumSize(window_, std::max(1, width - f.width()), std::max(1, height - f.height()));
}

uint32_t SdlWindow::dpi() const
{
    return 96;
}

Rect SdlWindow::frameForClient(int32_t width, int32_t height, WindowStyle style, uint32_t) const
{
    int top = 0, left = 0, bottom = 0, right = 0;
    // The decorations are the window manager's; SDL knows them once the window is mapped.
    if (window_ && style == WindowStyle::Framed && this->style() == WindowStyle::Framed)
        SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
    return {-left, -top, width + right, height + bottom};
}

bool SdlWindow::inFront() const
{
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

MonitorId SdlWindow::monitor() const
{
    if (!window_)
        return 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    return display < 0 ? 0 : MonitorId(display + 1);
}

bool SdlWindow::describeMonitor(MonitorId monitor, MonitorInfo& info) const
{
    if (monitor == 0)
        return false;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(int(monitor) - 1, &bounds) != 0)
        return false;
    info.rect = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(int(monitor) - 1, &usable) == 0)
        info.workArea = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    info.device = deviceName(int(monitor) - 1);
    return true;
}

int SdlWindow::displayByName(const std::string& device) const
{
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
        if (deviceName(i) == device)
            return i;
    return -1;
}

std::vector<ScreenMode> SdlWindow::monitorModes(const std::string& device) const
{
    std::vector<ScreenMode> modes;
    const int display = displayByName(device);
    if (display < 0)
        return modes;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) != 0 || SDL_BYTESPERPIXEL(m.format) != 4 || m.w <= 0 || m.h <= 0)
            continue;
        modes.push_back({uint32_t(m.w), uint32_t(m.h), uint32_t(std::max(0, m.refresh_rate))});
    }
    return modes;
}

bool SdlWindow::currentMode(const std::string& device, ScreenMode& mode) const
{
    const int display = displayByName(device);
    SDL_DisplayMode m;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &m) != 0)
        return false;
    mode = {uint32_t(m.w), uint32_t(m.h), uint32_t(std::max(0, m.refresh_rate))};
    return true;
}

ModeChange SdlWindow::changeMode(const std::string& device, const ScreenMode* mode)
{
    // SDL switches a display's mode only for a window in exclusive full screen on it.
    if (!window_)
        return ModeChange::Failed;
    if (!mode)
        return SDL_SetWindowFullscreen(window_, 0) == 0 ? ModeChange::Done : ModeChange::Failed;
    const int display = displayByName(device);
    if (display < 0 || display != SDL_GetWindowDisplayIndex(window_))
        return ModeChange::BadParam;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) != 0 || SDL_BYTESPERPIXEL(m.format) != 4)
            continue;
        if (uint32_t(m.w) != mode->width || uint32_t(m.h) != mode->height ||
            uint32_t(std::max(0, m.refresh_rate)) != mode->hz)
            continue;
        if (SDL_SetWindowDisplayMode(window_, &m) != 0 || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
            return ModeChange::Failed;
        return ModeChange::Done;
    }
    return ModeChange::BadMode;
}

void SdlWindow::confineCursor(bool confine)
{
    if (!window_)
        return;
    SDL_SetWindowGrab(window_, confine ? SDL_TRUE : SDL_FALSE);
    // Relative mode keeps the motion coming when the pointer would stand at an edge.
    SDL_SetRelativeMouseMode(confine ? SDL_TRUE : SDL_FALSE);
}

bool SdlWindow::keyDown(int32_t code) const
{
    if (code <= 0)
        return false;
    if (code <= 6) {
        const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
        const int button = mouseButtonOfKey(code);
        return button != 0 && (buttons & SDL_BUTTON(button)) != 0;
    }
    const SDL_Scancode scancode = scancodeOfKey(code);
    if (scancode == SDL_SCANCODE_UNKNOWN)
        return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return state && int(scancode) < count && state[scancode] != 0;
}

bool SdlWindow::watchRawMouse(bool)
{
    // SDL reports every motion with its relative counts; there is nothing to ask for.
    return window_ != nullptr;
}

bool SdlWindow::pointerInside() const
{
    if (!window_ || SDL_GetMouseFocus() != window_)
        return false;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetMouseState(&x, &y);
    SDL_GetWindowSize(window_, &width, &height);
    return x >= 0 && y >= 0 && x < width && y < height;
}

void SdlWindow::showCursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlWindow::watchSessionAndPower()
{
    return false;
}

void SdlWindow::present(const Surface& picture)
{
    if (!window_ || picture.empty())
        return;
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target)
        return;
    const int w = std::min(picture.width(), target->w);
    const int h = std::min(picture.height(), target->h);
    if (SDL_MUSTLOCK(target))
        SDL_LockSurface(target);
    const uint32_t format = target->format->format;
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
        // The picture's own layout, the usual window surface's: rows are copied, at memcpy's
        // speed where SDL's conversion goes a pixel at a time; RGB888's top byte is left 0,
        // as SDL leaves it.
        const uint32_t keep = format == SDL_PIXELFORMAT_RGB888 ? 0x00FFFFFFu : 0xFFFFFFFFu;
        for (int y = 0; y < h; ++y) {
            const uint32_t* from = picture.row(y);
            uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                                       size_t(y) * target->pitch);
            for (int x = 0; x < w; ++x)
                to[x] = from[x] & keep;
        }
    } else {
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, picture.row(0), picture.width() * 4, format, target->pixels,
                          target->pitch);
    }
    if (SDL_MUSTLOCK(target))
        SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(window_);
    shown_ = nullptr;
}

bool SdlWindow::lendPicture(LentPicture& lent)
{
    if (!window_)
        return false;
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target || target->pitch % 4 != 0 ||
        (target->format->format != SDL_PIXELFORMAT_ARGB8888 && target->format->format != SDL_PIXELFORMAT_RGB888))
        return false;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0)
        return false;
    lent.pixels = static_cast<uint32_t*>(target->pixels);
    lent.width = target->w;
    lent.height = target->h;
    lent.pitch = target->pitch / 4;
    lent.kept = target == shown_;
    lent_ = target;
    return true;
}

void SdlWindow::showLentPicture()
{
    if (!lent_)
        return;
    if (SDL_MUSTLOCK(lent_))
        SDL_UnlockSurface(lent_);
    shown_ = lent_;
    lent_ = nullptr;
    SDL_UpdateWindowSurface(window_);
}

void SdlWindow::showFatalBox(const std::string& caption, const std::string& text)
{
    if (driverHasNoScreen())
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}

} // namespace qv::plat
