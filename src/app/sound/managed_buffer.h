#pragma once

// The managed buffer between the sound unit, which makes its frames in bursts once a video
// frame on the main thread, and a card that drains them at its own clock on a feeder
// thread. The main thread pushes into a lock-free ring of one producer and one consumer;
// each feed keeps the whole depth (ring, resampler and card) near a target by a slow
// correction of the playback rate (cubic resampling within a fraction of a percent), a
// trim behind a short crossfade when the depth runs far above the target, and a refill
// with fades when the card runs short.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

class SoundAccount;
class SoundCard;

// Catmull-Rom through p1..p2 at the fraction t, rounded and kept to 16 bits.
int16_t cubicSample(int32_t p0, int32_t p1, int32_t p2, int32_t p3, double t);

class ManagedBuffer {
public:
    static constexpr uint32_t ringFrames = 32768;
    static constexpr uint32_t frameMask = ringFrames - 1;

    struct Tuning {
        double asked = 50.0;      // ms: the depth asked for
        double trimMargin = 50.0; // ms above the target that starts a trim
        double low = 15.0;        // ms: below it an unfinished output is a run short
        double maxCorrection = 0.005;
        double slew = 0.002;        // how fast the correction may change, per second
        double smoothing = 1000.0;  // ms: time constant of the averaged depth
        double fullScale = 0.5;     // depth error, as a fraction of the target, for the whole correction
        int32_t fade = 256;         // frames of every fade and crossfade
        double restart = -1.0;      // ms that restart after a run short; negative: one push
        double recoveryRate = 0.01; // the slowed rate while catching up
        double recoverySlew = 0.04;
        double producerPeriod = 16.666666666666668;
        double devicePeriod = 0.0;
        bool steadyMinimum = true;
        bool dropWhenFull = false;
    };

    enum class FeedState { refilling, playing };

    class Control {
    public:
        void applyTuning(const Tuning& chosen);
        // One pass with the card's level; the frames written.
        uint32_t feed(double nowMs, double cardLevelFrames, ManagedBuffer& ring, SoundCard& card);
        // Polls the card, keeps the account's gaps and dry spells, feeds and brings the
        // account's counts up to date.
        uint32_t feedCounted(double nowMs, ManagedBuffer& ring, SoundCard& card, SoundAccount& account, bool fromCard);
        // Back to refilling with no splice and no drain time, as a stream made again starts.
        void restart();

        // The target in ms from the tuning in force.
        double targetMs() const;

        Tuning tuning;
        double target = 0.0;
        double trimMarginFrames = 0.0;
        double lowWater = 0.0;
        double restartLevel = 0.0;
        FeedState state = FeedState::refilling;
        bool everWritten = false;
        bool catchingUp = false;
        bool gapSeen = false;
        int32_t fadeIn = 0;
        double depthNow = 0.0;
        double depthAveraged = 0.0;
        bool averageStarted = false;
        double correction = 0.0;
        bool fed = false;
        double lastFeedMs = 0.0;
        uint64_t step = uint64_t(1) << 32;
        // Frames taken from the ring and not yet consumed, and the position in them (32.32).
        std::vector<int16_t> input;
        uint64_t position = 0;
        std::vector<int16_t> output;
        std::vector<int16_t> splice;
        size_t spliceNext = 0;
        std::vector<int16_t> oldContinuation;
        bool splicePending = false;
        bool drainKnown = false;
        double expectedLevel = 0.0;
        double drainMs = 0.0;
        uint64_t trims = 0;
        uint64_t framesTrimmed = 0;
        uint64_t refills = 0;
        uint64_t runsShort = 0;
        uint64_t framesHanded = 0;
        uint64_t refused = 0;
        uint64_t drops = 0;
        uint64_t splicesFinished = 0;

    private:
        size_t inputFrames() const { return input.size() / 2; }
        size_t spliceLeft() const { return splice.size() / 2 - spliceNext; }
        void readFrame(uint64_t at, int16_t& left, int16_t& right) const;
        void readInputUpTo(ManagedBuffer& ring, size_t frames);
        void ensureInput(ManagedBuffer& ring, size_t frames);
        size_t producible(size_t keep, size_t wanted) const;
        void dropConsumed();
        void resample(size_t frames);
        void trim(double excess, ManagedBuffer& ring);
        void extendTrim(ManagedBuffer& ring);
        void crossfade(uint64_t start);
        void drop(double cardLevel, ManagedBuffer& ring);
        void clearInput();
        void adjustRate(double elapsedMs, double averageDepth);
    };

    ManagedBuffer();

    // The producer's side: copies as many frames as there is room for and publishes them;
    // the frames copied.
    size_t push(const int16_t* frames, size_t count);
    // The producer's rhythm after a push of `frames` at nowMs.
    void notePush(double nowMs, size_t frames);
    // The consumer's side: copies up to `count` frames and frees their room.
    size_t take(int16_t* destination, size_t count);
    // Frees up to `count` frames without reading them.
    void skip(size_t count);
    size_t pending() const;

    // After a feeder's pass, under the buffer's lock: the frames beyond the ring and when.
    void noteDownstream(double nowMs);
    // "the managed buffer's target ...", under the buffer's lock.
    std::string targetText();

    // The producer's rhythm, written by the main thread at each push.
    std::atomic<double> previousPushMs{-1.0};
    std::atomic<double> pushIntervalMs{0.0};
    std::atomic<double> lastPushFrames{0.0};
    std::atomic<double> lastPushMs{-1.0};

    SoundAccount* account = nullptr;
    std::mutex lock; // the control and the downstream figures
    Control control;
    double downstreamFrames = 0.0;
    double downstreamMs = -1.0;

private:
    std::vector<int16_t> ring;
    std::atomic<uint64_t> writeCount{0};
    std::atomic<uint64_t> readCount{0};
};

} // namespace qv
