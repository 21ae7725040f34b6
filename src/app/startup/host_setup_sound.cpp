#include "app/startup/host_setup.h"

#include <string>
#include <vector>

#include "app/pacing/pace_record.h"
#include "app/sound/sound_report.h"
#include "base/time_units.h"
#include "platform/clock.h"

namespace qv {

void HostSetup::noteSound(bool paced)
{
    if (!soundReport || !perf)
        return;
    soundReport->noteFrame(paced);
    const double now = monotonicMs();
    std::string line;
    std::vector<std::string> events;
    if (!soundReport->report(now, &line, &events))
        return;
    const uint64_t frame = frameNumber();
    perf->writeKindLine('a', frame, now, line);
    for (const std::string& event : events)
        perf->writeEvent(frame, now, "sound: " + event);
}

} // namespace qv
