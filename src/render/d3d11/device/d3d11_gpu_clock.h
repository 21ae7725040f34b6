#pragma once

// The Direct3D 11 backend's GPU clock: per frame slot, one timestamp-disjoint query that
// brackets the frame and gives the tick frequency, and one timestamp query per point.

#include "platform/gfx/d3d11_objects.h"
#include "platform/gfx/ref_counted.h"
#include "render/present/gpu_clock.h"

#include <array>
#include <cstdint>

namespace qv {

namespace plat::gfx {
class D3d11Context;
class D3d11Device;
} // namespace plat::gfx

class D3D11GpuClock : public GpuClock {
public:
    // Makes every slot's queries on the device, to be issued on the context. The first
    // refusal stops it and leaves the clock not working; a later call starts again.
    bool makeQueries(plat::gfx::D3d11Device& device, plat::gfx::D3d11Context& context);
    // Lets every query and the context go; the clock is then not working.
    void releaseQueries();

    bool working() const override { return made_; }
    void beginFrame(uint32_t slot) override;
    void endFrame(uint32_t slot) override;
    void stamp(uint32_t slot, uint32_t point) override;
    [[nodiscard]] bool readTimes(uint32_t slot, bool wait, bool& valid, double* ms, uint32_t count) override;

private:
    struct FrameSlot {
        plat::gfx::Ref<plat::gfx::D3d11Query> disjoint;
        std::array<plat::gfx::Ref<plat::gfx::D3d11Query>, kPoints> points;
        std::array<uint8_t, kPoints> written{};
    };

    std::array<FrameSlot, kSlots> slots_;
    plat::gfx::Ref<plat::gfx::D3d11Context> context_;
    bool made_ = false;
};

} // namespace qv
