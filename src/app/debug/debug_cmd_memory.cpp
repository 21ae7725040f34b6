// The memory commands: words and bytes read through the bus, stores, a search of RAM, and
// each word's capture tag and last writer.

#include "app/debug/debug_server.h"

#include <algorithm>
#include <cstdio>

#include "app/debug/debug_words.h"
#include "app/recordings/scene_record_id.h"
#include "console/system.h"
#include "render/capture/scene_capture.h"

namespace qv {

namespace {

constexpr uint64_t maxMemWords = 16384;
constexpr uint64_t maxMemBytes = 65536;
constexpr uint64_t maxTagWords = 4096;
constexpr int maxFound = 64;

char printable(uint32_t byte)
{
    return byte >= 32 && byte <= 126 ? char(byte) : '.';
}

int32_t signExtend11(uint32_t bits)
{
    return int32_t(bits << 21) >> 21;
}

// ADDR from the second word and N from the third (the default when absent), cut to most.
bool addressAndCount(const std::vector<std::string>& words, uint64_t fallback, uint64_t most, uint32_t& address,
                     uint64_t& count)
{
    if (words.size() < 2 || !parseHex(words[1], &address))
        return false;
    count = fallback;
    if (words.size() >= 3 && !parseNumber(words[2], &count))
        return false;
    count = std::min(count, most);
    return true;
}

void wordRows(Bus& bus, uint32_t address, uint64_t count, std::string& out)
{
    for (uint64_t i = 0; i < count; i += 4) {
        const uint32_t row = address + uint32_t(4 * i);
        char hex[64];
        int used = std::snprintf(hex, sizeof hex, "%08X:", row);
        std::string text;
        for (uint64_t j = i; j < std::min(count, i + 4); ++j) {
            const uint32_t word = bus.read32(address + uint32_t(4 * j));
            used += std::snprintf(hex + used, sizeof hex - std::size_t(used), " %08X", word);
            for (int b = 0; b < 4; ++b)
                text += printable((word >> (8 * b)) & 0xFF);
        }
        appendLine(out, "%-46s |%s|", hex, text.c_str());
    }
}

void byteRows(Bus& bus, uint32_t address, uint64_t count, std::string& out)
{
    for (uint64_t i = 0; i < count; i += 16) {
        char hex[80];
        int used = std::snprintf(hex, sizeof hex, "%08X:", address + uint32_t(i));
        std::string text;
        for (uint64_t j = i; j < std::min(count, i + 16); ++j) {
            const uint32_t byte = bus.read8(address + uint32_t(j));
            used += std::snprintf(hex + used, sizeof hex - std::size_t(used), " %02X", byte);
            text += printable(byte);
        }
        appendLine(out, "%-58s |%s|", hex, text.c_str());
    }
}

constexpr uint32_t kFindLargestSpan = 0x800000;

void find32(Bus& bus, const std::vector<std::string>& words, std::string& out, std::string& err)
{
    uint32_t value = 0;
    uint32_t from = 0x80000000;
    uint32_t to = 0x80200000;
    if (words.size() < 2 || !parseHex(words[1], &value) ||
        (words.size() >= 4 && (!parseHex(words[2], &from) || !parseHex(words[3], &to)))) {
        err = "find32 VAL [FROM TO]";
        return;
    }
    // A client's range is held to RAM's mirrors' size, so that one command cannot keep the
    // server reading for minutes.
    if (to > from && to - from > kFindLargestSpan) {
        err = "find32 searches at most 8 MB at once";
        return;
    }
    int found = 0;
    for (uint64_t a = from & ~3u; a < to; a += 4) {
        if (bus.read32(uint32_t(a)) != value)
            continue;
        if (found == maxFound) {
            out += "  ... more not shown\n";
            return;
        }
        ++found;
        appendLine(out, "  %08X", uint32_t(a));
    }
    if (found == 0)
        out += "  not found\n";
}

} // namespace

SceneCapture* DebugServer::sceneCapture() const
{
    return host.sceneCapture ? host.sceneCapture(false) : nullptr;
}

std::string DebugServer::tagRecordText(uint32_t tag) const
{
    const SceneCapture* capture = sceneCapture();
    return formatRecordId(capture ? capture->locateTag(tag) : noRecord);
}

void DebugServer::memoryTags(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    uint32_t address = 0;
    uint64_t count = 0;
    if (!addressAndCount(words, 8, maxTagWords, address, count)) {
        err = words[0] + " ADDR [N]";
        return;
    }
    const SceneCapture* capture = sceneCapture();
    if (!system->captureAttached())
        out += "(capture is off: tags and writers are not being recorded; `scene on`)\n";
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t a = address + uint32_t(4 * i);
        const uint32_t word = system->bus.read32(a);
        const int32_t index = storeMapIndex(a);
        const uint32_t tag = capture && index >= 0 ? capture->tagMap[std::size_t(index)] : 0;
        const uint32_t writer = capture && index >= 0 ? capture->writerMap[std::size_t(index)] : 0;
        char text[160];
        std::snprintf(text, sizeof text, "%08X: %08X", a, word);
        std::string line = text;
        if (tag == 0) {
            line += "  untagged";
        } else if (const uint32_t located = capture->locateTag(tag); located == noRecord) {
            std::snprintf(text, sizeof text, "  tag %u (stale)", tag);
            line += text;
        } else {
            const CaptureVertex& record = capture->recordAt(located);
            const bool same = signExtend11(word & 0x7FF) == record.sx &&
                              signExtend11((word >> 16) & 0x7FF) == record.sy;
            std::snprintf(text, sizeof text, "  tag %u -> %s sxy %d,%d%s", tag, tagRecordText(tag).c_str(), record.sx,
                          record.sy, same ? "" : " (word differs)");
            line += text;
        }
        if (writer != 0) {
            std::snprintf(text, sizeof text, "  writer %08X ", writer);
            line += text;
            describeOrigin(writer, line);
        }
        appendLine(out, "%s", line.c_str());
    }
}

bool DebugServer::cmdMemory(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    const std::string& name = words[0];
    const bool dump = name == "mem" || name == "memb" || name == "words";
    const bool store = name == "w8" || name == "w16" || name == "w32";
    const bool tags = name == "memt" || name == "tag";
    if (!dump && !store && !tags && name != "find32")
        return false;
    if (!system) {
        err = "no machine attached";
        return true;
    }
    Bus& bus = system->bus;
    if (tags) {
        memoryTags(words, out, err);
    } else if (name == "find32") {
        find32(bus, words, out, err);
    } else if (store) {
        uint32_t address = 0;
        uint32_t value = 0;
        if (words.size() < 3 || !parseHex(words[1], &address) || !parseHex(words[2], &value))
            err = name + " ADDR VAL";
        else if (name == "w32")
            bus.write32(address, value);
        else if (name == "w16")
            bus.write16(address, value & 0xFFFF);
        else
            bus.write8(address, value & 0xFF);
    } else {
        const bool bytes = name == "memb";
        uint32_t address = 0;
        uint64_t count = 0;
        if (!addressAndCount(words, bytes ? 64 : 16, bytes ? maxMemBytes : maxMemWords, address, count))
            err = name + " ADDR [N]";
        else if (bytes)
            byteRows(bus, address, count, out);
        else if (name == "mem")
            wordRows(bus, address, count, out);
        else
            for (uint64_t i = 0; i < count; ++i)
                appendLine(out, "%08X", bus.read32(address + uint32_t(4 * i)));
    }
    return true;
}

} // namespace qv
