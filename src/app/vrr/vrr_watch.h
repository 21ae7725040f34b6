#pragma once

// The variable-refresh watch: asks the display drivers, on a thread of its own, whether the
// window's display refreshes at a variable rate for it, and keeps the last answer where the
// display pacer reads it without waiting.

#include "app/vrr/vrr_source.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv {

class VrrWatch {
public:
    struct Entry {
        std::unique_ptr<VrrSource> source;
        bool opened = false;
        bool openOk = false;
        std::string openError;
    };

    // The NVIDIA, AMD and Intel sources; nothing is loaded and no thread starts.
    VrrWatch();
    explicit VrrWatch(std::vector<std::unique_ptr<VrrSource>> sources);
    ~VrrWatch();
    VrrWatch(const VrrWatch&) = delete;
    VrrWatch& operator=(const VrrWatch&) = delete;

    // The pacer's ask, once a frame on the main thread: never waits for a driver.
    VrrState ask(plat::MonitorId newMonitor);
    // The window came to the front, left it or moved: the drivers are asked again.
    void askAgain();
    // One pass over the sources, on the query thread.
    VrrState askDrivers(plat::MonitorId asked, bool fresh);
    // The long line of the pacing report.
    std::string driverWord() const;
    // Every source was opened and none could be: no vendor's library answers on this machine.
    bool noSourceOpens() const;

    // Names a monitor for the drivers; false when it has none. Set before the first ask.
    std::function<bool(plat::MonitorId, VrrDisplay&)> findDisplay;

    std::atomic<plat::MonitorId> monitor{0};
    std::atomic<VrrState> state{VrrState::Unanswered};
    std::atomic<int64_t> lastAskMs{0};
    std::atomic<int32_t> generation{0};
    bool started = false;
    std::thread thread;
    std::vector<Entry> entries;
    Entry* lastSource = nullptr;
    VrrDisplay display;
    mutable std::mutex mutex;
    std::condition_variable wake;
    // Under the mutex from here on.
    bool stop = false;
    double lastQueryMs = 0.0;
    double longestQueryMs = 0.0;
    uint64_t asks = 0;
    uint64_t unanswered = 0;
    VrrState lastState = VrrState::Unanswered;
    std::string sourceLabel;
    std::string detail;
    std::string reason;
    bool noSource = false;

private:
    void run();
    void record(const Entry* source, VrrState answer, const std::string& answerDetail, const std::string& answerReason,
                int64_t ns);
};

// The short status text of the variable refresh.
std::string vrrStatusReport(const VrrWatch& watch);
// How long the query thread waits before the next pass: a second while the answer is new or
// changing, or says on for the display but not following this window; else ten seconds.
int64_t vrrAskDelayMs(int32_t equalRun, VrrState answer);
// Steady-clock milliseconds, as the watch measures its asks.
int64_t vrrNowMs();

} // namespace qv
