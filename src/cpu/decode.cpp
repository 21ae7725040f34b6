#include "cpu/decode.h"

#include <cstddef>

namespace qv {

const char* mnemonicName(Mnemonic m)
{
    static constexpr const char* names[] = {
        "reserved", "sll",  "srl",  "sra",  "sllv",  "srlv", "srav",  "jr",     "jalr",   "syscall", "break", "mfhi",
        "mthi",     "mflo", "mtlo", "mult", "multu", "div",  "divu",  "add",    "addu",   "sub",     "subu",  "and",
        "or",       "xor",  "nor",  "slt",  "sltu",  "bltz", "bgez",  "bltzal", "bgezal", "j",       "jal",   "beq",
        "bne",      "blez", "bgtz", "addi", "addiu", "slti", "sltiu", "andi",   "ori",    "xori",    "lui",   "mfc0",
        "mtc0",     "rfe",  "cop1", "cop3", "mfc2",  "cfc2", "mtc2",  "ctc2",   "cop2",   "lb",      "lh",    "lwl",
        "lw",       "lbu",  "lhu",  "lwr",  "sb",    "sh",   "swl",   "sw",     "swr",    "lwc2",    "swc2",
    };
    static_assert(sizeof(names) / sizeof(names[0]) == size_t(Mnemonic::Count));
    const size_t i = size_t(m);
    return i < size_t(Mnemonic::Count) ? names[i] : "reserved";
}

} // namespace qv
