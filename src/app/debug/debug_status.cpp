// The status text: where the run stands and which program this is.

#include "app/debug/debug_server.h"

#include <cinttypes>

#include "app/debug/debug_words.h"
#include "app/debug/process_report.h"
#include "app/input/pad_buttons.h"
#include "console/system.h"

namespace qv {

std::string DebugServer::status() const
{
    std::string text;
    const uint64_t frame = frameNumber();
    const std::string engine = host.engine;
    appendLine(text, "engine %s", engine.c_str());
    appendLine(text, "frame %" PRIu64, frame);
    if (paused)
        appendLine(text, "state paused (%s) at frame %" PRIu64, pauseReason.c_str(), pauseFrame);
    else
        appendLine(text, "state running");
    const uint32_t pc = host.pc ? host.pc() : 0;
    std::string origin;
    describeOrigin(pc, origin);
    appendLine(text, "pc %08X %s%s", pc, origin.c_str(), engine == "rec" ? "  (last flushed run pc)" : "");
    if (system && engine == "interp")
        appendLine(text, "instructions %" PRIu64 "  cycles %" PRIu64 "%s%s", system->cpu.instructionsRun,
                   system->cpu.cyclesRun, system->cpu.halted ? "  HALTED: " : "",
                   system->cpu.halted ? system->cpu.errorText.c_str() : "");
    appendLine(text, "breakpoints %zu  watches %zu  capture %s  pad %s", breakpoints.size(), watches.size(),
               system && system->captureAttached() ? "on" : "off", padButtonNames(heldButtons()).c_str());
    if (system) {
        if (lastDrawnFrame == 0)
            appendLine(text, "drawn none yet");
        else if (lastDrawnFrame == frame)
            appendLine(text, "drawn frame %" PRIu64 " (this one)", lastDrawnFrame);
        else
            appendLine(text, "drawn frame %" PRIu64 " (frame %" PRIu64 " drew nothing)", lastDrawnFrame, frame);
    }
    appendLine(text, "%s", hostInfoLine().c_str());
    if (host.statusLines)
        host.statusLines(text);
    return text;
}

} // namespace qv
