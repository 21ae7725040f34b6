// Exec recording: where the interpreter runs code the boot executable did not bring, when,
// and whether other code was loaded over it; and every indirect jump target it reaches,
// written as the entry points the next lift seeds.

#include "app/debug/debug_server.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/debug/client_path.h"
#include "app/debug/debug_words.h"
#include "base/format_text.h"
#include "console/system.h"

namespace qv {

namespace {

constexpr std::size_t recordWords = Bus::ramSize / 4;
constexpr uint32_t defaultGap = 256;
constexpr std::size_t maxLaterFrames = 12;

const char* const targetsHeader =
    "# Indirect jump targets the interpreter saw (the debugger's `exec targets`, %s),\n"
    "# the targets of direct calls from the boot executable into code it did not bring,\n"
    "# and the kernel's own entries into guest code (Bios::onGuestEntry): the address,\n"
    "# and the instruction there when control arrived. tools/gen seeds each into\n"
    "# every image holding that instruction at that address; one with jr=SITE is where\n"
    "# the `jr` at SITE went, a label of that site's function (tools/recomp JR_TARGETS).\n";

uint32_t physical(uint32_t address)
{
    return Bus::maskAddress(address);
}

} // namespace

void DebugServer::recordExec(CPU& cpu, uint32_t word)
{
    const uint32_t pc = cpu.pc;
    const uint32_t opcode = word >> 26;
    const uint32_t function = word & 0x3F;
    const uint32_t source = (word >> 21) & 31;
    if (opcode == 0 && ((function == 8 && source != 31) || function == 9)) {
        const uint32_t target = cpu.regs[source];
        if (physical(target) < Bus::ramSize)
            ++execTargets[{target, system->bus.read32(target), function == 8 ? pc : 0}];
    }
    const uint32_t at = physical(pc);
    const bool inBoot = at >= bootStart && at < bootEnd;
    if ((opcode == 2 || opcode == 3) && inBoot) {
        const uint32_t target = ((pc + 4) & 0xF0000000) | (word & 0x03FFFFFF) << 2;
        const uint32_t to = physical(target);
        if (to < Bus::ramSize && (to < bootStart || to >= bootEnd))
            ++execTargets[{target, system->bus.read32(target), 0}];
    }
    if (at >= Bus::ramSize || inBoot || execRecord.empty())
        return;
    ExecWord& entry = execRecord[at >> 2];
    const uint32_t frame = uint32_t(frameNumber());
    entry.lastRan = frame;
    if (std::find(entry.versions, entry.versions + entry.count, word) != entry.versions + entry.count ||
        entry.count == 4)
        return;
    entry.versions[entry.count] = word;
    entry.firstRan[entry.count] = frame;
    ++entry.count;
}

void DebugServer::cmdExec(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    if (std::strcmp(host.engine, "interp") != 0) {
        err = "exec: the interpreter only - the recompiled engine runs only what was lifted";
        return;
    }
    const std::string second = words.size() >= 2 ? words[1] : std::string();
    const System::ExeState& exe = system->exe;
    if (second == "on") {
        if (execRecord.empty())
            execRecord.assign(recordWords, ExecWord{});
        bootStart = physical(exe.textAddress);
        bootEnd = bootStart + exe.textSize;
        execRecording = true;
        ensureInstrHook();
        system->bios.onTransfer = [this](uint32_t address) {
            if (execRecording && physical(address) < Bus::ramSize)
                ++execTargets[{address, system->bus.read32(address), 0}];
        };
        appendLine(out, "exec: recording instructions run outside %08X-%08X (%s), from frame %" PRIu64, exe.textAddress,
                   exe.textAddress + exe.textSize, system->bootPath.c_str(), frameNumber());
    } else if (second == "off") {
        execRecording = false;
        ensureInstrHook();
        out += "exec: off (the record is kept)\n";
    } else if (second == "clear") {
        execTargets.clear();
        execRecord.clear();
        if (execRecording)
            execRecord.assign(recordWords, ExecWord{});
        out += "exec: cleared\n";
    } else if (second == "targets") {
        execTargetsFile(words, out, err);
    } else {
        execReport(words, out);
    }
}

void DebugServer::execReport(const std::vector<std::string>& words, std::string& out)
{
    // A word that is no number gives 0, as the C library reads it.
    const uint32_t gap = words.size() >= 2 ? uint32_t(std::strtoull(words[1].c_str(), nullptr, 0)) : defaultGap;
    if (execRecord.empty()) {
        out += "exec: nothing recorded (exec on)\n";
        return;
    }
    std::vector<ExecRange> ranges;
    for (std::size_t index = 0; index < execRecord.size(); ++index) {
        const ExecWord& word = execRecord[index];
        if (word.count == 0)
            continue;
        const uint32_t h = uint32_t(4 * index);
        if (ranges.empty() || h - ranges.back().end > gap) {
            ExecRange fresh;
            fresh.start = fresh.end = h;
            ranges.push_back(fresh);
        }
        ExecRange& r = ranges.back();
        r.end = h + 4;
        ++r.wordsRun;
        if (word.count > 1)
            ++r.multiVersion;
        r.mostVersions = std::max<uint32_t>(r.mostVersions, word.count);
        r.firstFrame = std::min(r.firstFrame, word.firstRan[0]);
        r.lastFrame = std::max(r.lastFrame, word.lastRan);
        for (int j = 1; j < word.count; ++j)
            if (r.laterFrames.size() < maxLaterFrames &&
                std::find(r.laterFrames.begin(), r.laterFrames.end(), word.firstRan[j]) == r.laterFrames.end())
                r.laterFrames.push_back(word.firstRan[j]);
    }
    const System::ExeState& exe = system->exe;
    appendLine(out, "exec: %zu ranges outside the boot executable %08X-%08X (%s)%s", ranges.size(), exe.textAddress,
               exe.textAddress + exe.textSize, system->bootPath.c_str(), execRecording ? ", recording" : "");
    for (ExecRange& r : ranges) {
        std::sort(r.laterFrames.begin(), r.laterFrames.end());
        std::string note = "one version";
        if (r.mostVersions >= 2) {
            note = "other code at " + std::to_string(r.multiVersion) + " of them, up to " +
                   std::to_string(r.mostVersions) + " versions; others first ran at frames";
            for (uint32_t frame : r.laterFrames)
                note += " " + std::to_string(frame);
        }
        appendLine(out, "  %08X-%08X  %6u words run  frames %u-%u  %s", r.start | 0x80000000u, r.end | 0x80000000u,
                   r.wordsRun, r.firstFrame, r.lastFrame, note.c_str());
    }
}

void DebugServer::execTargetsFile(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    if (execTargets.empty()) {
        out += "exec: no indirect jumps recorded (exec on)\n";
        return;
    }
    const std::string path = joinWords(words, 2);
    if (path.empty()) {
        err = "exec targets PATH";
        return;
    }
    std::string text = formatCut(4097, targetsHeader, system->bootPath.c_str());
    for (const auto& [entry, count] : execTargets) {
        if (entry.site != 0)
            appendLine(text, "%08X word=%08X jr=%08X   # x%" PRIu64, entry.target, entry.word, entry.site, count);
        else
            appendLine(text, "%08X word=%08X   # x%" PRIu64, entry.target, entry.word, count);
    }
    if (!checkClientPath(path, err) || !writtenFiles.write(path, text, err))
        return;
    appendLine(out, "exec: wrote %zu indirect jump targets to %s", execTargets.size(), path.c_str());
}

} // namespace qv
