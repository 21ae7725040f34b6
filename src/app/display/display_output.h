#pragma once
#include "app/display/display_mode.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qv {

class GraphicsSettings;
class HostWindow;

// The display keys of the settings, as read (texts exactly as written).
struct DisplaySettings {
    std::string fullscreen = "off";        // display.fullscreen
    std::string output = "desktop";        // display.output
    int32_t width = 0;                     // display.width
    int32_t height = 0;                    // display.height
    std::optional<std::string> renderSize; // debug.render_size
};

// The display keys read from the settings store; absent keys take their defaults.
DisplaySettings readDisplaySettings(const GraphicsSettings& store);

// The `display` debug command's help text.
extern const char kDisplayCommandHelp[];

// The scene size for the renderers: 0x0 means the window's own size.
struct RenderSize {
    uint32_t width = 0;
    uint32_t height = 0;
    std::string reason;
};

// How the host window sits on the display: windowed at the settings' size, borderless
// over its monitor, or exclusive with the monitor switched to the settings' mode; the
// scene size; and the `display` command. The host setup holds one.
class DisplayOutput {
public:
    DisplaySettings settings;
    int32_t commandWidth = 0; // --window, 0 or less when not given
    int32_t commandHeight = 0;
    int32_t scale = 4;              // --scale
    std::string fullscreenOverride; // --fullscreen, or what F11 set
    std::string lastReason;         // the last display-output reason printed
    DisplayMode mode;
    HostWindow* window = nullptr;
    // Asks the display's variable-refresh state again; called when the window's front
    // state or monitor changes.
    std::function<void()> askVrrAgain;

    int32_t windowWidth() const;
    int32_t windowHeight() const;
    std::string fullscreenWord() const;
    // Takes the window: watches its session and power, and follows its front state and
    // monitor with the exclusive mode.
    void takeWindow(HostWindow& hostWindow);
    void applyDisplayOutput();
    bool applyExclusiveMode(bool inFront);
    // F11. The caller takes the renderer back from the pictures' thread first.
    void toggleFullscreen();
    RenderSize renderSize() const;
    bool displayCommand(const std::string& argument, std::string& reply);
    // At the program's end: the wish dropped and the desktop's mode put back.
    void end();

private:
    void enterFullscreen();
    void leaveFullscreen();
};

// Reads the modern.world word: `modern` when it says "modern", `known` when it is one of
// "", "console" and "modern" (letters lowered first).
struct WorldWord {
    bool modern = false;
    bool known = false;
};
WorldWord readWorldWord(const std::string& text);

} // namespace qv
