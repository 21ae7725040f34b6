#pragma once

// The host's side of the pictures' thread: it lends the renderer through its lease, takes
// it back before the main thread touches a backend (explicitly, or through the renderer
// set's access hook when the main thread reaches one without asking), reports recalls
// that wait long, and answers the debug port's `threads`.

#include "app/pictures_words.h"
#include "app/render_lease.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class GraphicsSettings;
class Presentation;

class HostPictures {
public:
    // What the host pictures tell and ask beyond the lease; each may stay empty.
    struct Reach {
        // Where the pictures' loop stands, while the renderer is lent.
        std::function<std::string()> loopState;
        // Writes an event into the performance record.
        std::function<void(const std::string&)> writeEvent;
        // The pictures' loop's totals line of the `threads` report.
        std::function<std::string()> loopTotals;
    };

    HostPictures(const GraphicsSettings& settings, Presentation& presentation, Reach reach);
    ~HostPictures();
    HostPictures(const HostPictures&) = delete;
    HostPictures& operator=(const HostPictures&) = delete;

    std::string threadSetting() const;
    ThreadMode threadMode() const;

    // Starts the pictures' thread with its job unless it runs; false (and no lend for the
    // rest of the run) when it cannot be started.
    bool startThread(RenderLease::Job job);
    // Lends the renderer for this vblank's pictures; then, after a `threads reach`, reaches
    // the backend once without asking, so the access hook takes it back.
    void lend();
    // Takes the renderer back; the ms waited.
    double recall(const std::string& reason);
    // The `threads` command's reply.
    std::string threadsCommand(const std::string& argument);

    bool couldNotStart() const { return couldNotStart_; }
    uint64_t watchdogReports() const { return watchdogReports_; }
    const std::string& lastWatchdog() const { return lastWatchdog_; }
    uint64_t unaskedRecalls() const { return unaskedRecalls_; }
    // The recall waits since last asked, zeroed as they are read.
    double takeRecallWaitMs();
    RenderLease& lease() { return lease_; }

private:
    double recallFor(const std::string& reason);
    void onAccess();
    std::string threadsReport();

    const GraphicsSettings& settings_;
    Presentation& presentation_;
    Reach reach_;
    RenderLease lease_;
    double recallWaitMs_ = 0.0;
    bool couldNotStart_ = false;
    uint64_t watchdogReports_ = 0;
    std::string lastWatchdog_;
    uint64_t unaskedRecalls_ = 0;
    bool unaskedPending_ = false;
    double unaskedWaitMs_ = 0.0;
    bool reachOnce_ = false;
};

} // namespace qv
