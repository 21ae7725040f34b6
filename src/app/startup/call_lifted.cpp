#include "app/startup/call_lifted.h"

#include <algorithm>
#include <iterator>

#include "console/cpu_context.h"
#include "console/interrupt_delivery.h"
#include "console/lifted_runtime.h"
#include "cpu/registers.h"

namespace qv {

namespace {

// The registers and the delivery flag as they were before the call, put back however it ends.
class SavedCall {
public:
    explicit SavedCall(rec::CpuContext& ctx) : ctx(ctx), delivering(ctx.runtime->interruptDelivering)
    {
        std::copy(std::begin(ctx.r), std::end(ctx.r), regs);
        ctx.runtime->interruptDelivering = true;
    }
    ~SavedCall()
    {
        ctx.runtime->interruptDelivering = delivering;
        std::copy(std::begin(regs), std::end(regs), ctx.r);
    }
    SavedCall(const SavedCall&) = delete;
    SavedCall& operator=(const SavedCall&) = delete;

private:
    rec::CpuContext& ctx;
    bool delivering;
    uint32_t regs[32];
};

} // namespace

uint32_t callLifted(rec::CpuContext& ctx, uint32_t address, uint32_t a0, uint32_t a1)
{
    SavedCall saved(ctx);
    ctx.r[reg::a0] = a0;
    ctx.r[reg::a0 + 1] = a1;
    ctx.r[reg::ra] = 0;
    try {
        rec::dispatchIndirect(ctx, address, 0);
    } catch (const ReturnFromException&) {
    }
    return ctx.r[reg::v0];
}

} // namespace qv
