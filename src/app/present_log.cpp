#include "app/present_log.h"

#include "render/renderer.h"

namespace qv {

PresentStats PresentLog::writePresent(IRenderer& renderer, const PresentAsk& ask, const PresentLine& line)
{
    renderer.present(ask);
    PresentStats stats = renderer.presentStats();
    if (record)
        record->writePresent(line);
    lastStats = stats;
    return stats;
}

void PresentLog::writeSync(const PresentStats& stats)
{
    lastStats = stats;
}

} // namespace qv
