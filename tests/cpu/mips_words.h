#pragma once

#include <cstdint>

// Instruction words for hand-assembled test programs.
namespace mips {

constexpr uint32_t r(uint32_t funct, uint32_t rs, uint32_t rt, uint32_t rd, uint32_t shamt = 0)
{
    return rs << 21 | rt << 16 | rd << 11 | shamt << 6 | funct;
}
constexpr uint32_t i(uint32_t op, uint32_t rs, uint32_t rt, uint32_t imm)
{
    return op << 26 | rs << 21 | rt << 16 | (imm & 0xFFFF);
}

constexpr uint32_t nop = 0;
constexpr uint32_t addu(uint32_t rd, uint32_t rs, uint32_t rt)
{
    return r(33, rs, rt, rd);
}
constexpr uint32_t orr(uint32_t rd, uint32_t rs, uint32_t rt)
{
    return r(37, rs, rt, rd);
}
constexpr uint32_t mult(uint32_t rs, uint32_t rt)
{
    return r(24, rs, rt, 0);
}
constexpr uint32_t multu(uint32_t rs, uint32_t rt)
{
    return r(25, rs, rt, 0);
}
constexpr uint32_t divs(uint32_t rs, uint32_t rt)
{
    return r(26, rs, rt, 0);
}
constexpr uint32_t divu(uint32_t rs, uint32_t rt)
{
    return r(27, rs, rt, 0);
}
constexpr uint32_t sysc = 12;
constexpr uint32_t breakWord = 13;
constexpr uint32_t addiu(uint32_t rt, uint32_t rs, uint32_t imm)
{
    return i(9, rs, rt, imm);
}
constexpr uint32_t ori(uint32_t rt, uint32_t rs, uint32_t imm)
{
    return i(13, rs, rt, imm);
}
constexpr uint32_t lui(uint32_t rt, uint32_t imm)
{
    return i(15, 0, rt, imm);
}
constexpr uint32_t beq(uint32_t rs, uint32_t rt, uint32_t offset)
{
    return i(4, rs, rt, offset);
}
constexpr uint32_t bne(uint32_t rs, uint32_t rt, uint32_t offset)
{
    return i(5, rs, rt, offset);
}
constexpr uint32_t bltzal(uint32_t rs, uint32_t offset)
{
    return i(1, rs, 16, offset);
}
constexpr uint32_t lw(uint32_t rt, uint32_t rs, uint32_t offset)
{
    return i(35, rs, rt, offset);
}
constexpr uint32_t lh(uint32_t rt, uint32_t rs, uint32_t offset)
{
    return i(33, rs, rt, offset);
}
constexpr uint32_t lwl(uint32_t rt, uint32_t rs, uint32_t offset)
{
    return i(34, rs, rt, offset);
}
constexpr uint32_t lwr(uint32_t rt, uint32_t rs, uint32_t offset)
{
    return i(38, rs, rt, offset);
}
constexpr uint32_t sh(uint32_t rt, uint32_t rs, uint32_t offset)
{
    return i(41, rs, rt, offset);
}
constexpr uint32_t sw(uint32_t rt, uint32_t rs, uint32_t offset)
{
    return i(43, rs, rt, offset);
}
constexpr uint32_t swl(uint32_t rt, uint32_t rs, uint32_t offset)
{
    return i(42, rs, rt, offset);
}
constexpr uint32_t swr(uint32_t rt, uint32_t rs, uint32_t offset)
{
    return i(46, rs, rt, offset);
}
constexpr uint32_t mtc0(uint32_t rt, uint32_t rd)
{
    return 0x40800000 | rt << 16 | rd << 11;
}
constexpr uint32_t mfc0(uint32_t rt, uint32_t rd)
{
    return 0x40000000 | rt << 16 | rd << 11;
}
constexpr uint32_t rfe = 0x42000010;
constexpr uint32_t mtc2(uint32_t rt, uint32_t rd)
{
    return 0x48800000 | rt << 16 | rd << 11;
}
constexpr uint32_t mfc2(uint32_t rt, uint32_t rd)
{
    return 0x48000000 | rt << 16 | rd << 11;
}

} // namespace mips
