#pragma once

// What the host program lends the debug server: the title's CPU context, its frame
// counter, its window, its renderer and its own commands. Start-up fills one and moves it
// into the server; the host keeps no reference to it. Any callback may be empty; each use
// says what an empty one means.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

namespace plat::gfx {
struct DxgiSetup;
}

class ProfileOperands;
class SceneCapture;

class DebugHost {
public:
    // Given the rest of the line; true with the output in the text, false with the error.
    using CommandCallback = std::function<bool(const std::string& args, std::string* out)>;

    struct Command {
        std::string name;
        std::string help;
        CommandCallback handler;
    };

    // "interp" for the interpreter, "rec" for the lifted code.
    const char* engine = "interp";
    bool runsLifted() const { return std::string_view(engine) == "rec"; }
    // The 32 general registers, HI, LO, the coprocessor-0 registers and each register's
    // capture tag; null without a register file.
    uint32_t* regs = nullptr;
    uint32_t* hi = nullptr;
    uint32_t* lo = nullptr;
    uint32_t* cop0 = nullptr;
    uint32_t* regTags = nullptr;
    // The title's program counter as the host knows it, and the one to report for a
    // watched store the bus cannot name.
    std::function<uint32_t()> pc;
    std::function<uint32_t()> writerPc;
    // 1 with the first instruction word the lift was made from when a lifted function
    // begins at the address; 0 otherwise.
    std::function<int(uint32_t address, uint32_t* firstWord)> liftedAt;
    std::function<void(std::string&)> statusLines;
    // One pass of the host's work while the run is held.
    std::function<void()> whilePaused;
    std::function<void()> beforeCommand;
    // Whether the host has finished building what it shows; fills why not.
    std::function<bool(std::string* why)> ready;
    std::function<void(bool hold)> settle;
    std::function<uint64_t()> frame;
    CommandCallback renderer, shot, settings, trace;
    std::vector<Command> commands;
    CommandCallback input;
    std::function<void(std::string&)> unresolved;
    // The host's scene capture: with make, one is made when the host has none; null when
    // there is none (or it may not be made). Empty: no capture to show.
    std::function<SceneCapture*(bool make)> sceneCapture;
    // Why the host needs the capture attached now, a sentence (its renderer builds its
    // frames from it, a trace records it), so that `scene off` would not hold; empty when
    // it does not. Empty callback: the host never needs it.
    std::function<std::string()> captureNeed;
    // The adapters the host's Direct3D devices are made on, which the memory report makes its
    // DXGI factory over to read the video memory their work holds; null when the host has
    // no DXGI factory to make.
    const plat::gfx::DxgiSetup* adapters = nullptr;
    // The title profile's operand table; null without one.
    ProfileOperands* operands = nullptr;
};

} // namespace qv
