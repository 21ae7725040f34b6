// The device reports: the sound unit, the CD-ROM drive with its command log and its lid,
// DMA, the interrupt controller, the root counters, the MDEC with its decode log, the bus's
// odd accesses and the memory cards.

#include "app/debug/debug_server.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "app/debug/card_directory_text.h"
#include "app/debug/debug_words.h"
#include "console/system.h"
#include "cpu/registers.h"

namespace qv {

namespace {

constexpr std::size_t logDefault = 32;

const char* const cdCommandNames[32] = {
    "Sync",    "GetStat", "Setloc",     "Play",  "Forward", "Backward",  "ReadN",   "MotorOn",
    "Stop",    "Pause",   "Init",       "Mute",  "Demute",  "Setfilter", "Setmode", "Getparam",
    "GetlocL", "GetlocP", "SetSession", "GetTN", "GetTD",   "SeekL",     "SeekP",   "?17",
    "?18",     "Test",    "GetID",      "ReadS", "Reset",   "GetQ",      "ReadTOC", "VideoCD",
};
const char* const dmaChannelNames[Dma::channelCount] = {"MDECin", "MDECout", "GPU", "CD", "SPU", "PIO", "OTC"};
const char* const interruptNames[11] = {"VBLANK", "GPU", "CDROM", "DMA", "TMR0", "TMR1",
                                        "TMR2",   "PAD", "SIO",   "SPU", "PEN"};
const char* const mdecDepthNames[4] = {"4-bit", "8-bit", "24-bit", "15-bit"};

const char* cdCommandName(uint8_t command)
{
    return command < 32 ? cdCommandNames[command] : "?";
}

// How many of a log's last entries to show: the word as a decimal number, taken without
// checks (no number is 0), or the default without a word.
std::size_t logCount(const std::vector<std::string>& words)
{
    if (words.size() < 3)
        return logDefault;
    const long long n = std::strtoll(words[2].c_str(), nullptr, 10);
    return n < 0 ? 0 : std::size_t(n);
}

void spuReport(const Spu& spu, std::string& out)
{
    const SpuStats& s = spu.stats;
    appendLine(out,
               "SPUCNT %04X  samples %" PRIu64 " (%.2f s)  key-ons %" PRIu64 " key-offs %" PRIu64 "  blocks %" PRIu64
               "  peak %u/%u  clipped %" PRIu64,
               unsigned(spu.control()), s.samples, double(s.samples) / 44100.0, s.keyOns, s.keyOffs, s.blocks,
               s.peakLeft, s.peakRight, s.clipped);
    appendLine(out,
               "dma words %" PRIu64 "  manual writes %" PRIu64 "  irqs %" PRIu64 "  cd frames in %" PRIu64
               " starved %" PRIu64 "  reverb samples %" PRIu64 "  max voices %u",
               s.dmaWords, s.manualWrites, s.irqs, s.cdPairsIn, s.cdStarved, s.reverbSamples, s.maxVoices);
}

void cdReport(const System& machine, std::string& out)
{
    const CdRom& cd = machine.cdrom;
    const CdRom::Counters& c = cd.counters();
    appendLine(out,
               "commands %" PRIu64 "  sectors %" PRIu64 "  irqs %" PRIu64 "  unknown %" PRIu64
               " (last %02X)  mode %02X  lba %u..%u",
               c.commands, c.dataSectors, c.interruptEdges, c.refusedCommands, unsigned(c.lastRefused),
               unsigned(cd.modeByte()), c.lowestSector, c.highestSector);
    appendLine(out,
               "xa sectors %" PRIu64 " frames %" PRIu64 " dropped %" PRIu64 "  filtered %" PRIu64 "  skipped %" PRIu64
               "  streamed %" PRIu64 " cycles over %" PRIu64 " ticks",
               c.xaSectors, machine.cdAudio.xaPairsSent, machine.cdAudio.xaPairsDropped, c.filteredSectors,
               c.skippedSectors, c.streamedCycles, c.streamedTicks);
    appendLine(out, "cd audio sectors %" PRIu64 " reports %" PRIu64 "  %s", c.cdAudioSectors, c.reportsStored,
               cd.stateText().c_str());
    appendLine(out,
               "data-ready cleared %" PRIu64 ": past one sector %" PRIu64 ", past two %" PRIu64 ", longest %" PRIu64
               " cycles",
               c.int1Acks, c.int1AcksLate, c.int1AcksVeryLate, c.longestInt1Wait);
    std::string line = "commands:";
    for (const auto& [command, count] : cd.commandCounts()) {
        char item[32];
        std::snprintf(item, sizeof item, " %02X:%" PRIu64, unsigned(command), count);
        line += item;
    }
    appendLine(out, "%s", line.c_str());
}

void cdLog(CdRom& cd, const std::vector<std::string>& words, std::string& out)
{
    if (words.size() > 2 && words[2] == "clear") {
        cd.clearCommandLog();
        appendLine(out, "cleared");
        return;
    }
    const std::deque<CdRom::LogEntry>& log = cd.commandLog();
    const std::size_t shown = std::min(logCount(words), log.size());
    for (std::size_t i = log.size() - shown; i < log.size(); ++i) {
        const CdRom::LogEntry& e = log[i];
        std::string parameters;
        for (uint8_t p = 0; p < e.parameterCount && p < std::size(e.parameters); ++p) {
            char item[8];
            std::snprintf(item, sizeof item, " %02X", unsigned(e.parameters[p]));
            parameters += item;
        }
        appendLine(out, "frame %" PRIu64 "  cycle %" PRIu64 "  %02X %-9s%-12s  seek %u  next %u%s", e.frame, e.cycle,
                   unsigned(e.command), cdCommandName(e.command), parameters.c_str(), e.setlocTarget, e.position,
                   e.reading ? "  reading" : "");
    }
    appendLine(out, "%zu of %zu logged commands", shown, log.size());
}

bool cdLid(System& machine, const std::vector<std::string>& words, std::string& out, std::string& err)
{
    CdRom& cd = machine.cdrom;
    if (words.size() > 2) {
        if (words[2] == "open") {
            cd.openLid();
        } else if (words[2] == "close") {
            std::string reason;
            if (words.size() > 3 && !machine.changeDisc(words[3], reason)) {
                err = "cd lid close: " + reason;
                return false;
            }
            cd.closeLid();
        } else {
            err = "cd lid [open | close [IMAGE]]";
            return false;
        }
    }
    const bool open = cd.lidOpen();
    const CdRom::Motor motor = cd.motor();
    appendLine(out, "lid %s  shell bit %s%s  motor %s  disc %s", open ? "open" : "closed",
               (cd.statusByte() & 0x10) ? "set" : "clear",
               !open          ? ""
               : cd.lidSeen() ? " (reported)"
                              : " (not yet reported)",
               motor == CdRom::motorOn || motor == CdRom::motorBraking ? "on" : "off", machine.discImagePath.c_str());
    return true;
}

void dmaReport(const Dma& dma, std::string& out)
{
    const Dma::Counts& c = dma.counts;
    appendLine(out, "DPCR %08X  DICR %08X  transfers %" PRIu64 "  words %" PRIu64 "  deferred completions %" PRIu64,
               dma.dpcr, dma.dicr, c.transfers, c.words, c.delayed);
    for (uint32_t ch = 0; ch < Dma::channelCount; ++ch) {
        const Dma::Registers& r = dma.channels[ch];
        appendLine(out,
                   "  %u %-7s base %08X bcr %08X chcr %08X%s  transfers %" PRIu64 "  irqs %" PRIu64
                   " (disabled %" PRIu64 ", unsignalled %" PRIu64 ")",
                   ch, dmaChannelNames[ch], r.madr, r.bcr, r.chcr, (r.chcr & (1u << 24)) ? " ENABLED" : "",
                   c.perChannel[ch], c.flagged[ch], c.notEnabled[ch], c.noInterrupt[ch]);
    }
}

void interruptLine(const char* label, uint16_t bits, std::string& out)
{
    std::string names = label;
    for (unsigned bit = 0; bit < std::size(interruptNames); ++bit)
        if (bits & (1u << bit))
            names += std::string(" ") + interruptNames[bit];
    appendLine(out, "%04X %s", unsigned(bits), names.c_str());
}

void irqReport(const System& machine, const uint32_t* cop0Registers, std::string& out)
{
    interruptLine("I_STAT:", machine.interruptStatus, out);
    interruptLine("I_MASK:", machine.interruptMask, out);
    appendLine(out, "pending %s", machine.interruptPending() ? "yes" : "no");
    if (cop0Registers) {
        const uint32_t sr = cop0Registers[cop0::status];
        appendLine(out, "SR %08X  IEc %u  Im %03X", sr, sr & 1, (sr >> 8) & 0xFF);
    }
}

void timersReport(const Timers& timers, std::string& out)
{
    for (unsigned n = 0; n < 3; ++n) {
        const Timers::Counter& t = timers.counters[n];
        appendLine(out, "  %u counter %04X target %04X mode %04X  source %u sync %s%s%s", n, unsigned(t.count),
                   unsigned(t.target), unsigned(t.mode), unsigned((t.mode >> 8) & 3), (t.mode & 1) ? "on" : "off",
                   (t.mode & 0x10) ? " irq@target" : "", (t.mode & 0x20) ? " irq@overflow" : "");
    }
}

bool mdecCommand(Mdec& mdec, const std::vector<std::string>& words, std::string& out, std::string& err)
{
    if (words.size() < 2) {
        const Mdec::Counts& c = mdec.counts();
        appendLine(out, "commands %" PRIu64 "  words in %" PRIu64 "  macroblocks %" PRIu64 "  blocks out %" PRIu64,
                   c.commands, c.wordsIn, c.macroblocks, c.blocksOut);
        return true;
    }
    if (words[1] != "log") {
        err = "mdec [log [N|clear]]";
        return false;
    }
    if (words.size() > 2 && words[2] == "clear") {
        mdec.clearDecodeLog();
        appendLine(out, "cleared");
        return true;
    }
    const std::deque<Mdec::Decode>& log = mdec.decodeLog();
    const std::size_t shown = std::min(logCount(words), log.size());
    for (std::size_t i = log.size() - shown; i < log.size(); ++i) {
        const Mdec::Decode& d = log[i];
        const long long since = i == 0 ? 0 : (long long)(d.frame - log[i - 1].frame);
        appendLine(out, "decode %-7" PRIu64 " frame %-7" PRIu64 " (+%lld)  %-6s  %5u words  %4u mb  %016" PRIx64,
                   d.number, d.frame, since, mdecDepthNames[d.depth & 3], d.parameterWords, unsigned(d.macroblocks),
                   d.inputHash);
    }
    appendLine(out, "%zu of %zu logged decodes", shown, log.size());
    return true;
}

void ioReport(const System& machine, std::string& out)
{
    const Bus& bus = machine.bus;
    appendLine(out,
               "unmapped reads %" PRIu64 " writes %" PRIu64 " (last %08X)  misaligned %" PRIu64 "  sio reads %" PRIu64
               " writes %" PRIu64,
               bus.unmappedReads, bus.unmappedWrites, bus.lastUnmappedAddress, bus.misalignedAccesses,
               machine.serialAccesses - machine.serialWrites, machine.serialWrites);
    for (const auto& [address, count] : machine.strayReads)
        appendLine(out, "  unknown read  %08X x%" PRIu64, address, count);
    for (const auto& [address, count] : machine.strayWrites)
        appendLine(out, "  unknown write %08X x%" PRIu64, address, count);
    for (const auto& [address, count] : machine.narrowAccesses)
        appendLine(out, "  byte/halfword at word register %08X x%" PRIu64, address, count);
}

const char* requestName(uint8_t kind)
{
    switch (kind) {
    case 0: return "idle";
    case CardService::kindRead: return "read";
    case CardService::kindWrite: return "write";
    case CardService::kindInfo: return "info";
    default: return "?";
    }
}

bool cardCommand(System& machine, const std::vector<std::string>& words, std::string& out, std::string& err)
{
    const std::string mode = words.size() > 1 ? words[1] : std::string();
    if (!mode.empty() && mode != "log" && mode != "dir") {
        err = "card [log|dir]";
        return false;
    }
    const CardService& service = machine.bios.cardService();
    if (mode == "log") {
        out += service.trace();
        return true;
    }
    for (int port = 0; port < 2; ++port) {
        const MemoryCard& card = machine.memoryCards[port];
        if (!card.inserted()) {
            appendLine(out, "port %d: empty", port + 1);
        } else {
            const bool failed = !card.lastWriteFailure.empty();
            appendLine(out, "port %d: %s  FLAG %02X  frames read %" PRIu64 " written %" PRIu64 "%s%s", port + 1,
                       card.path().empty() ? "(in memory)" : card.path().c_str(), unsigned(card.marks), card.framesRead,
                       card.framesWritten, failed ? "  NOT SAVED: " : "", failed ? card.lastWriteFailure.c_str() : "");
        }
        if (mode == "dir") {
            if (card.inserted())
                cardDirectoryText(card.image(), out);
            continue;
        }
        const CardService::Port& p = service.port(uint32_t(port));
        appendLine(out, "  kernel: status %02X  request %s chan %02X sector %u  async layer: %s", unsigned(p.status),
                   requestName(p.kind), p.channel, p.sector, CardService::jobName(p.job));
        for (uint32_t i = 0; i < CardService::entryCount; ++i) {
            const CardService::DirEntry& entry = p.directory[i];
            if (entry.state == 0x51)
                appendLine(out, "  directory: entry %2u  %-20s %u bytes", i, printableCardName(entry.name).c_str(),
                           entry.size);
        }
    }
    if (mode == "dir")
        return true;
    const uint32_t padEnable = service.initValue();
    appendLine(out, "driver %s%s  InitCARD pad_enable %u%s", service.started() ? "started" : "stopped",
               service.requestInFlight() ? ", transfer on the wire" : "", padEnable,
               padEnable != 0 ? " - not acted on: this HLE has no kernel pad reader" : "");
    const CardService::Counts& c = service.counts;
    appendLine(out,
               "  requests %" PRIu64 " started %" PRIu64 " completed %" PRIu64 "  timeouts %" PRIu64
               " new-card %" PRIu64 " errors %" PRIu64,
               c.requests, c.transfersBegun, c.requestsEnded, c.timeouts, c.newCardResults, c.errors);
    appendLine(out, "events HwCARD %" PRIu64 " SwCARD %" PRIu64 "  sectors read %" PRIu64 " written %" PRIu64,
               c.cardEvents, c.jobsEnded, c.framesRead, c.framesWritten);
    return true;
}

} // namespace

bool DebugServer::cmdDeviceReports(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    const std::string& word = words[0];
    if (word != "spu" && word != "cd" && word != "dma" && word != "irq" && word != "timers" && word != "mdec" &&
        word != "io" && word != "card")
        return false;
    if (!system) {
        err = "no machine attached";
        return true;
    }
    if (word == "spu") {
        spuReport(system->spu, out);
    } else if (word == "cd") {
        if (words.size() < 2)
            cdReport(*system, out);
        else if (words[1] == "log")
            cdLog(system->cdrom, words, out);
        else if (words[1] == "lid")
            cdLid(*system, words, out, err);
        else
            err = "cd [log [N|clear] | lid ...]";
    } else if (word == "dma") {
        dmaReport(system->dma, out);
    } else if (word == "irq") {
        irqReport(*system, host.cop0, out);
    } else if (word == "timers") {
        timersReport(system->timers, out);
    } else if (word == "mdec") {
        mdecCommand(system->mdec, words, out, err);
    } else if (word == "io") {
        ioReport(*system, out);
    } else {
        cardCommand(*system, words, out, err);
    }
    return true;
}

} // namespace qv
