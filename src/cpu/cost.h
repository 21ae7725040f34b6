#pragma once

#include <cstdint>

#include "cpu/decode.h"

namespace qv {

// Guest cycles an instruction costs. The interpreter charges these and lifted code must
// charge the same sums for its blocks: 1 for most instructions, 2 for every load and
// store, 13 for MULT and MULTU, 36 for DIV and DIVU.
constexpr uint32_t cycleCost(Mnemonic m)
{
    switch (m) {
    case Mnemonic::Lb:
    case Mnemonic::Lh:
    case Mnemonic::Lwl:
    case Mnemonic::Lw:
    case Mnemonic::Lbu:
    case Mnemonic::Lhu:
    case Mnemonic::Lwr:
    case Mnemonic::Sb:
    case Mnemonic::Sh:
    case Mnemonic::Swl:
    case Mnemonic::Sw:
    case Mnemonic::Swr:
    case Mnemonic::Lwc2:
    case Mnemonic::Swc2: return 2;
    case Mnemonic::Mult:
    case Mnemonic::Multu: return 13;
    case Mnemonic::Div:
    case Mnemonic::Divu: return 36;
    default: return 1;
    }
}

} // namespace qv
