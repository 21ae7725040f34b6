#include "console/lifted_capture.h"

#include "console/cpu_context.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu/gte.h"
#include "cpu/gte_capture_hooks.h"
#include "cpu/instruction_math.h"
#include "cpu/store_capture_hooks.h"

namespace qv::rec {

namespace {

StoreCaptureHooks* storeCaptureOf(const CpuContext& ctx)
{
    return ctx.bus->capture();
}

GteCaptureHooks* gteCaptureOf(const CpuContext& ctx)
{
    return ctx.gte ? ctx.gte->capture : nullptr;
}

bool isolated(const CpuContext& ctx)
{
    return qv::storesIsolated(ctx.cop0[cop0::status]);
}

// The capture tag of GTE data register n; 0 without a capture or for an untagged register.
uint32_t gteTagOf(const CpuContext& ctx, uint32_t n)
{
    const GteCaptureHooks* capture = gteCaptureOf(ctx);
    return capture && isTaggedGteRegister(n) ? capture->gteTag(n) : 0;
}

// After a word store that reached the bus: its tag and its writer.
void noteStore(CpuContext& ctx, uint32_t pc, uint32_t address, uint32_t tag)
{
    if (StoreCaptureHooks* capture = storeCaptureOf(ctx)) {
        capture->setWordTag(address, tag);
        capture->recordStorePc(address, pc);
    }
}

} // namespace

uint32_t loadWordTagged(CpuContext& ctx, uint32_t reg, uint32_t address)
{
    ctx.loadTags[reg] = capturedWordTag(storeCaptureOf(ctx), address);
    return ctx.bus->read32(address);
}

void storeWordTagged(CpuContext& ctx, uint32_t pc, uint32_t address, uint32_t reg)
{
    if (isolated(ctx))
        return;
    ctx.bus->write32(address, ctx.r[reg]);
    noteStore(ctx, pc, address, ctx.loadTags[reg]);
}

void noteStoreWriter(CpuContext& ctx, uint32_t pc, uint32_t address)
{
    if (StoreCaptureHooks* capture = storeCaptureOf(ctx))
        capture->recordStorePc(address, pc);
}

void gteLoadWord(CpuContext& ctx, uint32_t n, uint32_t address)
{
    ctx.gte->writeData(n, ctx.bus->read32(address));
    if (GteCaptureHooks* capture = gteCaptureOf(ctx); capture && isTaggedGteRegister(n))
        capture->setGteTag(n, capturedWordTag(storeCaptureOf(ctx), address));
}

void gteStoreWord(CpuContext& ctx, uint32_t pc, uint32_t n, uint32_t address)
{
    if (isolated(ctx))
        return;
    ctx.bus->write32(address, ctx.gte->readData(n));
    noteStore(ctx, pc, address, gteTagOf(ctx, n));
}

void gteMoveTo(CpuContext& ctx, uint32_t n, uint32_t reg)
{
    ctx.gte->writeData(n, ctx.r[reg]);
    if (GteCaptureHooks* capture = gteCaptureOf(ctx); capture && isTaggedGteRegister(n))
        capture->setGteTag(n, ctx.loadTags[reg]);
}

void gteMoveFrom(CpuContext& ctx, uint32_t n, uint32_t reg)
{
    if (reg == 0)
        return;
    ctx.r[reg] = ctx.gte->readData(n);
    ctx.loadTags[reg] = gteTagOf(ctx, n);
}

} // namespace qv::rec
