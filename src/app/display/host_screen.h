#pragma once
#include "app/display/splash_options.h"
#include "platform/surface.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

namespace plat {
class TextDrawer;
class Window;
struct WindowMessage;
} // namespace plat

// The screens shown in the host window before the title runs: the splash, a picture that
// fades in, stands and fades out unless a key, mouse button or pad button cuts it short,
// and the message screen, up to three centred blocks of text. Main thread only.
// What the screens show: nothing (black), the splash or a message.
enum class ScreenShown : int32_t { nothing = 0, splash = 1, message = 2 };

class HostScreen {
public:
    static constexpr int32_t kMouseButton = 0x10000;
    static constexpr int32_t kPadButton = 0x10001;

    // The buttons held on the host's pads, 0 when none is connected.
    std::function<uint32_t()> padButtons;
    plat::Window* window = nullptr;   // null when the screen is closed
    plat::TextDrawer* text = nullptr; // the fonts; without them no text is drawn
    ScreenShown mode = ScreenShown::nothing;
    double level = 0.0;    // the fade level last painted
    bool dirty = false;    // paint again though the level did not change
    int32_t input = 0;     // the first input since cleared: a key, or the two above
    plat::Surface buffer;  // the back buffer, the client area's size
    plat::Surface picture; // premultiplied, as decoded
    plat::Surface scaled;  // the picture fitted to the buffer
    std::string title, body, hint;

    // The window's message hook while the screens are up; true when it took the message.
    bool onMessage(const plat::WindowMessage& message);
    // Decodes the splash picture: a PNG file, or the built-in one for an empty path.
    [[nodiscard]] bool loadPicture(const std::string& path, std::string& reason);
    void scalePicture();
    // Draws the current screen at a fade level and shows it; false when nothing needed
    // painting or it could not be.
    bool paint(double fade);
    void paintMessage(double fade);
    // Shows the splash to its end; false only when the window was closed. `keepGoing`
    // pumps the window's messages and says whether it is still open.
    bool splash(const SplashOptions& options, const std::function<bool()>& keepGoing);
    // Shows a message until `seconds` have passed (negative: until closed); true when the
    // time ran out, false when the window was closed or Esc was pressed.
    bool showMessage(const std::string& newTitle, const std::string& newBody, const std::string& newHint,
                     double seconds, const std::function<bool()>& keepGoing);
    // Forgets the window and gives back the buffers.
    void close();

private:
    void waitAfterPaint(bool painted);
};

} // namespace qv
