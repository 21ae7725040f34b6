#pragma once
// What the console's devices show from outside, written out line by line, so that two
// consoles run by different schedules can be compared and the first difference read.

#include <cstdint>
#include <string>

#include "console/system.h"

namespace qv::test {

// FNV-1a over a run of bytes.
inline uint64_t bytesHash(const uint8_t* bytes, size_t size)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

inline std::string deviceState(System& sys)
{
    std::string text;
    auto line = [&text](const char* name, uint64_t value) {
        text += name;
        text += ' ';
        text += std::to_string(value);
        text += '\n';
    };
    line("interrupt status", sys.interruptStatus);
    line("interrupt mask", sys.interruptMask);
    for (const Timers::Counter& c : sys.timers.counters) {
        line("counter", c.count);
        line("  mode", c.mode);
        line("  reached", c.reachedTarget << 1 | c.reachedMax);
    }
    line("dma dicr", sys.dma.dicr);
    for (uint32_t ch = 0; ch < Dma::channelCount; ++ch) {
        line("dma channel", sys.dma.channels[ch].chcr);
        line("  countdown", sys.dma.countdown[ch]);
        line("  flagged", sys.dma.counts.flagged[ch]);
    }
    // The drive's cycles not yet run are left out: it runs them when next reached, and how
    // they were counted up to then shows nowhere.
    line("cd edges", sys.cdrom.counters().interruptEdges);
    line("cd sectors", sys.cdrom.counters().dataSectors + sys.cdrom.counters().xaSectors);
    text += sys.cdrom.stateText() + "\n";
    line("pad next event", sys.pad.cyclesToEvent());
    line("card in flight", sys.bios.cardService().requestInFlight());
    line("card countdown", uint64_t(sys.bios.cardService().countdown()));
    line("sound samples", sys.spu.stats.samples);
    line("sound blocks", sys.spu.stats.blocks);
    line("sound irqs", sys.spu.stats.irqs);
    line("sound cd pairs", sys.spu.stats.cdPairsIn);
    line("sound cd starved", sys.spu.stats.cdStarved);
    line("sound peaks", uint64_t(sys.spu.stats.peakLeft) << 32 | sys.spu.stats.peakRight);
    line("sound ram", bytesHash(sys.spu.soundRam(), Spu::ramSize));
    line("interrupts entered", sys.bios.counts.interruptsEntered);
    line("frames", sys.frameCounter);
    return text;
}

} // namespace qv::test
