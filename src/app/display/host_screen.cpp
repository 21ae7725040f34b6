#include "app/display/host_screen.h"

#include "app/display/splash_picture.h"
#include "formats/png_reader.h"
#include "platform/clock.h"
#include "platform/file_read.h"
#include "platform/log.h"
#include "platform/text.h"
#include "platform/window.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

constexpr int64_t kNsPerMs = 1000000;

double secondsSince(int64_t startNs)
{
    return double(plat::monotonicNs() - startNs) / 1e9;
}

uint32_t grey(double value)
{
    const uint32_t g = uint32_t(int32_t(value + 0.5)) & 0xFF;
    return 0xFF000000u | (g << 16) | (g << 8) | g;
}

// Copies the picture with every channel scaled by f/256 (premultiplied, so alpha too).
void copyFaded(plat::Surface& target, const plat::Surface& source, int32_t left, int32_t top, int32_t f)
{
    if (f >= 256) {
        target.copy(source, left, top);
        return;
    }
    for (int32_t y = 0; y < source.height(); ++y) {
        const int32_t ty = top + y;
        if (ty < 0 || ty >= target.height())
            continue;
        const uint32_t* in = source.row(y);
        uint32_t* out = target.row(ty);
        for (int32_t x = 0; x < source.width(); ++x) {
            const int32_t tx = left + x;
            if (tx < 0 || tx >= target.width())
                continue;
            uint32_t p = 0;
            for (int k = 0; k < 4; ++k)
                p |= ((((in[x] >> (8 * k)) & 0xFF) * uint32_t(f)) >> 8) << (8 * k);
            out[tx] = p;
        }
    }
}

// The splash's line of thanks, under the picture.
constexpr const char* kSplashLine =
    "Thank you for playing. Quillore runs here from its own disc, translated for this computer; "
    "keep your disc, and support the people who made the game.";

} // namespace

bool HostScreen::onMessage(const plat::WindowMessage& message)
{
    using Kind = plat::WindowMessage::Kind;
    if (!window)
        return false;
    switch (message.kind) {
    case Kind::Paint: {
        int32_t w = 0, h = 0;
        window->clientSize(w, h);
        if (!buffer.empty() && buffer.width() == w && buffer.height() == h) {
            window->present(buffer);
        } else if (w > 0 && h > 0) {
            window->present(plat::Surface(w, h));
        }
        dirty = true;
        return true;
    }
    case Kind::KeyDown:
        if (!message.repeat && input == 0)
            input = int32_t(message.key);
        return true;
    case Kind::MouseButton:
        if (input == 0)
            input = kMouseButton;
        return true;
    default: return false;
    }
}

bool HostScreen::loadPicture(const std::string& path, std::string& reason)
{
    // A picture for a window, far under this.
    constexpr plat::FileCap splashCap{"a splash picture", 64u << 20};
    std::vector<uint8_t> bytes(kSplashPicture, kSplashPicture + kSplashPictureSize);
    if (!path.empty() && !plat::readWholeFile(path, splashCap, bytes, reason))
        return false;
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    const bool read = readPng(bytes, path.empty() ? "the built-in picture" : path, rgba, w, h, nullptr);
    if (!read || w == 0 || h == 0) {
        reason = path.empty() ? "cannot read the built-in picture" : "cannot read " + path;
        return false;
    }
    if (rgba.size() < size_t(w) * size_t(h) * 4) {
        reason = "cannot decode the picture";
        return false;
    }
    // Kept premultiplied, as fades and scaling want it.
    picture.resize(int32_t(w), int32_t(h));
    const uint8_t* in = rgba.data();
    for (uint32_t y = 0; y < h; ++y) {
        uint32_t* out = picture.row(int32_t(y));
        for (uint32_t x = 0; x < w; ++x, in += 4) {
            const uint32_t a = in[3];
            const auto times = [a](uint32_t c) { return (c * a + 127) / 255; };
            out[x] = (a << 24) | (times(in[0]) << 16) | (times(in[1]) << 8) | times(in[2]);
        }
    }
    return true;
}

void HostScreen::scalePicture()
{
    scaled.release();
    if (picture.empty() || buffer.empty())
        return;
    const double s = std::min(double(buffer.height()) / picture.height(), double(buffer.width()) / picture.width());
    const int32_t w = std::clamp(int32_t(s * picture.width() + 0.5), 1, buffer.width());
    const int32_t h = std::clamp(int32_t(s * picture.height() + 0.5), 1, buffer.height());
    scaled.resize(w, h);
    scaled.stretch(picture);
}

bool HostScreen::paint(double fade)
{
    if (!window)
        return false;
    int32_t w = 0, h = 0;
    window->clientSize(w, h);
    if (w <= 0 || h <= 0)
        return false;
    if (fade == level && !dirty && w == buffer.width() && h == buffer.height())
        return false;
    level = fade;
    dirty = false;
    bool fresh = false;
    if (w != buffer.width() || h != buffer.height()) {
        buffer.resize(w, h);
        fresh = true;
    }
    if (mode == ScreenShown::splash && (fresh || scaled.empty()))
        scalePicture();
    buffer.fill(0);

    if (mode == ScreenShown::splash && !scaled.empty()) {
        copyFaded(buffer, scaled, (w - scaled.width()) / 2, (h - scaled.height()) / 2, int32_t(fade * 256 + 0.5));
        if (text) {
            const plat::Font font{std::max(12, int32_t(scaled.height() * 16.0 / 941.0 * 2.0 + 0.5)), 400};
            const int32_t boxWidth = w * 19 / 20;
            const int32_t boxHeight = text->measure(kSplashLine, boxWidth, font);
            const int32_t bottom = h - std::max(8, h / 18);
            const int32_t left = (w - boxWidth) / 2;
            text->draw(buffer, {left, bottom - boxHeight, left + boxWidth, bottom}, kSplashLine, font,
                       grey(fade * 150));
        }
    }
    if (mode == ScreenShown::message)
        paintMessage(fade);
    window->present(buffer);
    return true;
}

