#include "cpu/operand_sites.h"

#include "cpu/cpu.h"
#include "cpu/decode.h"

namespace qv {

namespace {

constexpr uint32_t ramOffset(uint32_t pc)
{
    return pc & 0x1FFFFF;
}

// Replaces a staged value; the capture tag no longer describes a changed value.
void replaceValue(CPU::Staged& staged, uint32_t value)
{
    if (staged.value != value) {
        staged.value = value;
        staged.tag = 0;
    }
}

// (v × x ± c / 2) / c: the value rescaled from the console's setting to the current one,
// to the nearest integer with halves away from zero.
uint32_t rescale(uint32_t loaded, int32_t console, int32_t current)
{
    const int64_t product = int64_t(current) * int32_t(loaded);
    const int64_t half = console / 2;
    return uint32_t((product + (product < 0 ? -half : half)) / console);
}

} // namespace

size_t OperandTable::OffsetHash::operator()(uint32_t offset) const
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int i = 0; i < 4; ++i) {
        hash ^= (offset >> (8 * i)) & 0xFF;
        hash *= 0x100000001B3ull;
    }
    return size_t(hash);
}

void OperandTable::addSite(const OperandSite& site)
{
    byOffset[ramOffset(site.pc)].push_back(uint32_t(sites.size()));
    sites.push_back(site);
    bitmap[(site.pc >> 7) & 0x3FFF] |= 1u << ((site.pc >> 2) & 31);
}

const std::vector<uint32_t>* OperandTable::sitesAt(uint32_t pc) const
{
    const auto found = byOffset.find(ramOffset(pc));
    return found == byOffset.end() ? nullptr : &found->second;
}

void CPU::applyOperandSites(uint32_t word)
{
    const std::vector<uint32_t>* here = operandTable->sitesAt(currentPc);
    if (!here)
        return;
    OperandSite* site = nullptr;
    for (uint32_t index : *here) {
        if (operandTable->sites[index].word == word) {
            site = &operandTable->sites[index];
            break;
        }
    }
    if (!site) {
        for (uint32_t index : *here)
            ++operandTable->sites[index].misses;
        return;
    }
    ++site->hits;
    const InstructionFields f(word);
    if (f.rt() == 0 || site->parameter >= operandTable->parameters.size())
        return;
    const OperandParameter& parameter = operandTable->parameters[site->parameter];
    const int32_t c = parameter.consoleValue;
    const int32_t v = parameter.currentValue;
    const uint32_t k = uint32_t(int64_t(site->offset) + int64_t(site->scaleBy) * v);
    const bool loadsRt = thisLoad.reg == f.rt();
    switch (site->kind) {
    case OperandSite::scale:
        if (loadsRt && c > 0 && v != c)
            replaceValue(thisLoad, rescale(thisLoad.value, c, v));
        return;
    case OperandSite::orBits:
        if (loadsRt)
            replaceValue(thisLoad, thisLoad.value | k);
        return;
    case OperandSite::load:
        if (!loadsRt)
            return;
        if (thisLoad.value != uint32_t(int64_t(site->offset) + int64_t(site->scaleBy) * c))
            ++site->mismatches;
        else
            replaceValue(thisLoad, k);
        return;
    case OperandSite::imm: break;
    default: return;
    }
    if (aluResult.reg != f.rt())
        return;
    const uint32_t rs = regs[f.rs()];
    uint32_t value;
    switch (decode(word)) {
    case Mnemonic::Addiu: value = rs + k; break;
    case Mnemonic::Slti: value = int32_t(rs) < int32_t(k); break;
    case Mnemonic::Sltiu: value = rs < k; break;
    case Mnemonic::Andi: value = k & rs; break;
    case Mnemonic::Ori: value = k | rs; break;
    case Mnemonic::Xori: value = k ^ rs; break;
    case Mnemonic::Lui: value = k << 16; break;
    default: return;
    }
    aluResult.value = value;
    aluResult.tag = 0;
}

} // namespace qv
