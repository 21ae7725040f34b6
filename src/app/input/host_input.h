#pragma once

// The host's input as start-up and the frame's work reach it. Its own operations do nothing
// (or answer as a host without input); the player's input takes its place.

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

} // namespace qv
