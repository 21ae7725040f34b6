// The state commands: the register file with its capture tags, one register read or set,
// the words at the stack pointer, the function holding an address with its callers, and
// the title's printf output. gte, operands and exec are words of the same group.

#include "app/debug/debug_server.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/debug/debug_words.h"
#include "console/system.h"

namespace qv {

namespace {

constexpr uint64_t maxStackWords = 1024;
constexpr int maxCallers = 40;
constexpr uint64_t defaultTtyLines = 20;

} // namespace

bool DebugServer::cmdMachine(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    return cmdState(words, out, err) || cmdMemory(words, out, err) || cmdKernel(words, out, err);
}

bool DebugServer::cmdState(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    static const char* const names[] = {"regs", "reg", "setreg", "stack", "tty", "fn", "gte", "operands", "exec"};
    const std::string& name = words[0];
    if (std::none_of(std::begin(names), std::end(names), [&name](const char* n) { return name == n; }))
        return false;
    if (!system) {
        err = "no machine attached";
        return true;
    }
    if (name == "regs" || name == "reg" || name == "setreg") {
        cmdRegs(words, out, err);
    } else if (name == "stack") {
        uint64_t count = 16;
        if (words.size() >= 2 && !parseNumber(words[1], &count)) {
            err = "stack [N]";
            return true;
        }
        count = std::min(count, maxStackWords);
        const uint32_t sp = host.regs ? host.regs[29] : 0;
        for (uint64_t i = 0; i < count; i += 4) {
            char line[64];
            int used = std::snprintf(line, sizeof line, "%08X:", sp + uint32_t(4 * i));
            for (uint64_t j = i; j < std::min(count, i + 4); ++j)
                used += std::snprintf(line + used, sizeof line - std::size_t(used), " %08X",
                                      system->bus.read32(sp + uint32_t(4 * j)));
            appendLine(out, "%s", line);
        }
    } else if (name == "fn") {
        cmdFn(words, out, err);
    } else if (name == "tty") {
        cmdTty(words, out, err);
    } else if (name == "gte") {
        cmdGte(words, out);
    } else if (name == "operands") {
        cmdOperands(words, out, err);
    } else {
        cmdExec(words, out, err);
    }
    return true;
}

void DebugServer::cmdRegs(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    const std::string& name = words[0];
    if (name == "reg" && words.size() < 2) {
        err = "reg NAME";
        return;
    }
    uint32_t value = 0;
    if (name == "setreg" && (words.size() < 3 || !parseHex(words[2], &value))) {
        err = "setreg NAME VAL";
        return;
    }
    if (!host.regs) {
        err = "host exposes no register file";
        return;
    }
    if (name == "reg") {
        const int index = registerIndex(words[1]);
        if (index < 0) {
            err = "unknown register";
            return;
        }
        appendLine(out, "%s %08X%s", registerName(index), host.regs[index],
                   host.regTags && host.regTags[index] != 0 ? "  (tagged)" : "");
        return;
    }
    if (name == "setreg") {
        const int index = registerIndex(words[1]);
        if (index <= 0) {
            err = "unknown or read-only register";
            return;
        }
        host.regs[index] = value;
        if (host.regTags)
            host.regTags[index] = 0;
        return;
    }
    const uint32_t pc = host.pc ? host.pc() : 0;
    std::string origin;
    describeOrigin(pc, origin);
    appendLine(out, "pc %08X %s", pc, origin.c_str());
    if (host.hi && host.lo)
        appendLine(out, "hi %08X  lo %08X", *host.hi, *host.lo);
    if (host.cop0)
        appendLine(out, "SR %08X  CAUSE %08X  EPC %08X  BADVADDR %08X", host.cop0[12], host.cop0[13], host.cop0[14],
                   host.cop0[8]);
    const uint32_t* r = host.regs;
    for (int k = 0; k < 8; ++k)
        appendLine(out, "%4s %08X  %4s %08X  %4s %08X  %4s %08X", registerName(4 * k), r[4 * k],
                   registerName(4 * k + 1), r[4 * k + 1], registerName(4 * k + 2), r[4 * k + 2],
                   registerName(4 * k + 3), r[4 * k + 3]);
    if (words.size() < 2 || words[1] != "tags")
        return;
    if (!host.regTags) {
        out += "tags: none exposed by this host\n";
        return;
    }
    std::string line = "tags:";
    bool any = false;
    for (int i = 1; i < 32; ++i) {
        if (host.regTags[i] == 0)
            continue;
        char text[80];
        std::snprintf(text, sizeof text, " %s=%u(%s)", registerName(i), host.regTags[i],
                      tagRecordText(host.regTags[i]).c_str());
        line += text;
        any = true;
    }
    if (!any)
        line += " none";
    appendLine(out, "%s", line.c_str());
    if (host.runsLifted())
        out += "(rec: a tag is meaningful only right after the run that set it)\n";
}

void DebugServer::cmdFn(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    uint32_t address = 0;
    if (words.size() < 2 || !parseHex(words[1], &address)) {
        err = "fn ADDR";
        return;
    }
    const uint32_t start = functionStart(address);
    std::string origin;
    describeOrigin(address, origin);
    appendLine(out, "%08X %s", address, origin.c_str());
    // Straight from RAM: a scan through the bus would count as the title's reads.
    const std::vector<uint8_t>& ram = system->bus.ram;
    int found = 0;
    for (uint32_t offset = 0; offset + 4 <= Bus::ramSize; offset += 4) {
        uint32_t word = 0;
        std::memcpy(&word, &ram[offset], 4);
        const uint32_t opcode = word >> 26;
        const bool call = (opcode == 2 || opcode == 3) && (0x80000000u | (word & 0x03FFFFFF) << 2) == start;
        if (!call && word != start)
            continue;
        if (found == maxCallers) {
            out += "  ... more callers not shown\n";
            return;
        }
        ++found;
        const uint32_t at = offset | 0x80000000u;
        if (call)
            appendLine(out, "  <- %s from %08X (in func_%08X)", opcode == 3 ? "jal" : "j", at, functionStart(at));
        else
            appendLine(out, "  <- data word at %08X", at);
    }
    if (found == 0)
        out += "  no direct callers in RAM\n";
}

void DebugServer::cmdTty(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    Bios& bios = system->bios;
    uint64_t count = defaultTtyLines;
    if (words.size() >= 2) {
        if (words[1] == "on" || words[1] == "off") {
            bios.ttyEcho = words[1] == "on";
            return;
        }
        if (words[1] == "clear") {
            bios.ttyCapture.clear();
            return;
        }
        if (!parseNumber(words[1], &count)) {
            err = "tty [N] | on | off | clear";
            return;
        }
    }
    if (!bios.ttyEcho)
        out += "(capture is off: `tty on` to collect the game's printf)\n";
    std::vector<std::string> lines;
    const std::string& text = bios.ttyCapture;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t feed = text.find('\n', from);
        if (feed == std::string::npos) {
            lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(text.substr(from, feed - from));
        from = feed + 1;
    }
    const std::size_t first = lines.size() > count ? lines.size() - std::size_t(count) : 0;
    for (std::size_t i = first; i < lines.size(); ++i)
        appendLine(out, "%s", lines[i].c_str());
}

} // namespace qv
