// The title's answers a scene trace keeps with a frame: its world block and its ground,
// asked at the frame's first transform, its HUD answer, asked about the frame's draw
// commands and again about the world, and the stage folder of its world.

#include <algorithm>
#include <bit>
#include <cstring>

#include "console/draw_cmd.h"
#include "core/hud_state.h"
#include "core/title_memory.h"
#include "core/title_module.h"
#include "render/capture/scene_capture.h"
#include "render/capture/scene_trace_file.h"
#include "render/capture/scene_trace_writer.h"

namespace qv {

namespace {

constexpr uint32_t fnvStart = 2166136261u;
constexpr uint32_t fnvPrime32 = 16777619u;

// FNV-1a over the HUD's commands: the words of every command the marks select; a mark past
// the list turns the hash over instead.
uint32_t hudCommandHash(const std::vector<uint8_t>& marks, const std::vector<DrawCmd>* commands)
{
    uint32_t hash = fnvStart;
    const std::size_t count = commands ? commands->size() : 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i] == 0)
            continue;
        if (i >= count) {
            hash = ~hash * fnvPrime32;
            continue;
        }
        const DrawCmd& c = (*commands)[i];
        const DrawVertex& v0 = c.vertices[0];
        const DrawVertex& v1 = c.vertices[1];
        const uint32_t fields[8] = {uint32_t(c.kind) | uint32_t(c.vertexCount) << 8,
                                    uint32_t(v0.x),
                                    uint32_t(v0.y),
                                    uint32_t(v1.x),
                                    uint32_t(v1.y),
                                    uint32_t(v0.r) | uint32_t(v0.g) << 8 | uint32_t(v0.b) << 16,
                                    uint32_t(c.pageX) | uint32_t(c.pageY) << 16,
                                    uint32_t(c.clutX) | uint32_t(c.clutY) << 16};
        for (uint32_t field : fields)
            hash = (hash ^ field) * fnvPrime32;
    }
    return hash;
}

// Bytes appended as words, the last padded with zero bytes.
void pushPadded(std::vector<uint32_t>& out, const void* bytes, std::size_t size)
{
    const std::size_t at = out.size();
    out.resize(at + (size + 3) / 4, 0);
    if (size)
        std::memcpy(out.data() + at, bytes, size);
}

void pushDouble(std::vector<uint32_t>& out, double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    out.push_back(uint32_t(bits));
    out.push_back(uint32_t(bits >> 32));
}

void pushFloat(std::vector<uint32_t>& out, float value)
{
    out.push_back(std::bit_cast<uint32_t>(value));
}

// The answer's head: its counts, flags, second word, the world camera and its block.
constexpr std::size_t sceneHeadWords = 32;
constexpr std::size_t mostStations = 16;
constexpr std::size_t mostBodies = 32;

} // namespace

void SceneTraceWriter::writeSceneAnswer(const SceneCapture& source)
{
    const WorldBlock& block = source.frames[0].world;
    const std::size_t stations = std::min(block.stations.size(), mostStations);
    const std::size_t bodies = std::min(block.bodies.size(), mostBodies);
    // The answer's flags word holds the world's two holds (no body placed, no station hung
    // and no emitter running); its second word those holds again, whether the smoke takes
    // the world's colour and that colour. The capture keeps no world camera answer and the
    // world block no block of its own, so both stay zero.
    const uint32_t holds = uint32_t(block.off) | uint32_t(block.stop) << 1;
    const uint32_t second = holds | uint32_t(block.hasColour) << 2 | uint32_t(block.colour[0]) << 8 |
                            uint32_t(block.colour[1]) << 16 | uint32_t(block.colour[2]) << 24;
    words.assign(sceneHeadWords, 0);
    words[0] = uint32_t(stations);
    words[1] = uint32_t(bodies);
    words[2] = holds != 0 ? 1u : 0u;
    words[3] = second;
    for (std::size_t i = 0; i < stations; ++i) {
        const StoreStation& station = block.stations[i];
        words.push_back(uint32_t(station.carrier));
        words.push_back(uint32_t(station.number) | (station.busy ? 1u << 16 : 0u));
    }
    // Each body as the title's 112-byte record holds it (number, owner, key, variant, place,
    // axes, share, velocity, flags), less its variant and its last eight bytes.
    for (std::size_t i = 0; i < bodies; ++i) {
        const StoreBody& body = block.bodies[i];
        words.insert(words.end(),
                     {uint32_t(body.number), uint32_t(body.owner), uint32_t(body.key), uint32_t(body.key >> 32)});
        for (double value : body.position)
            pushDouble(words, value);
        for (float value : body.rotation)
            pushFloat(words, value);
        pushFloat(words, body.share);
        for (float value : body.velocity)
            pushFloat(words, value);
        words.insert(words.end(), {body.flags, 0, 0});
    }
    writePacket(scene_trace::sceneAnswer, words.data(), words.size());
}

void SceneTraceWriter::writeGround(const SceneCapture& source)
{
    const GroundAnswers& ground = source.frames[0].ground;
    const bool same = ground.hasMap && hasGroundMap && ground.map == previousGroundMap;
    const bool whole = ground.hasMap && !same;
    words.clear();
    words.insert(words.end(), {uint32_t(ground.hasMap) | uint32_t(same) << 1, uint32_t(ground.repeats.size()),
                               whole ? uint32_t(ground.map.size()) : 0u});
    for (const std::array<double, 3>& repeat : ground.repeats)
        for (double value : repeat)
            pushDouble(words, value);
    if (whole) {
        pushPadded(words, ground.map.data(), ground.map.size() * sizeof(uint16_t));
        previousGroundMap = ground.map;
        hasGroundMap = true;
        ++tally.mapsWhole;
    }
    writePacket(scene_trace::groundAnswers, words.data(), words.size());
    ++tally.groundAnswers;
}

void SceneTraceWriter::writeHud(uint32_t type, uint8_t question, const std::vector<DrawCmd>* commands,
                                std::vector<uint8_t>& previous)
{
    HudRead answer;
    answer.engineDrawsWorld = question != 0;
    const TitleMemory memory{hudMemories.ram, hudMemories.scratchpad};
    static const std::vector<DrawCmd> noCommands;
    const bool answered = hudReader->hudReplaced(memory, commands ? *commands : noCommands,
                                                 previous.empty() ? nullptr : &previous, answer);
    answer.secondFlag = answered ? 1 : 0;
    const uint32_t count = commands ? uint32_t(commands->size()) : 0;
    const uint32_t hash = commands ? hudCommandHash(answer.marks, commands) : 0;
    words.clear();
    words.insert(words.end(), {(answer.firstFlag ? 2u : 0u) | (answered ? 1u : 0u), answer.values[0], answer.values[1],
                               answer.values[2], uint32_t(answer.marks.size()), uint32_t(answer.state.size()),
                               uint32_t(answer.reason.size()), count, hash});
    pushPadded(words, answer.marks.data(), answer.marks.size());
    pushPadded(words, answer.state.data(), answer.state.size());
    pushPadded(words, answer.reason.data(), answer.reason.size());
    writePacket(type, words.data(), words.size());
    if (answered)
        previous = std::move(answer.state);
    else
        previous.clear();
    if (question == 0)
        ++tally.hudReads;
    else
        ++tally.worldHudReads;
}

void SceneTraceWriter::writeStage(const SceneCapture& source)
{
    std::string folder;
    if (!source.title->worldStage(*source.bus, folder))
        folder.clear();
    writeString(scene_trace::stageFolder, folder);
    ++tally.stageFolders;
}

} // namespace qv
