#pragma once
// Reflex's pacing of the world's pictures: each picture's stages marked for the driver
// (simulation, render submission, present), the low-latency mode turned on and off as the
// host's pacing asks, and, after each present, a worker thread that sleeps in the driver
// until the next picture should begin while the frame loop waits for that sleep to end.
// Reflex is started only when device creation started it through the vendor link; without
// it every step here does nothing, which is what this platform always has.

#include "platform/events.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qv {

class D3D12Streamline;

class ReflexPacer {
public:
    static constexpr uint32_t firstFrameIndex = 1u << 30;

    ReflexPacer() = default;
    ~ReflexPacer() { stop(); }
    ReflexPacer(const ReflexPacer&) = delete;
    ReflexPacer& operator=(const ReflexPacer&) = delete;

    // Reflex was started on the device through this link, for renderer.reflex's mode
    // (2 boost; anything else low latency): a new event and worker.
    void start(D3D12Streamline* link, int32_t modeSetting);
    // Turned on or off by the host's pacing; modeSetting is renderer.reflex's (0 off).
    void setLowLatency(bool on, bool pacedChain, int32_t modeSetting);
    // The host begins a picture's simulation.
    void markLowLatencyFrame(int32_t modeSetting);
    // The frame was taken: render submission begins for a picture whose simulation began.
    void markSubmitStart();
    // The frame's end: its submission markers.
    void markFrameEnd();
    // Before the present: the picture was begun, the present did not ask for room and the
    // chain had none; the idle-marking flag of the renderer options.
    void notePresent(bool noRoom, bool idleMarking);
    void markPresentStart();
    // After the present: present end, the next index and the sleep for it.
    void markPresentEnd();
    // Waits for the last asked sleep to end, at most min(ms, 1000) ms; false on a timeout.
    bool waitLowLatency(double ms);
    // Ends the worker, turns the driver's mode off and forgets the pictures' state.
    void stop();

    std::string describe(const std::string& creationReason) const;
    std::string describeDriverFrames() const;

    bool started() const { return started_; }
    bool on() const { return on_; }
    bool told() const { return told_; }
    uint32_t mode() const { return mode_; }
    const std::string& reason() const { return reason_; }
    uint32_t frameIndex() const { return frameIndex_; }
    uint32_t phase() const { return phase_; }
    bool presentPending() const { return presentPending_; }
    uint64_t begun() const { return begun_; }
    uint64_t presented() const { return presented_; }
    uint64_t markedWhole() const { return markedWhole_; }
    uint64_t neverPresented() const { return neverPresented_; }
    uint64_t toggles() const { return toggles_; }
    uint64_t beforeRoom() const { return beforeRoom_; }
    uint64_t sleepsAskedWhileOff() const { return sleepsWhileOff_; }
    uint64_t sleeps() const;
    uint64_t refusedSleeps() const;

private:
    void takeMode(int32_t modeSetting);
    void closeBegunPicture();
    void mark(uint32_t marker);
    void requestSleep(uint32_t index);
    void reflexSleepThread();

    D3D12Streamline* link_ = nullptr;
    uint32_t mode_ = 1;
    bool started_ = false;
    bool on_ = false;
    bool told_ = false;
    std::string reason_;
    bool markersAllowed_ = false;
    bool framePathOn_ = false;
    bool idleMarking_ = false;
    uint32_t frameIndex_ = firstFrameIndex;
    uint64_t begun_ = 0;
    uint64_t presented_ = 0;
    uint64_t markedWhole_ = 0;
    uint64_t neverPresented_ = 0;
    uint32_t phase_ = 0;
    bool presentPending_ = false;
    bool pictureMarkedWhole_ = false;
    uint64_t toggles_ = 0;
    uint64_t beforeRoom_ = 0;
    uint64_t sleepsWhileOff_ = 0;
    double markerMs_ = 0.0;
    std::unique_ptr<plat::Event> sleepEvent_;
    std::thread worker_;
    mutable std::mutex sleepLock_;
    std::condition_variable wake_;
    uint64_t refused_ = 0;
    double sleepMs_ = 0.0;
    double longestMs_ = 0.0;
    bool stopAsked_ = false;
    bool sleepAsked_ = false;
    bool busy_ = false;
    uint32_t askedIndex_ = 0;
    uint64_t sleeps_ = 0;
};

} // namespace qv
