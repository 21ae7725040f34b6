#pragma once

// The scene trace's file (.psxscene): 16 bytes of magic, then packets back to back, each a
// little-endian header word (type << 24 | N) and N payload words. No packet ends the file;
// a reader stops at its end or at a packet cut short.

#include <cstddef>
#include <cstdint>

namespace qv {

namespace scene_trace {

// "QUAVSCENEv1" and five zero bytes.
inline constexpr char magic[16] = {'Q', 'U', 'A', 'V', 'S', 'C', 'E', 'N', 'E', 'v', '1', 0, 0, 0, 0, 0};
inline constexpr char note[] = "Created by QUAV Veldan scene trace recorder.";
// Two signed 16-bit values in one payload word, the first in the low half.
inline constexpr uint32_t halves(int32_t low, int32_t high)
{
    return uint32_t(uint16_t(low)) | uint32_t(uint16_t(high)) << 16;
}

// A longer payload is cut into packets of the same type, this many words each but the last.
inline constexpr uint32_t maxPacketWords = 0xFFFFFF;

enum Packet : uint32_t {
    framePacket = 1,
    transforms = 2,
    gteRecords = 3,
    displayMode = 5,
    startPacket = 6,
    depthCues = 8,
    cueTally = 9,
    exactLinks = 10,
    transformCameras = 11,
    hudAnswer = 12,
    wideView = 13,
    titleObjects = 14,
    objectGroups = 15,
    gameName = 16,
    notePacket = 18,
    sceneAnswer = 19,
    recordPcs = 20,
    litTransforms = 21,
    stageFolder = 22,
    world = 23,
    worldHud = 24,
    commandTags = 25,
    movie = 26,
    groundAnswers = 27,
    objectParts = 28,
};

// Words of a text packet: the bytes, at least one zero byte, zeros to the next word.
constexpr std::size_t textWords(std::size_t bytes)
{
    return (bytes + 4) / 4;
}

constexpr uint32_t header(uint32_t type, uint32_t words)
{
    return type << 24 | words;
}

} // namespace scene_trace

} // namespace qv
