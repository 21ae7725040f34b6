#include "app/debug/render_command.h"

#include "app/debug/debug_host.h"

#include <cinttypes>
#include <cstdio>

namespace qv {

bool renderCommand(RenderHold& hold, const std::string& arguments, std::string& reply)
{
    if (arguments == "pause") {
        hold.renderWhileHeld = true;
    } else if (arguments == "run" || arguments == "resume") {
        hold.renderWhileHeld = false;
    } else if (!arguments.empty()) {
        reply = "render [pause | run]";
        return false;
    }
    char line[161];
    std::snprintf(line, sizeof line, "render %s; %" PRIu64 " presents while the game was held\n",
                  hold.renderWhileHeld ? "paused" : "running", hold.heldPresents ? hold.heldPresents() : 0);
    reply = line;
    return true;
}

void addRenderCommand(DebugHost& host, RenderHold& hold)
{
    host.commands.push_back({"render", "[pause | run]  whether a held game still presents: paused, it presents nothing",
                             [&hold](const std::string& arguments, std::string* reply) {
                                 std::string text;
                                 const bool done = renderCommand(hold, arguments, text);
                                 if (reply)
                                     *reply = text;
                                 return done;
                             }});
}

} // namespace qv
