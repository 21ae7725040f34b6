#pragma once
// The wait for the GPU's earlier frames on a paced swap chain: a ring of four event
// queries, one ended after each frame, and the ledger of the waits on them (how often they
// slept or ran out, and the runs of run-outs that last long enough to report as a stall).

#include "platform/gfx/d3d11_objects.h"
#include "platform/gfx/ref_counted.h"

#include <array>
#include <cstdint>

namespace qv {

namespace plat::gfx {
class D3d11Context;
class D3d11Device;
} // namespace plat::gfx

class GpuFrameWait {
public:
    static constexpr uint32_t kRing = 4;

    // Makes the ring's queries once; false for good when the device refuses one.
    bool makeFrameQueries(plat::gfx::D3d11Device* device);
    bool ready() const { return ok_; }
    // Ends the next query of the ring, marking a frame.
    void markFrame(plat::gfx::D3d11Context& context);
    // Waits until the frame `back` frames ago is done (1 to 3), for at most the time given;
    // true when it is done or there is nothing to wait for.
    bool waitForGpuFrames(plat::gfx::D3d11Context& context, uint32_t back, double milliseconds);
    // Takes the note that a run of run-outs lasted three seconds: true once per such run.
    bool takeReport();
    void release();

    uint64_t framesMarked = 0;
    uint64_t waitsSlept = 0;
    double msWaited = 0;
    uint64_t ranOut = 0;
    uint64_t markerErrors = 0;

private:
    void noteRunOut(double now);

    std::array<plat::gfx::Ref<plat::gfx::D3d11Query>, kRing> queries_;
    bool tried_ = false;
    bool ok_ = false;
    bool inRun_ = false;
    bool reported_ = false;
    bool reportPending_ = false;
    double runStart_ = 0;
    double lastRunOut_ = 0;
};

} // namespace qv
