#include "console/lifted_capture.h"

#include "console/cpu_context.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu/gte.h"
#include "render/capture/scene_capture.h"

namespace qv::rec {

namespace {

SceneCapture* captureOf(const CpuContext& ctx)
{
    return ctx.gte ? ctx.gte->capture : nullptr;
}

bool isolated(const CpuContext& ctx)
{
    return ctx.cop0[cop0Status] & statusIsolateCache;
}

// After a word store that reached the bus: its tag and its writer.
void noteStore(CpuContext& ctx, uint32_t pc, uint32_t address, uint32_t tag)
{
    if (SceneCapture* capture = captureOf(ctx)) {
        capture->setWordTag(address, tag);
        capture->recordStorePc(address, pc);
    }
}

} // namespace

uint32_t loadWordTagged(CpuContext& ctx, uint32_t reg, uint32_t address)
{
    const SceneCapture* capture = captureOf(ctx);
    ctx.loadTags[reg] = capture ? capture->wordTag(address) : 0;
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
    if (SceneCapture* capture = captureOf(ctx))
        capture->recordStorePc(address, pc);
}

void gteLoadWord(CpuContext& ctx, uint32_t n, uint32_t address)
{
    ctx.gte->writeData(n, ctx.bus->read32(address));
    if (SceneCapture* capture = captureOf(ctx); capture && isTaggedGteRegister(n))
        capture->setGteTag(n, capture->wordTag(address));
}

void gteStoreWord(CpuContext& ctx, uint32_t pc, uint32_t n, uint32_t address)
{
    if (isolated(ctx))
        return;
    ctx.bus->write32(address, ctx.gte->readData(n));
    const SceneCapture* capture = captureOf(ctx);
    noteStore(ctx, pc, address, capture && isTaggedGteRegister(n) ? capture->gteTag(n) : 0);
}

void gteMoveTo(CpuContext& ctx, uint32_t n, uint32_t reg)
{
    ctx.gte->writeData(n, ctx.r[reg]);
    if (SceneCapture* capture = captureOf(ctx); capture && isTaggedGteRegister(n))
        capture->setGteTag(n, ctx.loadTags[reg]);
}

void gteMoveFrom(CpuContext& ctx, uint32_t n, uint32_t reg)
{
    if (reg == 0)
        return;
    ctx.r[reg] = ctx.gte->readData(n);
    const SceneCapture* capture = captureOf(ctx);
    ctx.loadTags[reg] = capture && isTaggedGteRegister(n) ? capture->gteTag(n) : 0;
}

} // namespace qv::rec
