// The pacing trace: once a finished second, its health line and, while the engine draws the
// world, the limits of its pictures, written into the performance record.

#include "app/pacing/display_pacer.h"
#include "app/pacing/pace_record.h"
#include "app/pacing/world_limits.h"
#include "base/format_text.h"

namespace qv {

void DisplayPacer::traceSecond(int64_t second, double ms)
{
    if (!perf)
        return;
    using ull = unsigned long long;
    const PacingView v = view();
    const PresentCounters c = secondCounters(seconds, second);
    const PacingHealth health = pacingHealth(*this, second, v);
    perf->writeKindLine('h', frame, ms,
                        formatCut(320, "%d %llu %llu %llu %llu %llu %llu %llu %llu %d %d %llu %llu",
                                  health.healthy ? 1 : 0, ull(c.worldPresents), ull(c.restarts), ull(c.lateTicks),
                                  ull(c.noWaitTicks), ull(c.heldAtDataEnd), ull(c.replaced), ull(c.runOutWaits),
                                  ull(c.stalls), v.lostInForce ? 1 : 0, v.hiddenPaced ? 1 : 0, ull(c.dragPauses),
                                  ull(c.vrrChanges)));
    if (!modernPacing || !engineRate)
        return;
    const PacingSummary summary = pacingSummary(second);
    const WorldLimits limits = worldLimits(summary);
    const auto& r = limits.rates;
    perf->writeKindLine('l', frame, ms,
                        formatCut(320, "%s %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.3f %.3f %.3f",
                                  limitTraceWord(limits.bound), limits.boundRate, r[0], r[1], r[2], r[3], r[4], r[5],
                                  r[6], summary.costMs, summary.lagMs, summary.lateMs));
}

} // namespace qv
