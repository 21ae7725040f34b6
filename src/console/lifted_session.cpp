#include "console/lifted_session.h"

#include "console/interrupt_delivery.h"
#include "console/lifted_runtime.h"
#include "console/system.h"

namespace qv::rec {

LiftedSession::LiftedSession(Runtime& runtime, System& machine) : runtime(runtime), machine(machine)
{
    initCpuContext(ctx);
    ctx.runtime = &runtime;
    ctx.bus = &machine.bus;
    ctx.gte = &machine.cpu.gte;
    ctx.r[reg::sp] = machine.cpu.regs[reg::sp];
    ctx.r[reg::fp] = machine.cpu.regs[reg::fp];
    ctx.r[reg::gp] = machine.cpu.regs[reg::gp];
    runtime.machine = &machine;
    runtime.biosHook = biosHook;
}

LiftedSession::~LiftedSession()
{
    runtime.sliceHook = nullptr;
    runtime.jumpHook = nullptr;
    runtime.biosHook = nullptr;
    runtime.unresolvedHook = nullptr;
    runtime.quietHook = nullptr;
    runtime.machine = nullptr;
    machine.bios.runGuest = nullptr;
}

} // namespace qv::rec
