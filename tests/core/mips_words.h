#pragma once
// Instruction words for the operand tests, assembled by hand.

#include <cstdint>

namespace qv::test {

constexpr uint32_t iType(uint32_t opcode, uint32_t rs, uint32_t rt, uint32_t imm)
{
    return opcode << 26 | rs << 21 | rt << 16 | (imm & 0xFFFF);
}
constexpr uint32_t addiuWord(uint32_t rt, uint32_t rs, uint32_t imm)
{
    return iType(9, rs, rt, imm);
}
constexpr uint32_t oriWord(uint32_t rt, uint32_t rs, uint32_t imm)
{
    return iType(13, rs, rt, imm);
}
constexpr uint32_t luiWord(uint32_t rt, uint32_t imm)
{
    return iType(15, 0, rt, imm);
}
constexpr uint32_t lwWord(uint32_t rt, uint32_t base, uint32_t offset)
{
    return iType(35, base, rt, offset);
}
constexpr uint32_t lhWord(uint32_t rt, uint32_t base, uint32_t offset)
{
    return iType(33, base, rt, offset);
}

} // namespace qv::test
