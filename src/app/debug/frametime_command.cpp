// The frametime command and its three reports over the held samples of the frame pace record.

#include "app/debug/frametime_command.h"

#include "app/pacing/display_pacer.h"
#include "app/pacing/frame_pace.h"
#include "base/format_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

// The times of the new pictures in age order.
std::vector<double> newPictureTimes(const FramePace& pace)
{
    std::vector<double> times;
    for (int32_t i = 1; i < pace.count(); ++i) {
        const FramePace::Sample& s = pace.held(i);
        if (s.displayLine != pace.held(i - 1).displayLine)
            times.push_back(s.sinceStartMs + s.presentLagMs);
    }
    return times;
}

float percentile(const std::vector<float>& sorted, double p)
{
    const size_t n = sorted.size();
    return sorted[std::min(size_t(std::floor(double(n - 1) * p + 0.5)), n - 1)];
}

} // namespace

std::string frametimeLog(const FramePace& pace, int64_t n)
{
    if (pace.count() == 0)
        return "frametime log: no paced frames yet\n";
    const int64_t lines = std::max<int64_t>(std::min<int64_t>(n, pace.count()), 1);
    std::string out =
        "frame  clock ms  presented ms  interval  guest  wait  present  drew  shown  to refresh  new picture after\n";
    bool haveNew = false;
    double lastNew = 0.0;
    for (int32_t i = 0; i < pace.count(); ++i) {
        const FramePace::Sample& s = pace.held(i);
        const bool isNew = i > 0 && s.displayLine != pace.held(i - 1).displayLine;
        const double time = s.sinceStartMs + s.presentLagMs;
        if (i >= pace.count() - lines) {
            std::string line = formatCut(200, "%llu  %.3f  %.2f  %.2f  %.2f  %.2f  %.2f  %s  %u  %.2f",
                                         (unsigned long long)s.frame, s.sinceStartMs + double(pace.runStart()) / 1e6,
                                         s.sinceStartMs, s.intervalMs, s.markGapMs, s.waitedMs, s.presentLagMs,
                                         s.hasCommands ? "yes" : "no", unsigned(s.displayLine), s.toVblankMs);
            if (isNew) {
                line += "  new";
                if (haveNew)
                    line += formatCut(65, " %.2f ms", time - lastNew);
            }
            out += line.substr(0, 199) + "\n";
        }
        if (isNew) {
            haveNew = true;
            lastNew = time;
        }
    }
    return out;
}

std::string frametimeSummary(const FramePace& pace)
{
    if (pace.count() == 0)
        return "frametime: no paced frames yet (a seek or a pause is not counted)\n";
    std::vector<float> intervals, work;
    double intervalSum = 0.0, workSum = 0.0;
    int late = 0, twoTicks = 0;
    for (int32_t i = 0; i < pace.count(); ++i) {
        const FramePace::Sample& s = pace.held(i);
        intervals.push_back(float(s.intervalMs));
        work.push_back(float(s.intervalMs - s.waitedMs));
        intervalSum += intervals.back();
        workSum += work.back();
        late += s.intervalMs > 17.5;
        twoTicks += s.intervalMs > 34.0;
    }
    std::sort(intervals.begin(), intervals.end());
    std::sort(work.begin(), work.end());
    const double n = pace.count();
    return formatCut(512,
                     "frametime over %d paced frames: interval mean %.2f ms (%.1f a second), p50 %.2f, p95 %.2f, "
                     "p99 %.2f, max %.2f; work mean %.2f ms, p50 %.2f, p95 %.2f, p99 %.2f, max %.2f; %d late "
                     "(over 17.5 ms), %d over two ticks (34 ms)\n",
                     pace.count(), intervalSum / n, n * 1000 / intervalSum, percentile(intervals, 0.5),
                     percentile(intervals, 0.95), percentile(intervals, 0.99), intervals.back(), workSum / n,
                     percentile(work, 0.5), percentile(work, 0.95), percentile(work, 0.99), work.back(), late,
                     twoTicks) +
           newPicturesLine(pace);
}

std::string newPicturesLine(const FramePace& pace)
{
    const std::vector<double> times = newPictureTimes(pace);
    if (times.size() < 2)
        return "new pictures: none shown (the display never changed rectangle)\n";
    std::vector<double> gaps;
    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    const size_t n = gaps.size();
    double sum = 0.0;
    for (double g : gaps)
        sum += g;
    const double mean = sum / double(n);
    double squares = 0.0;
    for (double g : gaps)
        squares += (g - mean) * (g - mean);
    std::sort(gaps.begin(), gaps.end());
    return formatCut(256,
                     "new pictures: %zu gaps, mean %.2f ms, deviation %.2f, least %.2f, p5 %.2f, p95 %.2f, most "
                     "%.2f\n",
                     n, mean, std::sqrt(squares / double(n)), gaps.front(), gaps[n / 20], gaps[n - n / 20 - 1],
                     gaps.back());
}

DebugHost::Command frametimeCommand(FramePace& pace, DisplayPacer& pacer, std::function<std::string()> report)
{
    auto handler = [&pace, &pacer, report = std::move(report)](const std::string& arguments, std::string* reply) {
        if (arguments == "clear") {
            pace.clear(pacer.clock().source().now());
            *reply = "frametime cleared\n";
        } else if (arguments.compare(0, 3, "log") == 0) {
            const int64_t n = arguments.size() >= 5 ? std::strtoll(arguments.c_str() + 4, nullptr, 10) : 120;
            *reply = frametimeLog(pace, n);
        } else if (arguments == "lock on" || arguments == "lock off") {
            pacer.lockToRefresh(arguments == "lock on");
            *reply = std::string("frametime lock ") + (pacer.clock().state().lockOn ? "on" : "off") + "\n";
        } else if (arguments == "schedule on" || arguments == "schedule off") {
            pacer.wantPreciseSleeps(arguments == "schedule on");
            *reply = std::string("frametime schedule ") + (pacer.clock().state().preciseWanted ? "on" : "off") +
                     " (from the next vblank of the modern pacing)\n";
        } else {
            *reply = frametimeSummary(pace) + (report ? report() : std::string());
        }
        return true;
    };
    return {"frametime",
            "[clear | log [N] | lock on|off | schedule on|off]  each paced frame's interval and work, as percentiles; "
            "log: the last N ticks one by one; lock: the ticks kept against the display's refresh; schedule: the "
            "modern pacing's timer and what it asks of Windows, for an A/B",
            handler};
}

} // namespace qv
