#pragma once
// Rounding a size or offset up to a multiple of an alignment, as buffer layouts ask.

#include <cstdint>

namespace qv::plat::gfx {

constexpr uint64_t alignUp(uint64_t value, uint64_t to)
{
    return (value + to - 1) / to * to;
}

} // namespace qv::plat::gfx
