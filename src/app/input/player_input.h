#pragma once
// The host's input: the title's controls and the person's controls file compiled into the
// key map, the context of the game chosen each frame from the title's memory, the mouse,
// and once a frame the keyboard, mouse, pads and command-line buttons read into the
// console's pad. It answers the "input" debug command. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/input/controls_file.h"
#include "app/input/host_input.h"
#include "app/input/host_pads.h"
#include "app/input/input_recorder.h"
#include "app/input/key_map.h"
#include "app/input/pad_buttons.h"
#include "core/title_controls.h"

namespace qv {

class GraphicsSettings;
class PadPort;

// What the host's input reads and fills of the host around it, all held by start-up for the
// run: the settings and their file, the machine and the window (null while there is none),
// the command line's presses, the input history, the hook that applies the settings to the
// pads, and the title's camera mode in the input report's words.
struct InputHost {
    const GraphicsSettings& settings;
    const std::string& settingsPath;
    System* const& machine;
    HostWindow* const& window;
    const std::vector<ScriptedPress>& scriptedPresses;
    InputRecorder& recorder;
    std::function<void()>& applySettings;
    std::function<std::string()> cameraMode;
};

// Which part of the game the keys are read in, and how it came to be.
struct ContextState {
    struct Change {
        uint64_t frame = 0;
        int32_t from = -1;
        int32_t to = -1;
    };
    static constexpr size_t keptChanges = 16;
    int32_t inForce = -1;
    int32_t rule = -1;
    bool held = false;
    int32_t heldContext = -1;
    uint64_t lastChange = 0;
    std::vector<uint64_t> framesIn; // none first, then each context
    std::vector<Change> changes;    // oldest first
};

struct MouseState {
    float stick[2] = {}; // the virtual stick, X and Y, -1..1
    int32_t lastCounts[2] = {};
    bool moving = false;
    int32_t debuggerDx = 0;
    int32_t debuggerDy = 0;
    int32_t debuggerFrames = 0; // negative: until stopped
    int32_t wheelQueue[2] = {}; // notches up and down still to press
    int32_t pulseFrames = 0;
    bool pulseUp = true;
};

// One axis of the mouse's virtual stick after a frame's counts.
float mouseAxisStep(float position, int32_t counts, bool hold, float sensitivity);

class PlayerInput : public HostInput {
public:
    explicit PlayerInput(InputHost host);

    // Start-up: the profile hands its controls lines here while it is read.
    void takeProfileLines(TitleProfile& profile) override;
    void setupControls(const TitleProfile& profile, bool profileRead) override;
    std::string rereadKeys() override;
    void readInput(System& machine, HostWindow& window, uint64_t frame, const PadState& debugger) override;
    uint32_t padButtons() override { return pads->buttons(); }
    void stopInput() override { pads->stop(); }
    void takePads(std::unique_ptr<HostPads> hostPads) override;
    bool inputCommand(const std::string& arguments, std::string& reply) override;

    // The parts of the above, each on its own.
    [[nodiscard]] bool loadControls(ControlsFile& file, std::string* reason);
    void setupTitleControls(bool profileRead);
    void updateContext(uint64_t frame);
    void readMouse(HostWindow& window, bool inFront);
    // The fingerprint is the machine's before the pad is read, for the input history.
    void readPad(PadPort& port, HostWindow* window, const PadState& debugger, uint64_t frame, uint64_t fingerprint = 0);
    std::string controlsSource() const;
    std::string describeMouse() const;
    std::string describeMouseState() const;
    std::string describeContexts() const;
    std::string contextName(int32_t context) const;
    void resetContexts();

    InputHost host;
    std::unique_ptr<HostPads> pads = std::make_unique<HostPads>();
    TitleControls controls;
    ControlsFile controlsFile;
    std::string controlsPath;
    std::string profilePath;
    bool profileRead = false;
    KeyMap keyMap;
    std::string unbound; // the keys the last build left unbound
    ContextState context;
    MouseState mouse;

private:
    bool movementRead() const;
    void stepWheel(int32_t delta);
    std::string inputReport() const;
    bool keyCommand(const std::string& rest, std::string& reply);
    bool mouseCommand(const std::string& arguments, std::string& reply);
    bool contextCommand(const std::string& name, std::string& reply);
};

} // namespace qv