void HostScreen::paintMessage(double fade)
{
    if (!text)
        return;
    const int32_t W = buffer.width();
    const int32_t H = buffer.height();
    struct Block {
        const std::string* words;
        plat::Font font;
        double grey;
        int32_t height = 0;
    };
    Block blocks[3] = {
        {&title, {std::max(18, H / 20), 600}, 240.0},
        {&body, {std::max(13, H / 34), 400}, 205.0},
        {&hint, {std::max(11, H / 48), 400}, 125.0},
    };
    const int32_t column = 2 * W / 3;
    const int32_t left = (W - column) / 2;
    const int32_t gap = 3 * blocks[1].font.height / 2;
    int32_t stack = 0;
    int32_t present = 0;
    for (Block& b : blocks) {
        if (b.words->empty())
            continue;
        b.height = text->measure(*b.words, column, b.font);
        stack += b.height + (present > 0 ? gap : 0);
        ++present;
    }
    int32_t top = std::max(0, (H - stack) / 2);
    for (const Block& b : blocks) {
        if (b.words->empty())
            continue;
        text->draw(buffer, {left, top, left + column, top + b.height}, *b.words, b.font, grey(b.grey * fade));
        top += b.height + gap;
    }
}

void HostScreen::waitAfterPaint(bool painted)
{
    if (!painted)
        window->waitForInput(20);
    else if (!window->waitForCompositor())
        plat::sleepNs(kNsPerMs);
}

bool HostScreen::splash(const SplashOptions& options, const std::function<bool()>& keepGoing)
{
    if (!window || !options.showSplash)
        return true;
    const int64_t reportStart = plat::monotonicNs();
    std::string reason;
    if (!loadPicture(options.picture, reason)) {
        logStatus("splash", "%s; none shown", reason.c_str());
        return true;
    }
    mode = ScreenShown::splash;
    input = 0;
    window->showCursor(false);
    const int64_t t0 = plat::monotonicNs();

    bool polled = false;
    int64_t lastPollNs = 0;
    uint32_t lastButtons = 0;
    bool ending = false;
    int64_t endStartNs = 0;
    double endLevel = 0.0;
    const char* cause = nullptr;

    for (;;) {
        if (!keepGoing()) {
            logStatus("splash", "closed");
            window->showCursor(true);
            return false;
        }
        const int64_t nowNs = plat::monotonicNs();
        const double e = double(nowNs - t0) / 1e9;
        if (!ending && input == 0 && (!polled || nowNs - lastPollNs > 99 * kNsPerMs)) {
            const uint32_t buttons = padButtons ? padButtons() : 0;
            // The first poll only learns what is already held.
            if (polled && (buttons & ~lastButtons) != 0)
                input = kPadButton;
            polled = true;
            lastPollNs = nowNs;
            lastButtons = buttons;
        }
        if (!ending && (input != 0 || e >= 2.5)) {
            ending = true;
            endStartNs = nowNs;
            endLevel = level;
            if (input == kPadButton)
                cause = "a pad's button";
            else if (input == kMouseButton)
                cause = "a mouse button";
            else if (input != 0)
                cause = "a key";
        }
        const double fade = ending ? endLevel - 2.0 * double(nowNs - endStartNs) / 1e9 : 2.0 * e;
        const bool painted = paint(std::clamp(fade, 0.0, 1.0));
        if (ending && level <= 0.0) {
            mode = ScreenShown::nothing;
            input = 0;
            int32_t w = 0, h = 0;
            window->clientSize(w, h);
            const std::string how = cause ? std::string("ended early by ") + cause : std::string("shown");
            logStatus("splash", "%ux%u in %dx%d, %s; %.1f s", unsigned(scaled.width()), unsigned(scaled.height()), w, h,
                      how.c_str(), secondsSince(reportStart));
            picture.release();
            scaled.release();
            window->showCursor(true);
            return true;
        }
        waitAfterPaint(painted);
    }
}

bool HostScreen::showMessage(const std::string& newTitle, const std::string& newBody, const std::string& newHint,
                             double seconds, const std::function<bool()>& keepGoing)
{
    if (!window)
        return true;
    if (!(mode == ScreenShown::message && title == newTitle && body == newBody && hint == newHint)) {
        title = newTitle;
        body = newBody;
        hint = newHint;
        mode = ScreenShown::message;
        level = 0.0;
        dirty = true;
    }
    input = 0;
    const int64_t t0 = plat::monotonicNs();
    const double start = level;
    for (;;) {
        if (!keepGoing() || input == int32_t(plat::Key::Escape))
            return false;
        input = 0;
        const double e = secondsSince(t0);
        const bool painted = paint(std::min(1.0, e / 0.3 + start));
        if (seconds >= 0 && e >= seconds)
            return true;
        waitAfterPaint(painted);
    }
}

void HostScreen::close()
{
    if (!window)
        return;
    window = nullptr;
    buffer.release();
    picture.release();
    scaled.release();
}

} // namespace qv
