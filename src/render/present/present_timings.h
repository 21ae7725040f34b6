#pragma once

// The CPU time of each presented frame: six phases, named parts and up to 16 lanes of
// named steps, kept in a ring of the newest 1024 frames.

#include "render/present/named_times.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class PresentTimings {
public:
    static constexpr uint32_t kRing = 1024;
    static constexpr uint32_t kPhases = 6;
    static constexpr uint32_t kLanes = 16;

    // In the order the CPU timing report prints them, "all" being their sum.
    enum class Phase : uint32_t { Build, Textures, Draw, ScanOut, Present, GpuWait };

    struct FrameTimes {
        std::array<double, kPhases> phases{};
        double all = 0.0;
        uint64_t present = 0;   // the present number
        uint64_t gameFrame = 0; // the game's frame number
    };

    // One named step of a frame: its wall time and the CPU time the frame's thread spent in it.
    struct Lane {
        const char* name = nullptr; // none when not in use
        double wallMs = 0.0;
        double cpuMs = 0.0;
    };

    // Starts and stops a phase on the steady clock; the time between adds to the frame's phase.
    void startPhase(Phase phase);
    void stopPhase(Phase phase);
    // Once per presented frame, after its present: the frame's phases go into the ring and
    // start again from 0, the named parts are folded, the lanes go into the last lanes.
    void record(uint64_t present, uint64_t gameFrame);
    // The newest record; null before the first.
    const FrameTimes* newest() const;
    // Forgets every record, named part and lane and zeroes every count and total.
    void clear();

    // "cpu, ms per frame over N frames:" with each phase's and the whole frame's mean, p50,
    // p95 and worst over the kept records, after the indent; empty with no record.
    std::string report(const std::string& indent) const;
    // "the N costliest of M frames, ms:" and a line for each of the costliest N kept
    // records, by their whole frame; empty with no record.
    std::string worstReport(uint32_t n) const;

    std::vector<FrameTimes> frames; // the ring, oldest overwritten first once full
    uint64_t count = 0;             // records made
    NamedTimes named;
    std::array<double, kPhases> phases{};
    std::array<int64_t, kPhases> phaseMarks{}; // steady-clock ns where a running phase started
    std::array<bool, kPhases> running{};
    std::array<Lane, kLanes> lanes{};
    std::array<Lane, kLanes> lastLanes{};
    // Set by the backend while a frame holds something worth a record; record clears it.
    bool marked = false;

private:
    // Appends " NAME mean (p50, p95, worst)," of one phase's column, or of the whole frame's
    // under "all".
    void appendTimingColumn(std::string& text, uint32_t phase, const char* name) const;
    void appendTimingColumn(std::string& text) const;
};

} // namespace qv
