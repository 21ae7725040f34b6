#include "console/gpu.h"

namespace qv {

namespace {

// Status bits that read 1 while the unit is idle: ready for commands, no transfer under
// way, ready for DMA blocks.
constexpr uint32_t idleStatus = 0x16000000;

} // namespace

// Drawing arrives with the graphics work; until then only the draw mode word is kept,
// so that the status word reflects it.
void Gpu::writeGp0(uint32_t word, uint32_t, uint32_t)
{
    if (word >> 24 == 0xE1)
        drawMode = word & 0x37FF;
}

void Gpu::writeGp1(uint32_t word)
{
    if (word >> 24 == 0x00)
        reset();
}

uint32_t Gpu::readData()
{
    return 0;
}

uint32_t Gpu::readStatus() const
{
    return idleStatus | (drawMode & 0x7FF) | (drawMode & 0x800) << 4 | uint32_t(oddField) << 13 |
           uint32_t(oddField) << 31;
}

void Gpu::reset()
{
    drawMode = 0;
}

void Gpu::vblank() {}

} // namespace qv
