#include "console/dma.h"

#include <algorithm>

#include "console/cdrom.h"
#include "console/gpu.h"
#include "console/gpu_linked_list.h"
#include "console/mdec.h"
#include "console/mdec_capture_hooks.h"
#include "console/spu.h"
#include "console/writer_mark.h"
#include "cpu/bus.h"

namespace qv {

namespace {

constexpr uint32_t addressMask = 0x1FFFFC;
constexpr uint32_t startBit = 1u << 24;
constexpr uint32_t triggerBit = 1u << 28;
constexpr uint32_t dicrWritable = 0x00FF803F;
constexpr uint32_t dicrFlags = 0x7F000000;

uint32_t syncMode(uint32_t chcr)
{
    return (chcr >> 9) & 3;
}

uint32_t stepOf(uint32_t chcr)
{
    return (chcr & 2) ? uint32_t(-4) : 4u;
}

} // namespace

Dma::Dma(Bus& bus, Gpu& gpu) : bus(&bus), gpuUnit(&gpu) {}

void Dma::connect(CdRom* cdrom, Mdec* mdec, Spu* spu)
{
    cdromUnit = cdrom;
    mdecUnit = mdec;
    spuUnit = spu;
}

uint32_t Dma::dicrWithMaster() const
{
    const bool master = (dicr & 0x8000) || ((dicr & 0x800000) && ((dicr >> 24) & (dicr >> 16) & 0x7F));
    return master ? dicr | 0x80000000u : dicr;
}

uint32_t Dma::readRegister(uint32_t address) const
{
    const uint32_t reg = address & 0xFF;
    if (reg < 0x80)
        return 0;
    if (reg == 0xF0)
        return dpcr;
    if (reg == 0xF4)
        return dicrWithMaster();
    const uint32_t channel = (reg - 0x80) >> 4;
    if (channel >= channelCount)
        return 0;
    switch (reg & 0xF) {
    case 0x0: return channels[channel].madr;
    case 0x4: return channels[channel].bcr;
    case 0x8: return channels[channel].chcr;
    default: return 0;
    }
}

void Dma::writeRegister(uint32_t address, uint32_t value)
{
    const uint32_t reg = address & 0xFF;
    if (reg < 0x80)
        return;
    if (reg == 0xF0) {
        dpcr = value;
        return;
    }
    if (reg == 0xF4) {
        dicr = (dicr & ~dicrWritable) | (value & dicrWritable);
        dicr &= ~(value & dicrFlags);
        return;
    }
    const uint32_t channel = (reg - 0x80) >> 4;
    if (channel >= channelCount)
        return;
    Registers& r = channels[channel];
    switch (reg & 0xF) {
    case 0x0: r.madr = value & 0xFFFFFF; break;
    case 0x4: r.bcr = value; break;
    case 0x8: {
        r.chcr = value;
        if (!(value & startBit))
            break;
        const bool triggered = (value & triggerBit) || syncMode(value) != 0;
        const bool soundManual = channel == spu && spuUnit && (spuUnit->control() & 0x20);
        if (triggered || soundManual)
            runChannel(channel);
        break;
    }
    default: break;
    }
}

uint32_t Dma::blockWords(uint32_t channel) const
{
    const uint32_t bcr = channels[channel].bcr;
    if (syncMode(channels[channel].chcr) != 0)
        return (bcr & 0xFFFF) * (bcr > 0xFFFF ? bcr >> 16 : 1);
    return (bcr & 0xFFFF) ? (bcr & 0xFFFF) : 0x10000;
}

void Dma::runChannel(uint32_t channel)
{
    Registers& r = channels[channel];
    uint32_t address = r.madr & addressMask;
    const uint32_t step = stepOf(r.chcr);
    uint32_t moved = 0;
    switch (channel) {
    case mdecIn:
        if (mdecUnit) {
            moved = blockWords(channel);
            for (uint32_t i = 0; i < moved; ++i, address = (address + 4) & addressMask)
                mdecUnit->writeCommand(bus->read32(address));
        }
        break;
    case mdecOut:
        if (mdecUnit) {
            moved = blockWords(channel);
            const Mdec::Decode& decode = mdecUnit->currentDecode();
            const WriterMark writer = decode.depth == 2 ? WriterMark::mdec24 : WriterMark::mdec15;
            const uint32_t start = address;
            for (uint32_t i = 0; i < moved; ++i, address = (address + 4) & addressMask) {
                bus->write32(address, mdecUnit->readData());
                if (bus->writerMap)
                    bus->writerMap[address >> 2] = writerWord(writer);
            }
            if (capture)
                capture->recordMdecOutput(start, moved, decode.number, decode.inputHash, uint32_t(decode.macroblocks),
                                          decode.depth);
        }
        break;
    case gpu: moved = runGpuChannel(); break;
    case cdrom:
        if (cdromUnit) {
            moved = blockWords(channel);
            if (cdLog.size() < 8)
                cdLog.push_back({address, moved});
            for (uint32_t i = 0; i < moved; ++i, address = (address + step) & addressMask) {
                bus->write32(address, cdromUnit->dmaRead());
                if (bus->writerMap)
                    bus->writerMap[address >> 2] = writerWord(WriterMark::cdrom);
            }
        }
        break;
    case spu:
        if (spuUnit) {
            moved = blockWords(channel);
            const bool fromRam = r.chcr & 1;
            for (uint32_t i = 0; i < moved; ++i, address = (address + step) & addressMask) {
                if (fromRam)
                    spuUnit->dmaWrite(bus->read32(address));
                else
                    bus->write32(address, spuUnit->dmaRead());
            }
        }
        break;
    case orderingTable: {
        moved = (r.bcr & 0xFFFF) ? (r.bcr & 0xFFFF) : 0x10000;
        for (uint32_t i = 0; i + 1 < moved; ++i) {
            const uint32_t below = (address - 4) & 0x1FFFFF;
            bus->write32(address, below);
            address = below & addressMask;
        }
        bus->write32(address, 0xFFFFFF);
        break;
    }
    default: break;
    }
    r.chcr &= 0xEEFFFFFF;
    ++counts.transfers;
    ++counts.perChannel[channel];
    counts.words += moved;
    countdown[channel] = std::clamp(2 * moved, 256u, 30000u);
    ++counts.delayed;
}

uint32_t Dma::runGpuChannel()
{
    Registers& r = channels[gpu];
    if (syncMode(r.chcr) == 2)
        return sendGpuLinkedList(*bus, *gpuUnit, r.madr);
    const uint32_t* tags = bus->wordTagMap;
    const uint32_t moved = blockWords(gpu);
    uint32_t address = r.madr & addressMask;
    const uint32_t step = stepOf(r.chcr);
    const bool fromRam = r.chcr & 1;
    for (uint32_t i = 0; i < moved; ++i, address = (address + step) & addressMask) {
        if (fromRam)
            gpuUnit->writeGp0(bus->read32(address), tags ? tags[address >> 2] : 0, address);
        else
            bus->write32(address, gpuUnit->readData());
    }
    return moved;
}

void Dma::tick(uint32_t cycles, uint16_t& interruptStatus)
{
    // Most ticks come with no transfer waiting to complete.
    uint32_t waiting = 0;
    for (uint32_t left : countdown)
        waiting |= left;
    if (!waiting)
        return;
    for (uint32_t ch = 0; ch < channelCount; ++ch) {
        uint32_t& c = countdown[ch];
        if (c == 0)
            continue;
        if (cycles < c) {
            c -= cycles;
            continue;
        }
        c = 0;
        if (!(dicr & (1u << (16 + ch)))) {
            ++counts.notEnabled[ch];
            continue;
        }
        dicr |= 1u << (24 + ch);
        ++counts.flagged[ch];
        if (dicrWithMaster() & 0x80000000u)
            interruptStatus |= 0x08;
        else
            ++counts.noInterrupt[ch];
    }
}

} // namespace qv
