#pragma once

// The parts of the host that start-up and the frame's work call but that this build does
// not have yet: the host's input, the pictures' thread, the recordings and traces. Each is
// reached through a small interface whose own operations do nothing (or answer as a host
// without that part); the part, once built, takes the interface's place. Screenshots are
// built: their interface only lets the debug host reach them.

#include <cstdint>
#include <memory>
#include <string>

#include "app/input/pad_state.h"

namespace qv {

class HostPads;
class HostWindow;
class System;
class TitleProfile;

// The host's keyboard, mouse and pads read into the console's pad.
class HostInput {
public:
    virtual ~HostInput() = default;
    // Start-up, around the title profile's read: the profile's controls lines go to the
    // input while it is read; then the keys are set up from it.
    virtual void takeProfileLines(TitleProfile&) {}
    virtual void setupControls(const TitleProfile&, bool /*profileRead*/) {}
    // F7: the keys read again; the message, empty when it says nothing.
    virtual std::string rereadKeys() { return {}; }
    // The debugger's override is merged into what the person's devices say.
    virtual void readInput(System&, HostWindow&, uint64_t /*frame*/, const PadState& /*debugger*/) {}
    // The buttons held on the host's pads; 0 when none is connected.
    virtual uint32_t padButtons() { return 0; }
    virtual void stopInput() {}
    // The host's pads take the place of none; the settings' application reaches them.
    virtual void takePads(std::unique_ptr<HostPads>) {}
    // The "input" debug command.
    virtual bool inputCommand(const std::string&, std::string& answer)
    {
        answer = "this build has no host input";
        return false;
    }
};

// The pictures' thread, which presents while the title runs and shows the held game.
class HeldPictures {
public:
    virtual ~HeldPictures() = default;
    // The held game's picture, while the debug server holds the game.
    virtual void presentHeld() {}
    virtual uint64_t heldPresents() const { return 0; }
    // The end of each vblank's work.
    virtual void countVblank() {}
    // The current renderer's name, kept while the renderer is lent; empty when nothing keeps it.
    virtual std::string rendererName() { return {}; }
    // The program's end: the thread stopped.
    virtual void end() {}
};

// The debug port's screenshots (HostShots).
class Screenshots {
public:
    virtual ~Screenshots() = default;
    virtual bool shotCommand(const std::string& arguments, std::string& answer) = 0;
};

// The input recording or replay, the performance record and the scene trace.
class Recordings {
public:
    virtual ~Recordings() = default;
    virtual bool open(System&, const std::string& /*profile*/, const std::string& /*imagePath*/, bool /*debugging*/,
                      std::string& /*reason*/)
    {
        return true;
    }
    // The trace command (F6 and the debugger's): empty toggles, "?" asks, "stop" stops, a
    // path starts there or stops the running trace.
    virtual bool traceCommand(const std::string&, std::string& answer)
    {
        answer = "this build has no trace command";
        return false;
    }
    // Start-up's "--record-gpu": a trace started at the path on the machine.
    virtual bool startTrace(System&, const std::string& /*path*/, std::string& answer)
    {
        answer = "this build has no trace command";
        return false;
    }
    // Once a frame, at the host's world step: the title's world answer into a running trace.
    virtual void worldStep(System&) {}
    virtual void mark(uint64_t /*frame*/) {}
};

} // namespace qv
