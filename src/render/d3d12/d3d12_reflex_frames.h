#pragma once
// The latency markers of one frame as Reflex wants them: simulation (begun by the host's
// low-latency mark), render submission (begun when the frame is taken), present start and
// end, each set for the frame's index, and the low-latency mode given to the vendor link.
// Reflex is available only when device creation started it; without it every step here
// does nothing, which is what this platform always has.

#include <cstdint>

namespace qv {

class D3D12Streamline;

class ReflexFrames {
public:
    static constexpr uint32_t firstFrameIndex = 1u << 30;

    // Reflex was started on the device, through this link.
    void start(D3D12Streamline* link);
    // Low latency is in force only with Reflex, the paced chain and a mode asked.
    void setLowLatency(bool on, bool pacedChain, int32_t modeAsked);
    // The host begins a frame's simulation; the mode asked is given to Reflex when it changed.
    void markLowLatencyFrame(int32_t modeAsked);
    // The frame was taken: render submission begins for a frame whose simulation began.
    void markSubmitStart();
    // Before the present: the markers the frame still lacks (made up, with makeUp, for a
    // frame the host never began), then present start.
    void markPresentStart(bool makeUp);
    // After the present: present end, and the next frame's index. Counts a request for
    // Reflex's sleep, which this platform's link cannot give.
    void markPresentEnd();
    // The present found no room while a frame was begun.
    void noteNoRoom() { ++roomMisses_; }
    // Sets Reflex's mode off when one was given and forgets every marker and count.
    void stop();

    bool available() const { return available_; }
    bool on() const { return on_; }
    int32_t mode() const { return mode_; }
    uint32_t frameIndex() const { return frameIndex_; }
    int32_t markerState() const { return markerState_; }
    bool presentStarted() const { return presentStarted_; }
    uint64_t framesBegun() const { return framesBegun_; }
    uint64_t framesOwnMarkers() const { return framesOwn_; }
    uint64_t framesMadeUp() const { return framesMadeUp_; }
    uint64_t framesOverUnpresented() const { return framesOver_; }
    uint64_t switches() const { return switches_; }
    uint64_t roomMisses() const { return roomMisses_; }
    uint64_t offRequests() const { return offRequests_; }
    uint64_t sleepRequests() const { return sleepRequests_; }

private:
    void mark(int32_t marker);

    D3D12Streamline* link_ = nullptr;
    int32_t mode_ = 0;
    bool available_ = false;
    bool on_ = false;
    bool markersOn_ = false;
    bool madeUp_ = false;
    uint32_t frameIndex_ = firstFrameIndex;
    uint64_t framesBegun_ = 0;
    uint64_t framesOwn_ = 0;
    uint64_t framesMadeUp_ = 0;
    uint64_t framesOver_ = 0;
    int32_t markerState_ = 0;
    bool presentStarted_ = false;
    uint64_t switches_ = 0;
    uint64_t roomMisses_ = 0;
    uint64_t offRequests_ = 0;
    uint64_t sleepRequests_ = 0;
};

} // namespace qv
