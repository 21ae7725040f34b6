#include "render/d3d12/upscale/d3d12_reflex_pacer.h"

#include "base/format_text.h"
#include "platform/clock.h"
#include "platform/streamline.h"
#include "render/d3d12/device/d3d12_device_door.h"

#include <algorithm>
#include <vector>

namespace qv {
namespace {

// PC Latency's markers.
constexpr uint32_t kSimStart = 0;
constexpr uint32_t kSimEnd = 1;
constexpr uint32_t kSubmitStart = 2;
constexpr uint32_t kSubmitEnd = 3;
constexpr uint32_t kPresentStart = 4;
constexpr uint32_t kPresentEnd = 5;

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[size_t(double(values.size() - 1) * p)];
}

double msAfter(uint64_t stamp, uint64_t start)
{
    return stamp == 0 ? -1.0 : (double(stamp) - double(start)) / 1000.0;
}

} // namespace

void ReflexPacer::start(D3D12Streamline* link, int32_t modeSetting)
{
    stop();
    link_ = link;
    mode_ = modeSetting == 2 ? 2u : 1u;
    sleepEvent_ = std::make_unique<plat::Event>(plat::Event::Reset::manual, true);
    {
        const std::lock_guard<std::mutex> hold(sleepLock_);
        stopAsked_ = false;
        sleepAsked_ = false;
        busy_ = false;
    }
    worker_ = std::thread([this] { reflexSleepThread(); });
    started_ = link != nullptr;
}

void ReflexPacer::takeMode(int32_t modeSetting)
{
    if (modeSetting == 0 || uint32_t(modeSetting) == mode_)
        return;
    mode_ = uint32_t(modeSetting);
    if (started_ && on_ && link_)
        static_cast<void>(link_->setReflexMode(int32_t(mode_)));
}

void ReflexPacer::closeBegunPicture()
{
    if (phase_ == 0 || presentPending_)
        return;
    ++frameIndex_;
    ++neverPresented_;
    phase_ = 0;
}

void ReflexPacer::setLowLatency(bool on, bool pacedChain, int32_t modeSetting)
{
    takeMode(modeSetting);
    const bool wanted = on && pacedChain && modeSetting != 0;
    if (!started_ || wanted == on_)
        return;
    if (wanted && !told_) {
        if (!link_->turnOnReflex(mode_, reason_)) {
            started_ = false; // Reflex gives up for the run; the reason stays
            return;
        }
        told_ = true;
        markersAllowed_ = true;
    } else if (!link_->setReflexMode(wanted ? int32_t(mode_) : 0)) {
        reason_ = "slReflexSetOptions refused as the mode was changed";
        started_ = false;
        on_ = false;
        closeBegunPicture();
        framePathOn_ = false;
        return;
    }
    on_ = wanted;
    closeBegunPicture();
    framePathOn_ = wanted;
    if (wanted)
        requestSleep(frameIndex_);
    ++toggles_;
}

void ReflexPacer::mark(uint32_t marker)
{
    if (link_)
        static_cast<void>(link_->setReflexMarker(frameIndex_, int32_t(marker)));
}

void ReflexPacer::markLowLatencyFrame(int32_t modeSetting)
{
    takeMode(modeSetting);
    if (!started_ || !on_ || !markersAllowed_ || !framePathOn_ || presentPending_)
        return;
    if (phase_ != 0) {
        // The host began a picture over one never presented: that one's index is left behind.
        ++frameIndex_;
        ++neverPresented_;
    }
    phase_ = 1;
    mark(kSimStart);
    ++begun_;
}

void ReflexPacer::markSubmitStart()
{
    if (!started_ || phase_ != 1)
        return;
    mark(kSimEnd);
    mark(kSubmitStart);
    phase_ = 2;
}

void ReflexPacer::markFrameEnd()
{
    if (!started_)
        return;
    // A frame whose submission was never marked is marked begun first, then ended.
    if (phase_ == 1)
        markSubmitStart();
    if (phase_ == 2) {
        mark(kSubmitEnd);
        phase_ = 3;
    }
}

void ReflexPacer::notePresent(bool noRoom, bool idleMarking)
{
    if (phase_ != 0 && noRoom)
        ++beforeRoom_;
    idleMarking_ = idleMarking;
}

