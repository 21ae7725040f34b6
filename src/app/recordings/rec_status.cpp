#include "app/recordings/rec_status.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "app/settings/bounded_format.h"
#include "console/cpu_context.h"
#include "console/lifted_runtime.h"

namespace qv {

void recStatusText(const rec::Runtime& runtime, const rec::CpuContext& ctx, std::string& out)
{
    appendBounded(out, "interrupts %" PRIu64 "  overlay %d  instructions %" PRIu64 "\n", runtime.interruptsTaken,
                  runtime.currentOverlay(), ctx.instructions);
    appendBounded(out, "overlay space: %" PRIu64 " dispatches checked against RAM's code", runtime.overlayCheckCount());
    const uint64_t chosen = runtime.overlaySwitchCount();
    if (chosen > 0)
        appendBounded(out, "; overlay chosen by its code %" PRIu64 " time%s, last at a dispatch to %08X", chosen,
                      chosen == 1 ? "" : "s", runtime.lastOverlaySwitchTarget());
    out += "\n";
    uint32_t unresolved = 0;
    runtime.unresolvedTargets(unresolved);
    if (unresolved > 0)
        appendBounded(out, "UNRESOLVED DISPATCH: %u target%s found no lifted body (ask `unresolved`)\n", unresolved,
                      unresolved == 1 ? "" : "s");
    out += "recent indirect jumps (from -> to), oldest first:\n";
    const uint32_t shown = std::min<uint32_t>(ctx.jumpRingCount, 8);
    for (uint32_t i = 0; i < shown; ++i) {
        const uint32_t slot = (ctx.jumpRingCount - shown + i) % rec::CpuContext::ringSize;
        appendBounded(out, "  %08X -> %08X  sp %08X\n", ctx.jumpRingSources[slot], ctx.jumpRingTargets[slot],
                      ctx.jumpRingSp[slot]);
    }
}

} // namespace qv
