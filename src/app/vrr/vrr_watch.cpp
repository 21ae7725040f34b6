// The variable-refresh watch and its query thread.

#include "app/vrr/vrr_watch.h"

#include "base/format_text.h"

#include <algorithm>
#include <chrono>

namespace qv {

namespace {

using Steady = std::chrono::steady_clock;

std::vector<std::unique_ptr<VrrSource>> vendorSources()
{
    std::vector<std::unique_ptr<VrrSource>> sources;
    sources.push_back(makeNvidiaVrrSource());
    sources.push_back(makeAmdVrrSource());
    sources.push_back(makeIntelVrrSource());
    return sources;
}

} // namespace

int64_t vrrNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now().time_since_epoch()).count();
}

int64_t vrrAskDelayMs(int32_t equalRun, VrrState answer)
{
    return equalRun < 3 || answer == VrrState::OnNotFollowing ? 1000 : 10000;
}

VrrWatch::VrrWatch() : VrrWatch(vendorSources()) {}

VrrWatch::VrrWatch(std::vector<std::unique_ptr<VrrSource>> sources)
{
    for (auto& source : sources)
        entries.push_back(Entry{std::move(source), false, false, {}});
}

VrrWatch::~VrrWatch()
{
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

VrrState VrrWatch::ask(plat::MonitorId newMonitor)
{
    const int64_t now = vrrNowMs();
    int64_t previous = 0;
    bool moved = false;
    {
        // Under the lock: the query thread looks at the monitor and goes to sleep in one
        // step, so a change made between the two would not wake it until its next pass.
        std::lock_guard lock(mutex);
        previous = lastAskMs.exchange(now);
        moved = monitor.exchange(newMonitor) != newMonitor;
        if (moved)
            state = VrrState::Unanswered;
    }
    if (moved)
        wake.notify_all();
    else if (now - previous > 1000)
        askAgain();
    if (!started) {
        started = true;
        thread = std::thread([this] { run(); });
    }
    return state;
}

void VrrWatch::askAgain()
{
    {
        std::lock_guard lock(mutex);
        generation.fetch_add(1);
    }
    wake.notify_all();
}

VrrState VrrWatch::askDrivers(plat::MonitorId asked, bool fresh)
{
    if (fresh) {
        lastSource = nullptr;
        if (!findDisplay || !findDisplay(asked, display)) {
            record(nullptr, VrrState::Unanswered, {}, "the window's monitor has no name to ask by", 0);
            return VrrState::Unanswered;
        }
    }
    std::string reasons;
    const Steady::time_point start = Steady::now();
    const auto elapsed = [&start] {
        return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - start).count());
    };
    for (Entry& entry : entries) {
        if (lastSource && lastSource != &entry)
            continue;
        if (!entry.opened) {
            entry.opened = true;
            entry.openOk = entry.source->open(entry.openError);
        }
        std::string answerDetail;
        std::string answerReason = entry.openError;
        if (entry.openOk) {
            const VrrState s = entry.source->queryDisplay(display, fresh || !lastSource, answerDetail, answerReason);
            if (s != VrrState::Unanswered) {
                lastSource = &entry;
                record(&entry, s, answerDetail, {}, elapsed());
                return s;
            }
        }
        if (!answerReason.empty())
            reasons += (reasons.empty() ? "" : "; ") + answerReason;
        if (lastSource) {
            lastSource = nullptr;
            break;
        }
    }
    record(nullptr, VrrState::Unanswered, {}, reasons, elapsed());
    return VrrState::Unanswered;
}

void VrrWatch::record(const Entry* source, VrrState answer, const std::string& answerDetail,
                      const std::string& answerReason, int64_t ns)
{
    std::lock_guard lock(mutex);
    lastState = answer;
    ++asks;
    if (answer == VrrState::Unanswered)
        ++unanswered;
    lastQueryMs = double(ns) / 1e6;
    longestQueryMs = std::max(longestQueryMs, lastQueryMs);
    if (source)
        sourceLabel = std::string(source->source->vendor()) + ", " + source->source->apiName();
    detail = answerDetail;
    reason = answerReason;
    noSource = !entries.empty() && std::all_of(entries.begin(), entries.end(),
                                               [](const Entry& entry) { return entry.opened && !entry.openOk; });
}

bool VrrWatch::noSourceOpens() const
{
    std::lock_guard lock(mutex);
    return noSource;
}

void VrrWatch::run()
{
    bool first = true;
    plat::MonitorId previousMonitor = 0;
    VrrState previousState = VrrState::Unanswered;
    int32_t equalRun = 0;
    std::unique_lock lock(mutex);
    while (!stop) {
        if (vrrNowMs() - lastAskMs > 1000) {
            state = VrrState::Unanswered;
            wake.wait(lock, [this] { return stop || vrrNowMs() - lastAskMs <= 1000; });
            if (stop)
                return;
        }
        const int32_t g = generation;
        const plat::MonitorId m = monitor;
        lock.unlock();
        const bool freshPass = first || m != previousMonitor;
        const VrrState s = askDrivers(m, freshPass);
        equalRun = freshPass || s != previousState ? 1 : equalRun + 1;
        lock.lock();
        // An answer for a monitor the window has left meanwhile is not kept.
        if (monitor == m)
            state = s;
        if (stop)
            return;
        const auto delay = std::chrono::milliseconds(vrrAskDelayMs(equalRun, s));
        const Steady::time_point now = Steady::now();
        const Steady::time_point deadline = Steady::time_point::max() - now < delay ? Steady::time_point::max()
                                                                                    : now + delay;
        wake.wait_until(lock, deadline, [&] { return stop || monitor != m || generation != g; });
        if (stop)
            return;
        if (generation != g)
            equalRun = 0;
        previousState = s;
        previousMonitor = m;
        first = false;
    }
}

std::string VrrWatch::driverWord() const
{
    std::lock_guard lock(mutex);
    if (sourceLabel.empty())
        return "the driver's word on variable refresh: none - " +
               (reason.empty() ? std::string("not asked yet") : reason);
    return formatCut(720,
                     "the driver's word on variable refresh (%s, asked on a thread of its own): %s%s%s; asked %llu "
                     "times, %llu unanswered, the last answer in %.2f ms, the longest %.2f%s%s",
                     sourceLabel.c_str(), vrrStateWord(lastState), detail.empty() ? "" : " - ", detail.c_str(),
                     (unsigned long long)asks, (unsigned long long)unanswered, lastQueryMs, longestQueryMs,
                     reason.empty() ? "" : "; ", reason.c_str());
}

std::string vrrStatusReport(const VrrWatch& watch)
{
    std::lock_guard lock(watch.mutex);
    if (watch.asks == 0)
        return "not asked yet";
    if (watch.lastState != VrrState::Unanswered)
        return watch.sourceLabel + ": " + vrrStateWord(watch.lastState) +
               (watch.detail.empty() ? "" : " - " + watch.detail);
    return "no driver answers - " + (watch.reason.empty() ? std::string("none says why") : watch.reason);
}

} // namespace qv
