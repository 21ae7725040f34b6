#include "platform/window_fake.h"

#include "platform/clock.h"

namespace qv::plat {

namespace {

constexpr int32_t scaled(int32_t pixels, uint32_t dpi)
{
    return int32_t((int64_t(pixels) * int64_t(dpi == 0 ? 96 : dpi) + 48) / 96);
}

} // namespace

FakeWindow::FakeWindow()
{
    FakeMonitor main;
    main.info = {{0, 0, 1920, 1080}, "fake-1", {}};
    main.modes = {{1280, 720, 60}, {1920, 1080, 60}, {1920, 1080, 144}, {1920, 1080, 120}};
    main.desktop = {1920, 1080, 60};
    main.current = main.desktop;
    monitors.push_back(main);
}

bool FakeWindow::open(const std::string& text, int32_t width, int32_t height, std::string& reason)
{
    if (failOpen) {
        reason = "the fake desktop was told to refuse the window";
        return false;
    }
    opened = true;
    title = text;
    moveTo({100, 100, 100 + width, 100 + height});
    return true;
}

bool FakeWindow::nextMessage(WindowMessage& message)
{
    if (messages.empty())
        return false;
    message = messages.front();
    messages.pop_front();
    return true;
}

void FakeWindow::waitForInput(int32_t milliseconds)
{
    sleepNs(int64_t(milliseconds) * 1000000);
}

bool FakeWindow::waitForCompositor()
{
    if (!hasCompositor)
        return false;
    sleepNs(16 * 1000000);
    return true;
}

void FakeWindow::setTitle(const std::string& text)
{
    title = text;
}
void FakeWindow::show()
{
    shown = true;
}
bool FakeWindow::visible() const
{
    return shown;
}
WindowStyle FakeWindow::style() const
{
    return frame;
}
void FakeWindow::setStyle(WindowStyle style)
{
    frame = style;
    moveTo(outer);
}
Rect FakeWindow::rect() const
{
    return outer;
}

void FakeWindow::setRect(const Rect& rect, bool raise)
{
    moveTo(rect);
    raised = raise;
}

void FakeWindow::moveTo(const Rect& rect)
{
    outer = rect;
    const Rect f = frameForClient(0, 0, frame, density);
    clientWidth = outer.width() - f.width();
    clientHeight = outer.height() - f.height();
}

void FakeWindow::clientSize(int32_t& width, int32_t& height) const
{
    width = clientWidth;
    height = clientHeight;
}

void FakeWindow::setMaximumSize(int32_t width, int32_t height)
{
    maxWidth = width;
    maxHeight = height;
}

uint32_t FakeWindow::dpi() const
{
    return density;
}

Rect FakeWindow::frameForClient(int32_t width, int32_t height, WindowStyle style, uint32_t dpi) const
{
    if (style == WindowStyle::Borderless)
        return {0, 0, width, height};
    const int32_t side = scaled(8, dpi);
    return {-side, -scaled(31, dpi), width + side, height + side};
}

bool FakeWindow::inFront() const
{
    return front;
}

MonitorId FakeWindow::monitor() const
{
    // The monitor under the window's centre, else the first.
    const int32_t cx = outer.left + outer.width() / 2;
    const int32_t cy = outer.top + outer.height() / 2;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const Rect& r = monitors[i].info.rect;
        if (cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom)
            return MonitorId(i + 1);
    }
    return monitors.empty() ? 0 : 1;
}

bool FakeWindow::describeMonitor(MonitorId id, MonitorInfo& info) const
{
    if (id == 0 || id > monitors.size())
        return false;
    info = monitors[id - 1].info;
    return true;
}

std::vector<ScreenMode> FakeWindow::monitorModes(const std::string& device) const
{
    for (const FakeMonitor& m : monitors)
        if (m.info.device == device)
            return m.modes;
    return {};
}

bool FakeWindow::currentMode(const std::string& device, ScreenMode& mode) const
{
    for (const FakeMonitor& m : monitors)
        if (m.info.device == device) {
            mode = m.current;
            return true;
        }
    return false;
}

ModeChange FakeWindow::changeMode(const std::string& device, const ScreenMode* mode)
{
    modeCalls.push_back({device, mode ? std::optional<ScreenMode>(*mode) : std::nullopt});
    for (FakeMonitor& m : monitors) {
        if (m.info.device != device)
            continue;
        if (!mode) {
            m.current = m.desktop;
            return ModeChange::Done;
        }
        if (m.answer == ModeChange::Done)
            m.current = *mode;
        return m.answer;
    }
    return ModeChange::BadParam;
}

void FakeWindow::confineCursor(bool confine)
{
    cursorConfined = confine;
}
void FakeWindow::showCursor(bool show)
{
    cursorShown = show;
}

bool FakeWindow::keyDown(int32_t code) const
{
    return code >= 0 && code < int32_t(keys.size()) && keys[size_t(code)];
}

bool FakeWindow::watchRawMouse(bool watch)
{
    if (failRawMouse)
        return false;
    rawMouseWatched = watch;
    return true;
}

bool FakeWindow::watchSessionAndPower()
{
    watching = true;
    return true;
}

void FakeWindow::present(const Surface& picture)
{
    shownPicture = picture;
    lentKept = false;
    ++presents;
}

bool FakeWindow::lendPicture(LentPicture& lent)
{
    if (!lends || clientWidth <= 0 || clientHeight <= 0)
        return false;
    if (shownPicture.width() != clientWidth || shownPicture.height() != clientHeight) {
        shownPicture.resize(clientWidth, clientHeight);
        lentKept = false;
    }
    lent = {shownPicture.row(0), clientWidth, clientHeight, clientWidth, lentKept};
    return true;
}

void FakeWindow::showLentPicture()
{
    lentKept = true;
    ++presents;
    ++lentShows;
}

void FakeWindow::showFatalBox(const std::string& caption, const std::string& text)
{
    fatalBoxes.push_back({caption, text});
}

} // namespace qv::plat
