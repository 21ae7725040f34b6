// The packets of one captured frame, in file order. Each section is staged in a vector the
// writer keeps, so once the vectors have grown a frame allocates nothing.

#include <algorithm>
#include <bit>
#include <cstring>

#include "console/draw_cmd.h"
#include "render/capture/byte_map_runs.h"
#include "render/capture/scene_capture.h"
#include "render/capture/scene_trace_file.h"
#include "render/capture/scene_trace_writer.h"

namespace qv {

namespace {

uint32_t bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

void pushWide(std::vector<uint32_t>& out, uint64_t value)
{
    out.push_back(uint32_t(value));
    out.push_back(uint32_t(value >> 32));
}

// Appends runs as triples (first index, count, value): an index extends the last run when
// it has the run's value and follows it directly.
void extendRun(std::vector<uint32_t>& runs, uint32_t index, uint32_t value)
{
    const std::size_t n = runs.size();
    if (n >= 3 && runs[n - 1] == value && runs[n - 3] + runs[n - 2] == index) {
        ++runs[n - 2];
        return;
    }
    runs.insert(runs.end(), {index, 1, value});
}

// One movie-frame entry of 12 words.
void movieEntry(std::vector<uint32_t>& out, const MovieDecode& decode)
{
    pushWide(out, decode.id);
    pushWide(out, decode.fingerprint);
    pushWide(out, decode.frame);
    out.push_back(decode.macroblocks);
    out.push_back(decode.placed);
    out.push_back(scene_trace::halves(decode.x, decode.y));
    out.push_back(scene_trace::halves(decode.width, decode.height));
    out.push_back(decode.depth);
    out.push_back(0);
}

} // namespace

void SceneTraceWriter::writeFrame(SceneCapture& source)
{
    if (!file || broken)
        return;
    words.clear();
    pushWide(words, source.captureFrame);
    writePacket(scene_trace::framePacket, words.data(), words.size());
    writeTransforms(source);
    writeObjects(source);
    const CaptureFrame& frame = source.frames[0];
    if (frame.hasWorld)
        writeSceneAnswer(source);
    if (frame.ground.hasMap || !frame.ground.repeats.empty())
        writeGround(source);
    writeRecords(source);
    if (drawCommands)
        writeCommandTags(source);
    writeCues(source);
    if (drawCommands)
        digest.update(source, *drawCommands);
    writeLinks(source);
    writeDisplay(source);
    if (hudReader && drawCommands && !drawCommands->empty())
        writeHud(scene_trace::hudAnswer, 0, drawCommands, previousHud);
    if (wideView)
        writeWideView();
    if (source.title && source.bus)
        writeStage(source);
    writeMovie(source);
    ++tally.frames;
}

void SceneTraceWriter::writeTransforms(const SceneCapture& source)
{
    const std::vector<CaptureTransform>& transforms = source.frames[0].transforms;
    words.clear();
    bool cameras = false;
    for (const CaptureTransform& t : transforms) {
        words.insert(words.end(), {uint32_t(t.translation[0]), uint32_t(t.translation[1]), uint32_t(t.translation[2]),
                                   uint32_t(t.ofx), uint32_t(t.ofy)});
        for (int i = 0; i < 8; i += 2)
            words.push_back(scene_trace::halves(t.rotation[i], t.rotation[i + 1]));
        words.push_back(scene_trace::halves(t.rotation[8], t.h));
        words.push_back(t.state);
        cameras = cameras || t.hasTitleRotation || t.hasTitlePosition;
    }
    writePacket(scene_trace::transforms, words.data(), words.size());
    tally.transforms += transforms.size();
    if (!cameras)
        return;
    words.clear();
    for (const CaptureTransform& t : transforms) {
        for (float value : t.titleRotation)
            words.push_back(bits(value));
        for (float value : t.titlePosition)
            words.push_back(bits(value));
        words.push_back(uint32_t(t.hasTitleRotation != 0) | uint32_t(t.hasTitlePosition != 0) << 1 |
                        uint32_t(t.titleUsable != 0) << 2);
    }
    writePacket(scene_trace::transformCameras, words.data(), words.size());
}

void SceneTraceWriter::writeRecords(const SceneCapture& source)
{
    const std::vector<CaptureVertex>& vertices = source.frames[0].vertices;
    words.clear();
    moreWords.clear();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const CaptureVertex& v = vertices[i];
        words.insert(words.end(), {v.transform, v.flag, scene_trace::halves(v.x, v.y), scene_trace::halves(v.z, v.sx),
                                   scene_trace::halves(v.sy, v.sz)});
        extendRun(moreWords, uint32_t(i), v.pc);
    }
    writePacket(scene_trace::gteRecords, words.data(), words.size());
    tally.vertices += vertices.size();
    if (!vertices.empty())
        writePacket(scene_trace::recordPcs, moreWords.data(), moreWords.size());
}