void ReflexPacer::markPresentStart()
{
    if (!started_)
        return;
    presentPending_ = false;
    if (!markersAllowed_)
        return;
    if (phase_ == 0) {
        if (!idleMarking_)
            return; // a picture not begun under Reflex is sent nothing
        const int64_t begin = plat::monotonicNs();
        for (uint32_t marker = kSimStart; marker <= kSubmitEnd; ++marker)
            mark(marker);
        mark(kPresentStart);
        markerMs_ += double(plat::monotonicNs() - begin) / 1e6;
        pictureMarkedWhole_ = true;
    } else {
        if (phase_ == 1)
            markSubmitStart();
        if (phase_ == 2)
            mark(kSubmitEnd);
        phase_ = 3;
        mark(kPresentStart);
        pictureMarkedWhole_ = false;
    }
    presentPending_ = true;
}

void ReflexPacer::markPresentEnd()
{
    if (!started_ || !presentPending_)
        return;
    mark(kPresentEnd);
    presentPending_ = false;
    phase_ = 0;
    ++frameIndex_;
    ++(pictureMarkedWhole_ ? markedWhole_ : presented_);
    if (!on_)
        ++sleepsWhileOff_;
    requestSleep(frameIndex_);
}

void ReflexPacer::requestSleep(uint32_t index)
{
    const std::lock_guard<std::mutex> hold(sleepLock_);
    if (sleepEvent_)
        sleepEvent_->reset();
    askedIndex_ = index;
    sleepAsked_ = true;
    if (!busy_) {
        busy_ = true;
        wake_.notify_one();
    }
}

void ReflexPacer::reflexSleepThread()
{
    std::unique_lock<std::mutex> hold(sleepLock_);
    for (;;) {
        wake_.wait(hold, [this] { return stopAsked_ || sleepAsked_; });
        if (stopAsked_)
            return;
        sleepAsked_ = false;
        const uint32_t index = askedIndex_;
        hold.unlock();
        const int64_t begin = plat::monotonicNs();
        const bool slept = link_ && link_->reflexSleep(index);
        const double ms = double(plat::monotonicNs() - begin) / 1e6;
        hold.lock();
        if (slept) {
            ++sleeps_;
            sleepMs_ += ms;
            longestMs_ = std::max(longestMs_, ms);
        } else {
            ++refused_;
        }
        if (!sleepAsked_) {
            busy_ = false;
            sleepEvent_->set();
        }
    }
}

bool ReflexPacer::waitLowLatency(double ms)
{
    if (!on_ || !sleepEvent_)
        return true;
    const double wait = ms > 0.0 ? std::min(ms, 1000.0) : 0.0;
    return sleepEvent_->wait(int64_t(wait * 1e6));
}

void ReflexPacer::stop()
{
    if (worker_.joinable()) {
        {
            const std::lock_guard<std::mutex> hold(sleepLock_);
            stopAsked_ = true;
        }
        wake_.notify_one();
        worker_.join();
    }
    if (link_ && started_ && told_)
        static_cast<void>(link_->setReflexMode(0));
    sleepEvent_.reset();
    started_ = false;
    on_ = false;
    markersAllowed_ = false;
    framePathOn_ = false;
    idleMarking_ = false;
    frameIndex_ = firstFrameIndex;
    begun_ = 0;
    presented_ = 0;
    markedWhole_ = 0;
    neverPresented_ = 0;
    phase_ = 0;
    presentPending_ = false;
}

uint64_t ReflexPacer::sleeps() const
{
    const std::lock_guard<std::mutex> hold(sleepLock_);
    return sleeps_;
}

uint64_t ReflexPacer::refusedSleeps() const
{
    const std::lock_guard<std::mutex> hold(sleepLock_);
    return refused_;
}

