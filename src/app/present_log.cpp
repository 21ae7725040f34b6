#include "app/present_log.h"

#include "render/renderer.h"

namespace qv {

PresentStats PresentLog::writePresent(IRenderer& renderer, const PresentAsk& ask, const PresentLine& line)
{
    renderer.present(ask);
    PresentStats stats = renderer.presentStats();
    if (stats.presentCount != 0)
        ring_[stats.presentCount % ring_.size()] = {stats.presentCount, line.interval, line.world, line.ms};
    if (record)
        record->writePresent(line);
    lastStats = stats;
    return stats;
}

PresentSync PresentLog::writeSync(const PresentStats& stats)
{
    lastStats = stats;
    PresentSync sync;
    if (stats.presentCount == 0 || stats.presentCount == lastPresentCount_)
        return sync;
    if (lastPresentCount_ != 0 && stats.presentCount == lastPresentCount_ + 1 &&
        stats.refreshCount > lastRefreshCount_) {
        sync.consecutive = true;
        sync.refreshes = int32_t(stats.refreshCount - lastRefreshCount_);
        const Sent& before = ring_[lastPresentCount_ % ring_.size()];
        if (before.presentCount == lastPresentCount_ && before.interval > 0) {
            sync.asked = before.interval;
            sync.world = before.world;
        }
    }
    lastPresentCount_ = stats.presentCount;
    lastRefreshCount_ = stats.refreshCount;
    return sync;
}

} // namespace qv
