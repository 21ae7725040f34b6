#include "render/d3d11/device/d3d11_gpu_clock.h"

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"

namespace qv {

using plat::gfx::D3d11Query;
using plat::gfx::D3d11QueryKind;
using plat::gfx::Result;

namespace {

// Asks a query for its answer; spins while it is not ready when told to wait.
bool readQuery(plat::gfx::D3d11Context& context, D3d11Query& query, bool wait, void* data, uint32_t size)
{
    const uint32_t flags = wait ? 0 : plat::gfx::kGetDataDoNotFlush;
    for (;;) {
        const Result result = context.getData(query, data, size, flags);
        if (result == Result::Ok)
            return true;
        if (result != Result::False || !wait)
            return false;
    }
}

} // namespace

bool D3D11GpuClock::makeQueries(plat::gfx::D3d11Device& device, plat::gfx::D3d11Context& context)
{
    made_ = false;
    context_ = plat::gfx::Ref<plat::gfx::D3d11Context>::share(&context);
    for (FrameSlot& slot : slots_) {
        slot.disjoint.reset();
        if (plat::gfx::failed(device.createQuery(D3d11QueryKind::TimestampDisjoint, slot.disjoint)))
            return false;
        for (auto& point : slot.points) {
            point.reset();
            if (plat::gfx::failed(device.createQuery(D3d11QueryKind::Timestamp, point)))
                return false;
        }
    }
    made_ = true;
    return true;
}

void D3D11GpuClock::releaseQueries()
{
    made_ = false;
    for (FrameSlot& slot : slots_) {
        slot.disjoint.reset();
        for (auto& point : slot.points)
            point.reset();
        slot.written.fill(0);
    }
    context_.reset();
}

void D3D11GpuClock::beginFrame(uint32_t slot)
{
    if (!made_ || slot >= kSlots)
        return;
    slots_[slot].written.fill(0);
    context_->begin(*slots_[slot].disjoint);
}

void D3D11GpuClock::endFrame(uint32_t slot)
{
    if (!made_ || slot >= kSlots)
        return;
    context_->end(*slots_[slot].disjoint);
}

void D3D11GpuClock::stamp(uint32_t slot, uint32_t point)
{
    if (!made_ || slot >= kSlots || point >= kPoints)
        return;
    // A timestamp query is taken by its end alone.
    context_->end(*slots_[slot].points[point]);
    slots_[slot].written[point] = 1;
}

bool D3D11GpuClock::readTimes(uint32_t slot, bool wait, bool& valid, double* ms, uint32_t count)
{
    if (!made_ || slot >= kSlots)
        return false;
    FrameSlot& s = slots_[slot];
    plat::gfx::D3d11TimestampDisjoint disjoint;
    if (!readQuery(*context_, *s.disjoint, wait, &disjoint, sizeof disjoint))
        return false;
    for (uint32_t i = 0; i < count && i < kPoints; ++i) {
        ms[i] = 0.0;
        if (!s.written[i])
            continue;
        uint64_t ticks = 0;
        if (!readQuery(*context_, *s.points[i], wait, &ticks, sizeof ticks))
            return false;
        if (disjoint.frequency != 0)
            ms[i] = double(ticks) * 1000.0 / double(disjoint.frequency);
    }
    valid = disjoint.disjoint == 0 && disjoint.frequency != 0;
    return true;
}

} // namespace qv