void SceneTraceWriter::writeCommandTags(const SceneCapture& source)
{
    words.clear();
    const std::vector<DrawCmd>& commands = *drawCommands;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const uint32_t address = commands[i].sourceAddress;
        if (address == 0 || storeMapIndex(address) < 0)
            continue;
        const uint32_t tag = source.wordTag(address);
        if (tag != 0)
            extendRun(words, uint32_t(i), tag);
    }
    if (!words.empty())
        writePacket(scene_trace::commandTags, words.data(), words.size());
}

void SceneTraceWriter::writeCues(const SceneCapture& source)
{
    const CaptureFrame& frame = source.frames[0];
    words.clear();
    for (const CaptureCue& cue : frame.cues) {
        words.insert(words.end(),
                     {bits(cue.input[0]), bits(cue.input[1]), bits(cue.input[2]), uint32_t(cue.farColour[0]),
                      uint32_t(cue.farColour[1]), uint32_t(cue.farColour[2]), cue.vertexSerial,
                      uint32_t(uint16_t(cue.ir0)) | uint32_t(cue.output[0]) << 16 | uint32_t(cue.output[1]) << 24,
                      cue.output[2]});
    }
    writePacket(scene_trace::depthCues, words.data(), words.size());
    tally.depthCues += frame.cues.size();

    const DepthCueHistory& history = frame.cueHistory;
    words.clear();
    pushWide(words, history.events);
    pushWide(words, history.evictedUses);
    words.push_back(0);
    // The tally is fresh while no ramp has given up its slot.
    words.push_back(history.evictedUses == 0 ? 1 : 0);
    uint32_t slots = 0;
    for (const DepthCue& cue : history.setups) {
        if (cue.uses == 0)
            continue;
        ++slots;
        pushWide(words, cue.uses);
        words.insert(words.end(), {uint32_t(cue.dqa), uint32_t(cue.dqb), cue.h, uint32_t(cue.farColour[0]),
                                   uint32_t(cue.farColour[1]), uint32_t(cue.farColour[2])});
    }
    words[4] = slots;
    writePacket(scene_trace::cueTally, words.data(), words.size());
}

void SceneTraceWriter::writeLinks(const SceneCapture& source)
{
    words.clear();
    uint64_t written = 0;
    for (std::size_t i = 0; i < source.links.size(); ++i) {
        const CaptureLink& link = source.links[i];
        if (!link.linked)
            continue;
        pushWide(words, link.face);
        pushWide(words, link.mesh);
        words.push_back(uint32_t(i));
        words.push_back(link.command);
        words.insert(words.end(), std::begin(link.chosen), std::end(link.chosen));
        words.insert(words.end(), std::begin(link.cueRecords), std::end(link.cueRecords));
        words.push_back(link.count | 1u << 8 | uint32_t(link.cueStale) << 16);
        words.push_back(0);
        ++written;
    }
    writePacket(scene_trace::exactLinks, words.data(), words.size());
    tally.links += written;
}

