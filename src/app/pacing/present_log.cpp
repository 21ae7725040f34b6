#include "app/pacing/present_log.h"

#include "render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace qv {

namespace {

using ull = unsigned long long;

constexpr double slowFloorMs = 8.0;
constexpr double slowTimes = 3.0;
constexpr double meanWeight = 32.0;

} // namespace

void PresentLog::useClock(FrameClock::Source* source)
{
    clock_ = source;
}

void PresentLog::attach(PaceRecord* record, std::function<void(std::string&)> posingReport)
{
    record_ = record;
    posingReport_ = std::move(posingReport);
}

double PresentLog::nowMs() const
{
    const int64_t ns = clock_ ? clock_->now()
                              : std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
    return double(ns) / 1e6;
}

PresentStats PresentLog::writePresent(IRenderer& renderer, const PresentAsk& ask, const PresentLine& line)
{
    renderer.present(ask);
    PresentStats stats = renderer.presentStats();
    // Kept by the chain's count of the present just made, which the display's count of the
    // presents shown reaches later (writeSync looks it up by that).
    if (stats.lastPresentCount != 0)
        ring_[stats.lastPresentCount % ring_.size()] = {stats.lastPresentCount, line.interval, line.world, line.ms};
    const double now = nowMs();
    if (record_) {
        PresentLine made = line;
        made.presentCount = stats.lastPresentCount;
        made.presentMs = now - line.ms;
        made.gpuMs = stats.gpuMs;
        record_->writePresent(made);
        slowPresent(stats, line.frame, made.presentMs, line.posingMs, line.ms);
    }
    lastStats_ = stats;
    return stats;
}

PresentSync PresentLog::writeSync(const PresentStats& stats)
{
    lastStats_ = stats;
    PresentSync sync;
    if (stats.presentCount == 0 || stats.presentCount == lastPresentCount_)
        return sync;
    if (lastPresentCount_ != 0 && stats.presentCount == lastPresentCount_ + 1 &&
        stats.refreshCount > lastRefreshCount_) {
        sync.consecutive = true;
        sync.refreshes = int32_t(stats.refreshCount - lastRefreshCount_);
        ++seenShown_;
        const Sent& before = ring_[lastPresentCount_ % ring_.size()];
        if (before.presentCount == lastPresentCount_) {
            if (before.interval > 0) {
                sync.asked = before.interval;
                sync.world = before.world;
                if (sync.refreshes > before.interval)
                    ++heldLonger_;
            }
            if (before.ms > 0.0 && lastSyncMs_ > 0.0)
                sync.latencyMs = lastSyncMs_ - before.ms;
        }
        if (record_) {
            char line[96];
            std::snprintf(line, sizeof line, "s %llu %llu %d", ull(lastPresentCount_), ull(lastRefreshCount_),
                          sync.refreshes);
            record_->writeLine(line);
        }
    }
    lastPresentCount_ = stats.presentCount;
    lastRefreshCount_ = stats.refreshCount;
    lastSyncMs_ = stats.refreshMs;
    return sync;
}

void PresentLog::slowPresent(const PresentStats& stats, uint64_t frame, double presentMs, double posingMs,
                             double timeMs)
{
    const bool slow = meanPresentMs_ > 0.0 && presentMs > std::max(slowTimes * meanPresentMs_, slowFloorMs);
    meanPresentMs_ = meanPresentMs_ > 0.0 ? meanPresentMs_ + (presentMs - meanPresentMs_) / meanWeight : presentMs;
    if (!slow || !record_)
        return;
    if (posingMs >= 1.0 && posingReport_) {
        std::string text;
        posingReport_(text);
        record_->writeEvent(frame, timeMs, "the slow present's posing: " + text);
    }
    if (stats.drawSteps[0].name) {
        std::string text = "the slow present's draw, each step with what of it the thread ran:";
        for (const PresentDrawStep& step : stats.drawSteps) {
            if (!step.name)
                break;
            char piece[128];
            std::snprintf(piece, sizeof piece, " %s %.1f ms (ran %.1f),", step.name, step.ms, step.ranMs);
            text += piece;
        }
        text.back() = ' ';
        record_->writeEvent(frame, timeMs, text);
    }
    const auto count = [&](int i) { return ull(stats.work[i].count - lastStats_.work[i].count); };
    const auto ms = [&](int i) { return stats.work[i].ms - lastStats_.work[i].ms; };
    const double* p = stats.phaseMs;
    char line[760];
    std::snprintf(line, sizeof line,
                  "a slow present: %.1f ms (presents take %.1f) - posing the world %.1f, build %.1f, textures %.1f, "
                  "draw %.1f, scan-out %.1f, present %.1f, waiting for the GPU %.1f; since the present before, made on "
                  "the frame's thread: %llu pipeline(s) %.1f ms, %llu model asset(s) %.1f ms, %llu paint(s) %.1f ms; "
                  "in the device's layer: %llu wait(s) for the GPU %.1f ms, %llu texture(s) made %.1f ms, %llu "
                  "resource(s) let go %.1f ms",
                  presentMs, meanPresentMs_, posingMs, p[0], p[1], p[2], p[3], p[4], p[5], count(0), ms(0), count(1),
                  ms(1), count(2), ms(2), count(3), ms(3), count(4), ms(4), count(5), ms(5));
    record_->writeEvent(frame, timeMs, line);
}

} // namespace qv
