#include "console/mdec.h"

namespace qv {

namespace {

// Status of an idle decoder: output FIFO empty, no block being written.
constexpr uint32_t idleStatus = 0x80040000;

} // namespace

// Decoding arrives with the picture decoder's work; until then it is idle.
void Mdec::writeCommand(uint32_t) {}

uint32_t Mdec::readData()
{
    return 0;
}

void Mdec::writeControl(uint32_t value)
{
    if (value & 0x80000000)
        reset();
}

uint32_t Mdec::readStatus() const
{
    return idleStatus;
}

void Mdec::reset()
{
    depth = 0;
}

void Mdec::connect(const uint64_t* frames)
{
    frameCounter = frames;
}

} // namespace qv