void SceneTraceWriter::writeDisplay(const SceneCapture& source)
{
    const CaptureDisplay& d = source.frames[0].display;
    const uint32_t modeWord = uint32_t(d.interlace != 0) | uint32_t(d.colour24 != 0) << 8 | (d.pal ? 3u : 1u) << 16;
    const uint32_t display[3] = {scene_trace::halves(d.width, d.height), scene_trace::halves(d.x, d.y), modeWord};
    writePacket(scene_trace::displayMode, display, 3);
}

void SceneTraceWriter::writeWideView()
{
    float factor = 1.0f;
    const bool wide = wideView(factor);
    const uint32_t answer[2] = {wide ? 1u : 0u, bits(wide ? factor : 1.0f)};
    writePacket(scene_trace::wideView, answer, 2);
}

void SceneTraceWriter::writeMovie(SceneCapture& source)
{
    const CaptureDisplay& d = source.frames[0].display;
    const uint32_t width = d.colour24 ? uint32_t(d.width) * 3 / 2 : d.width;
    MovieDisplay shown;
    source.movieOnDisplay(d.x, d.y, width, d.height, shown);
    const bool onDisplay = shown.state <= MovieDisplay::drawnOver;

    // The entries: the kept decodes, oldest first, but for those written before as they
    // are now; the one on display is written all the same.
    moreWords.clear();
    uint32_t entries = 0;
    std::vector<uint32_t>& entry = entryWords;
    for (const MovieDecode& decode : source.decodes) {
        entry.clear();
        movieEntry(entry, decode);
        auto known = std::find_if(movieEntries.begin(), movieEntries.end(), [&](const std::vector<uint32_t>& kept) {
            return kept[0] == entry[0] && kept[1] == entry[1];
        });
        const bool same = known != movieEntries.end() && *known == entry;
        if (same && !(onDisplay && decode.id == shown.decode.id))
            continue;
        moreWords.insert(moreWords.end(), entry.begin(), entry.end());
        ++entries;
        if (known != movieEntries.end())
            *known = entry;
        else
            movieEntries.push_back(entry);
    }
    // Only the decodes still kept are remembered.
    std::erase_if(movieEntries, [&](const std::vector<uint32_t>& kept) {
        const uint64_t id = kept[0] | uint64_t(kept[1]) << 32;
        return std::none_of(source.decodes.begin(), source.decodes.end(),
                            [id](const MovieDecode& decode) { return decode.id == id; });
    });

    uint32_t drawn = 0;
    const std::size_t decodeNumbers = moreWords.size();
    if (drawCommands) {
        for (const DrawCmd& command : *drawCommands) {
            const uint64_t id = command.movieFrame;
            if (id == 0)
                continue;
            bool seen = false;
            for (std::size_t at = decodeNumbers; at < moreWords.size() && !seen; at += 2)
                seen = (moreWords[at] | uint64_t(moreWords[at + 1]) << 32) == id;
            if (!seen) {
                pushWide(moreWords, id);
                ++drawn;
            }
        }
    }
    std::vector<uint16_t>& runs = maskRunScratch;
    runs.clear();
    if (onDisplay)
        byteMapRuns(shown.mask.data(), shown.mask.size(), runs);
    const std::size_t runWords = (runs.size() + 1) / 2;
    const std::size_t runStart = moreWords.size();
    moreWords.resize(runStart + runWords, 0);
    if (!runs.empty())
        std::memcpy(moreWords.data() + runStart, runs.data(), runs.size() * sizeof(uint16_t));

    words.clear();
    pushWide(words, onDisplay ? shown.decode.id : 0);
    words.insert(words.end(),
                 {shown.state, shown.count, scene_trace::halves(d.x, d.y),
                  scene_trace::halves(int32_t(width), d.height), entries, drawn, uint32_t(runs.size()), 0});
    words.insert(words.end(), moreWords.begin(), moreWords.end());
    writePacket(scene_trace::movie, words.data(), words.size());
}

} // namespace qv
