#pragma once

// The GPU timestamps a backend takes for the timing ledger, in eight frame slots of 308
// points each. Each Direct3D backend implements it over its own queries.

#include <cstdint>

namespace qv {

class GpuClock {
public:
    static constexpr uint32_t kSlots = 8;
    static constexpr uint32_t kPoints = 308;

    virtual ~GpuClock() = default;

    // True once the clock has its timestamp queries and can time frames.
    virtual bool working() const = 0;
    // Forgets which points of the slot were stamped and starts the slot's frame.
    virtual void beginFrame(uint32_t slot) = 0;
    virtual void endFrame(uint32_t slot) = 0;
    // A timestamp at this place in the GPU's work; the point counts as stamped.
    virtual void stamp(uint32_t slot, uint32_t point) = 0;
    // The slot's points in milliseconds, 0 for a point not stamped. False when the results
    // are not ready (at once without wait; with wait it asks until they are) or the read
    // failed. `valid` turns false when the times cannot be trusted (a disjoint frame, or a
    // timestamp frequency of 0).
    [[nodiscard]] virtual bool readTimes(uint32_t slot, bool wait, bool& valid, double* ms, uint32_t count) = 0;
};

} // namespace qv
