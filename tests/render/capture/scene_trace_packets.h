#pragma once
// The tests' own reader of scene trace files: the magic, then packets of a header word
// (type << 24 | N) and N words, with packets of one type that follow each other joined.

#include "fixture_files.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qv::test {

struct TracePacket {
    uint32_t type = 0;
    std::vector<uint32_t> words;
};

struct TraceFile {
    bool magicRight = false;
    // False when the file ends inside a packet.
    bool whole = true;
    std::vector<TracePacket> packets;
};

inline TraceFile readSceneTrace(const std::vector<uint8_t>& bytes)
{
    TraceFile trace;
    static const char magic[16] = {'Q', 'U', 'A', 'V', 'S', 'C', 'E', 'N', 'E', 'v', '1', 0, 0, 0, 0, 0};
    trace.magicRight = bytes.size() >= 16 && std::memcmp(bytes.data(), magic, 16) == 0;
    if (!trace.magicRight)
        return trace;
    std::size_t at = 16;
    uint32_t lastType = 0xFFFFFFFF;
    while (at < bytes.size()) {
        if (bytes.size() - at < 4) {
            trace.whole = false;
            break;
        }
        uint32_t head = 0;
        std::memcpy(&head, bytes.data() + at, 4);
        const uint32_t type = head >> 24;
        const std::size_t count = head & 0xFFFFFF;
        if ((bytes.size() - at - 4) / 4 < count) {
            trace.whole = false;
            break;
        }
        std::vector<uint32_t> words(count);
        if (count)
            std::memcpy(words.data(), bytes.data() + at + 4, count * 4);
        at += 4 + count * 4;
        if (type == lastType && !trace.packets.empty()) {
            auto& joined = trace.packets.back().words;
            joined.insert(joined.end(), words.begin(), words.end());
        } else {
            trace.packets.push_back({type, std::move(words)});
        }
        lastType = type;
    }
    return trace;
}

// The text of a text packet: its bytes up to the first zero.
inline std::string packetText(const TracePacket& packet)
{
    std::string text(reinterpret_cast<const char*>(packet.words.data()), packet.words.size() * 4);
    return text.substr(0, text.find('\0'));
}

} // namespace qv::test
