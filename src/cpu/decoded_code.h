#pragma once

#include <cstdint>
#include <vector>

#include "cpu/cost.h"
#include "cpu/decode.h"

namespace qv {

// Whether the instruction changes nothing but the CPU's own registers: no store, no
// coprocessor write, no call out of the CPU. Its loads may still read a device.
constexpr bool staysInRegisters(Mnemonic m)
{
    // By the mnemonics' order: everything before MTC0 but the calls out and the reserved
    // words, and the loads into the registers.
    static_assert(Mnemonic::Mfc0 < Mnemonic::Mtc0 && Mnemonic::Lwr < Mnemonic::Sb);
    if (m == Mnemonic::Reserved || m == Mnemonic::Syscall || m == Mnemonic::Break)
        return false;
    return m < Mnemonic::Mtc0 || (m >= Mnemonic::Lb && m <= Mnemonic::Lwr);
}

// An instruction word with what the interpreter needs of it worked out once: which
// instruction it is, the cycles it costs and whether it stays in the registers.
struct DecodedInstruction {
    uint32_t word = 0;
    Mnemonic mnemonic = Mnemonic::Sll;
    uint8_t cost = 1;
    bool inRegisters = true;
};

inline DecodedInstruction decodeInstruction(uint32_t word)
{
    const Mnemonic m = decode(word);
    return {word, m, uint8_t(cycleCost(m)), staysInRegisters(m)};
}

// The decoded instructions of RAM, one per word, each kept with the word it was decoded
// from. A fetch hands over the word it read: a word that no longer matches (the code was
// written over, by a store, a DMA or the host) is decoded again, so nothing that writes
// RAM has to tell the interpreter.
class DecodedCode {
public:
    // ramOffset: the fetch address within RAM's 2 MiB, word aligned.
    const DecodedInstruction& at(uint32_t ramOffset, uint32_t word)
    {
        if (entries.empty()) [[unlikely]]
            entries.assign(ramWords, decodeInstruction(0));
        DecodedInstruction& entry = entries[ramOffset >> 2];
        if (entry.word != word) [[unlikely]]
            entry = decodeInstruction(word);
        return entry;
    }

private:
    static constexpr uint32_t ramWords = 0x200000 / 4;

    std::vector<DecodedInstruction> entries;
};

} // namespace qv
