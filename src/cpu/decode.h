#pragma once

#include <cstdint>

namespace qv {

// The fields of a MIPS I instruction word, each taken out only where it is used.
struct InstructionFields {
    explicit constexpr InstructionFields(uint32_t w) : word(w) {}

    constexpr uint32_t op() const { return word >> 26; }
    constexpr uint32_t rs() const { return (word >> 21) & 31; }
    constexpr uint32_t rt() const { return (word >> 16) & 31; }
    constexpr uint32_t rd() const { return (word >> 11) & 31; }
    constexpr uint32_t shamt() const { return (word >> 6) & 31; }
    constexpr uint32_t funct() const { return word & 63; }
    constexpr uint32_t imm() const { return word & 0xFFFF; }
    constexpr uint32_t simm() const { return uint32_t(int32_t(int16_t(word & 0xFFFF))); }
    constexpr uint32_t target() const { return word & 0x03FFFFFF; }

    uint32_t word;
};

// Every instruction the console's CPU knows, as the interpreter and the lifter tell
// them apart. Reserved covers every word that raises the reserved-instruction exception.
enum class Mnemonic : uint8_t {
    Reserved,
    Sll,
    Srl,
    Sra,
    Sllv,
    Srlv,
    Srav,
    Jr,
    Jalr,
    Syscall,
    Break,
    Mfhi,
    Mthi,
    Mflo,
    Mtlo,
    Mult,
    Multu,
    Div,
    Divu,
    Add,
    Addu,
    Sub,
    Subu,
    And,
    Or,
    Xor,
    Nor,
    Slt,
    Sltu,
    Bltz,
    Bgez,
    Bltzal,
    Bgezal,
    J,
    Jal,
    Beq,
    Bne,
    Blez,
    Bgtz,
    Addi,
    Addiu,
    Slti,
    Sltiu,
    Andi,
    Ori,
    Xori,
    Lui,
    Mfc0,
    Mtc0,
    Rfe,
    Cop1,
    Cop3,
    Mfc2,
    Cfc2,
    Mtc2,
    Ctc2,
    Gte,
    Lb,
    Lh,
    Lwl,
    Lw,
    Lbu,
    Lhu,
    Lwr,
    Sb,
    Sh,
    Swl,
    Sw,
    Swr,
    Lwc2,
    Swc2,
    Count
};

inline Mnemonic decodeSpecial(uint32_t funct)
{
    static constexpr Mnemonic table[64] = {
        Mnemonic::Sll,      Mnemonic::Reserved, Mnemonic::Srl,      Mnemonic::Sra,  // 0
        Mnemonic::Sllv,     Mnemonic::Reserved, Mnemonic::Srlv,     Mnemonic::Srav, // 4
        Mnemonic::Jr,       Mnemonic::Jalr,     Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Syscall,
        Mnemonic::Break,    Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Mfhi,     Mnemonic::Mthi,
        Mnemonic::Mflo,     Mnemonic::Mtlo, // 16
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Mult,
        Mnemonic::Multu,    Mnemonic::Div,      Mnemonic::Divu, // 24
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Add,
        Mnemonic::Addu,     Mnemonic::Sub,      Mnemonic::Subu, // 32
        Mnemonic::And,      Mnemonic::Or,       Mnemonic::Xor,      Mnemonic::Nor,      Mnemonic::Reserved,
        Mnemonic::Reserved, Mnemonic::Slt,      Mnemonic::Sltu, // 40
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved,
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved,
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved,
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved,
    };
    return table[funct & 63];
}

// The branch-on-sign group: rt bit 0 picks "greater or equal", rt bits 1..4 equal to 8
// pick the linking form; every other rt still decodes to one of the four.
inline Mnemonic decodeRegimm(uint32_t rt)
{
    const bool link = (rt & 0x1E) == 0x10;
    if (rt & 1)
        return link ? Mnemonic::Bgezal : Mnemonic::Bgez;
    return link ? Mnemonic::Bltzal : Mnemonic::Bltz;
}

inline Mnemonic decodeCop0(uint32_t word)
{
    switch ((word >> 21) & 31) {
    case 0: return Mnemonic::Mfc0;
    case 4: return Mnemonic::Mtc0;
    case 16: return Mnemonic::Rfe;
    default: return Mnemonic::Reserved;
    }
}

inline Mnemonic decodeCop2(uint32_t word)
{
    if (word & (1u << 25))
        return Mnemonic::Gte;
    switch ((word >> 21) & 31) {
    case 0: return Mnemonic::Mfc2;
    case 2: return Mnemonic::Cfc2;
    case 4: return Mnemonic::Mtc2;
    case 6: return Mnemonic::Ctc2;
    default: return Mnemonic::Reserved;
    }
}

inline Mnemonic decode(uint32_t word)
{
    static constexpr Mnemonic table[64] = {
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::J,        Mnemonic::Jal, // 0
        Mnemonic::Beq,      Mnemonic::Bne,      Mnemonic::Blez,     Mnemonic::Bgtz,
        Mnemonic::Addi,     Mnemonic::Addiu,    Mnemonic::Slti,     Mnemonic::Sltiu, // 8
        Mnemonic::Andi,     Mnemonic::Ori,      Mnemonic::Xori,     Mnemonic::Lui,
        Mnemonic::Reserved, Mnemonic::Cop1,     Mnemonic::Reserved, Mnemonic::Cop3, // 16
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved,
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved,
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved,
        Mnemonic::Lb,       Mnemonic::Lh,       Mnemonic::Lwl,      Mnemonic::Lw, // 32
        Mnemonic::Lbu,      Mnemonic::Lhu,      Mnemonic::Lwr,      Mnemonic::Reserved,
        Mnemonic::Sb,       Mnemonic::Sh,       Mnemonic::Swl,      Mnemonic::Sw, // 40
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Swr,      Mnemonic::Reserved,
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Lwc2,     Mnemonic::Reserved, // 48
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved,
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Swc2,     Mnemonic::Reserved, // 56
        Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved, Mnemonic::Reserved,
    };
    switch (word >> 26) {
    case 0: return decodeSpecial(word & 63);
    case 1: return decodeRegimm((word >> 16) & 31);
    case 16: return decodeCop0(word);
    case 18: return decodeCop2(word);
    default: return table[word >> 26];
    }
}
// Lower-case assembler name ("addiu"; "reserved" for reserved words).
const char* mnemonicName(Mnemonic m);

} // namespace qv
