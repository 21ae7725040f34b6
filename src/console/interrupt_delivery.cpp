#include "console/interrupt_delivery.h"

#include <algorithm>

#include "console/cpu_context.h"
#include "console/lifted_runtime.h"
#include "console/system.h"
#include "cpu/registers.h"

namespace qv {

namespace {

constexpr uint32_t returnFromExceptionCall = 0x17;

void contextToCpu(const rec::CpuContext& ctx, CPU& cpu)
{
    std::copy(std::begin(ctx.r), std::end(ctx.r), cpu.regs);
    cpu.hi = ctx.hi;
    cpu.lo = ctx.lo;
    cpu.cop0[cop0::status] = ctx.cop0[cop0::status];
}

void cpuToContext(const CPU& cpu, rec::CpuContext& ctx)
{
    std::copy(std::begin(cpu.regs), std::end(cpu.regs), ctx.r);
    ctx.hi = cpu.hi;
    ctx.lo = cpu.lo;
    ctx.cop0[cop0::status] = cpu.cop0[cop0::status];
}

// The context's registers as they were before a delivery, put back however the
// handler ends.
class SavedGuest {
public:
    explicit SavedGuest(rec::CpuContext& ctx) : ctx(ctx), hi(ctx.hi), lo(ctx.lo), status(ctx.cop0[cop0::status])
    {
        std::copy(std::begin(ctx.r), std::end(ctx.r), regs);
    }
    ~SavedGuest()
    {
        ctx.runtime->interruptDelivering = false;
        std::copy(std::begin(regs), std::end(regs), ctx.r);
        ctx.hi = hi;
        ctx.lo = lo;
        ctx.cop0[cop0::status] = status;
    }
    SavedGuest(const SavedGuest&) = delete;
    SavedGuest& operator=(const SavedGuest&) = delete;

private:
    rec::CpuContext& ctx;
    uint32_t regs[32];
    uint32_t hi;
    uint32_t lo;
    uint32_t status;
};

} // namespace

void deliverInterrupt(rec::CpuContext& ctx)
{
    rec::Runtime& runtime = *ctx.runtime;
    System* system = runtime.machine;
    if (runtime.interruptDelivering || !system || system->bios.hookBuffer() == 0)
        return;
    CPU& cpu = system->cpu;
    contextToCpu(ctx, cpu);
    try {
        system->bios.dispatchInterrupt(cpu);
    } catch (const ReturnFromException&) {
    }
    if (!system->bios.enterInterrupt(cpu))
        return;
    ++runtime.interruptsTaken;
    SavedGuest saved(ctx);
    cpuToContext(cpu, ctx);
    runtime.interruptDelivering = true;
    try {
        rec::dispatchIndirect(ctx, cpu.pc, 0);
    } catch (const ReturnFromException&) {
    }
}

bool biosHook(rec::CpuContext& ctx, uint32_t vector)
{
    System* system = ctx.runtime->machine;
    if (!system)
        return false;
    CPU& cpu = system->cpu;
    Bios& bios = system->bios;
    const uint32_t function = ctx.r[reg::t1];
    auto serve = [&] {
        contextToCpu(ctx, cpu);
        cpu.jumpRequested = cpu.interruptRequested = false;
        const bool served = bios.call(cpu, vector, function);
        cpuToContext(cpu, ctx);
        return served;
    };
    if (!serve())
        return false;
    // The call made an interrupt due first: deliver it, then make the same call again.
    while (cpu.interruptRequested) {
        cpu.interruptRequested = false;
        deliverInterrupt(ctx);
        if (!serve())
            return false;
    }
    if (!cpu.jumpRequested)
        return true;
    if (vector == 0xB0 && function == returnFromExceptionCall)
        throw ReturnFromException{};
    rec::dispatchIndirect(ctx, cpu.pc, 0);
    return true;
}

} // namespace qv
