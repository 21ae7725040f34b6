#pragma once

// The debug server's "render" command: whether a held game still presents its picture.

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class DebugHost;

struct RenderHold {
    // Set by "render pause": a held game presents nothing.
    bool renderWhileHeld = false;
    // How many times the held game presented; empty counts none.
    std::function<uint64_t()> heldPresents;
};

// "pause", "run" or "resume", or nothing; the report, or the usage text for anything else.
bool renderCommand(RenderHold& hold, const std::string& arguments, std::string& reply);
// Adds "render" to the host's commands; hold must outlive the host.
void addRenderCommand(DebugHost& host, RenderHold& hold);

} // namespace qv