std::string ReflexPacer::describe(const std::string& creationReason) const
{
    if (!started_) {
        std::string text = "reflex: not available: ";
        if (!reason_.empty())
            text += reason_ + " (found as the first picture was to be begun under it)";
        else if (!creationReason.empty())
            text += creationReason;
        else
            text += "not asked for";
        return text;
    }
    uint64_t sleeps = 0, refused = 0;
    double total = 0.0, longest = 0.0;
    {
        const std::lock_guard<std::mutex> hold(sleepLock_);
        sleeps = sleeps_;
        refused = refused_;
        total = sleepMs_;
        longest = longestMs_;
    }
    std::string text = strprintf(
        "reflex: %s, %s; %llu pictures begun when the driver said, %llu presented, turned on or off %llu times; the "
        "driver's sleeps %llu (%.2f ms on average, %.2f at most; %llu refused); %llu presented before the chain said "
        "it had room (the picture before not yet drawn or taken)",
        mode_ == 2 ? "Low Latency with Boost" : "Low Latency",
        on_ ? "on now" : "off now (renderer.reflex off, or the world not unlocked)",
        static_cast<unsigned long long>(begun_), static_cast<unsigned long long>(presented_),
        static_cast<unsigned long long>(toggles_), static_cast<unsigned long long>(sleeps),
        sleeps ? total / double(sleeps) : 0.0, longest, static_cast<unsigned long long>(refused),
        static_cast<unsigned long long>(beforeRoom_));
    if (!told_)
        return text + "; the driver not told of Reflex: no picture has been begun under it in this run";
    text += "; the driver told of Reflex (its mode set) as the first picture was begun under it";
    text += strprintf("; %llu pictures not begun under it marked whole at their present and %llu sleeps asked after "
                      "them%s (the markers %.3f ms a picture); %llu frame IDs begun and never presented",
                      static_cast<unsigned long long>(markedWhole_), static_cast<unsigned long long>(sleepsWhileOff_),
                      idleMarking_ ? " - debug.reflex_idle is 1: the library's guide's way, which the engine does not "
                                     "take"
                                   : " (such pictures are sent nothing)",
                      markedWhole_ ? markerMs_ / double(markedWhole_) : 0.0,
                      static_cast<unsigned long long>(neverPresented_));
    plat::sl::ReflexState state;
    if (link_ && link_->reflexState(state) && state.latencyReportAvailable) {
        std::vector<double> toGpuEnd, gpuActive;
        for (const plat::sl::ReflexFrameReport& frame : state.frames)
            if (frame.frameId != 0 && frame.simStart < frame.gpuEnd) {
                toGpuEnd.push_back(double(frame.gpuEnd - frame.simStart) / 1000.0);
                gpuActive.push_back(double(frame.gpuActiveUs) / 1000.0);
            }
        if (!toGpuEnd.empty())
            text += strprintf(
                "; the driver's last %zu frames: simulation to the GPU's end p50 %.1f ms, p95 %.1f; the GPU's time p50 "
                "%.1f ms",
                toGpuEnd.size(), percentile(toGpuEnd, 0.5), percentile(toGpuEnd, 0.95), percentile(gpuActive, 0.5));
    }
    return text;
}

std::string ReflexPacer::describeDriverFrames() const
{
    plat::sl::ReflexState state;
    if (!started_ || !link_ || !link_->reflexState(state))
        return "reflex: not available\n";
    if (!told_)
        return "reflex: the driver not told of it: no picture has been begun under it in this run\n";
    if (!state.latencyReportAvailable)
        return "reflex: no report from the driver yet\n";
    std::string text = "reflex: the driver's last frames, ms from each one's simulation start; gpu active ms\n"
                       "  frame      sim-end  submit      present      driver       queue        gpu          "
                       "active  since the last\n";
    uint64_t last = 0;
    for (const plat::sl::ReflexFrameReport& f : state.frames) {
        if (f.frameId == 0 || f.simStart == 0)
            continue;
        const double since = last == 0 ? 0.0 : (double(f.simStart) - double(last)) / 1000.0;
        last = f.simStart;
        text += strprintf(
            "  %-10llu %6.1f  %5.1f %5.1f  %5.1f %5.1f  %5.1f %5.1f  %5.1f %5.1f  %5.1f %5.1f  %6.1f  %6.1f\n",
            static_cast<unsigned long long>(f.frameId), msAfter(f.simEnd, f.simStart),
            msAfter(f.submitStart, f.simStart), msAfter(f.submitEnd, f.simStart), msAfter(f.presentStart, f.simStart),
            msAfter(f.presentEnd, f.simStart), msAfter(f.driverStart, f.simStart), msAfter(f.driverEnd, f.simStart),
            msAfter(f.queueStart, f.simStart), msAfter(f.queueEnd, f.simStart), msAfter(f.gpuStart, f.simStart),
            msAfter(f.gpuEnd, f.simStart), double(f.gpuActiveUs) / 1000.0, since);
    }
    return text;
}

} // namespace qv
