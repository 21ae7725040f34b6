// The title's answers a scene trace keeps with a frame: its HUD answer, asked about the
// frame's draw commands and again about the world, and the stage folder of its world.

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

} // namespace

void SceneTraceWriter::writeHud(uint32_t type, uint8_t question, const std::vector<DrawCmd>* commands,
                                std::vector<uint8_t>& previous)
{
    HudRead answer;
    answer.engineDrawsWorld = question != 0;
    const TitleMemory memory{hudMemories.ram, hudMemories.scratchpad};
    const bool answered = hudReader->hudReplaced(memory, answer, previous.empty() ? nullptr : &previous, 0);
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
