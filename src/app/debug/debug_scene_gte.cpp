// What the capture kept of the GTE's work: single records and transforms, listings of a
// kept frame, the records behind a screen coordinate, the lighting setups and the
// depth-cue ramps.

#include <cstdio>
#include <cstdlib>

#include "app/debug/debug_scene.h"
#include "app/debug/debug_words.h"
#include "app/recordings/scene_record_id.h"
#include "render/capture/scene_capture.h"

namespace qv {

namespace {

constexpr uint32_t indexMask = 0x3FFFFFFF;

void describeRecord(std::string& out, const SceneCapture& capture, uint32_t id)
{
    const CaptureFrame& frame = capture.frames[id >> 30];
    const CaptureVertex& r = capture.recordAt(id);
    const CaptureTransform& t = capture.transformOf(id);
    appendLine(out, "record %s  tag id %u", formatRecordId(id).c_str(), frame.firstVertexTag + (id & indexMask));
    appendLine(out, "  object %d %d %d  ->  screen %d,%d  sz %u   seq %u  flag %08X%s", r.x, r.y, r.z, r.sx, r.sy, r.sz,
               r.serial, r.flag, (r.flag & saturatedFlags) ? " (saturated: not comparable)" : "");
    const int16_t* m = t.rotation;
    appendLine(out, "  xform %u: RT [%d %d %d | %d %d %d | %d %d %d]  TR %d %d %d  OFX %d OFY %d H %u sf %u",
               r.transform, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], t.translation[0], t.translation[1],
               t.translation[2], t.ofx, t.ofy, t.h, t.state);
    const Reprojection p = reprojectRecord(capture, id);
    appendLine(out, "  view space %.2f %.2f %.2f  reprojects to %.2f,%.2f  (%s)", p.viewX, p.viewY, p.viewZ, p.screenX,
               p.screenY, p.valid ? "valid" : "behind the camera");
}

// A depth word: a number in C notation no greater than 3.
bool readDepth(const Words& words, std::size_t at, uint64_t* depth)
{
    return words.size() <= at || (parseNumber(words[at], depth) && *depth <= 3);
}

} // namespace

void sceneRecOrTag(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    const SceneCapture& capture = view.capture;
    if (words[1] == "tag") {
        uint64_t tag = 0;
        if (words.size() < 3 || !parseNumber(words[2], &tag)) {
            err = "scene tag ID";
            return;
        }
        const uint32_t id = tag > 0xFFFFFFFF ? noRecord : capture.locateTag(uint32_t(tag));
        if (id == noRecord)
            appendLine(out, "tag %llu: %s", (unsigned long long)tag,
                       tag == 0 ? "none" : "stale (older than the frames kept)");
        else
            describeRecord(out, capture, id);
        return;
    }
    uint32_t id = 0;
    if (words.size() < 3 || !parseRecordId(words[2], &id)) {
        err = "scene rec DEPTH:INDEX";
        return;
    }
    if (!capture.hasRecord(id)) {
        err = "no such record";
        return;
    }
    describeRecord(out, capture, id);
}

void sceneXform(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    uint32_t id = 0;
    if (words.size() < 3 || !parseRecordId(words[2], &id)) {
        err = "scene xform DEPTH:INDEX";
        return;
    }
    const CaptureFrame& frame = view.capture.frames[id >> 30];
    const uint32_t index = id & indexMask;
    if (index >= frame.transforms.size()) {
        err = "no such xform";
        return;
    }
    const CaptureTransform& t = frame.transforms[index];
    const int16_t* m = t.rotation;
    appendLine(out, "xform %s: RT [%d %d %d | %d %d %d | %d %d %d]  TR %d %d %d  OFX %d OFY %d H %u sf %u",
               formatRecordId(id).c_str(), m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], t.translation[0],
               t.translation[1], t.translation[2], t.ofx, t.ofy, t.h, t.state);
    uint32_t users = 0;
    for (const CaptureVertex& r : frame.vertices)
        users += r.transform == index ? 1 : 0;
    appendLine(out, "  used by %u records", users);
    // The capture keeps neither the title's objects nor the world camera with a frame.
    appendLine(out, "  no object of the title's");
    appendLine(out, "  the world's camera then: no rotation");
}

void sceneListing(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    const std::string& which = words[1];
    uint64_t depth = 1, from = 0, limit = 40;
    if (!readDepth(words, 2, &depth) || (words.size() > 3 && !parseNumber(words[3], &from)) ||
        (words.size() > 4 && !parseNumber(words[4], &limit))) {
        err = "scene " + which + " DEPTH [FROM N]";
        return;
    }
    const CaptureFrame& frame = view.capture.frames[depth];
    const auto walk = [from, limit](std::size_t count, auto line) {
        for (uint64_t i = from; i < from + limit && i < count; ++i)
            line(i);
    };
    const unsigned long long d = depth;
    if (which == "xforms") {
        walk(frame.transforms.size(), [&](uint64_t i) {
            const CaptureTransform& t = frame.transforms[i];
            const int16_t* m = t.rotation;
            appendLine(out,
                       "  %llu: RT [%d %d %d | %d %d %d | %d %d %d]  TR %d %d %d  OFX %d OFY %d H %u sf %u  rot pc "
                       "%08X ra %08X  tr pc %08X ra %08X",
                       (unsigned long long)i, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], t.translation[0],
                       t.translation[1], t.translation[2], t.ofx, t.ofy, t.h, t.state, t.rotationPc, t.rotationRa,
                       t.translationPc, t.translationRa);
        });
        appendLine(out, "%zu xforms at depth %llu", frame.transforms.size(), d);
    } else if (which == "verts") {
        walk(frame.vertices.size(), [&](uint64_t i) {
            const CaptureVertex& r = frame.vertices[i];
            appendLine(out, "  %llu:%llu obj %6d %6d %6d  screen %4d,%-4d sz %5u  xform %u seq %u flag %08X  pc %08X",
                       d, (unsigned long long)i, r.x, r.y, r.z, r.sx, r.sy, r.sz, r.transform, r.serial, r.flag, r.pc);
        });
        appendLine(out, "%zu records at depth %llu", frame.vertices.size(), d);
    } else {
        walk(frame.cues.size(), [&](uint64_t i) {
            const CaptureCue& c = frame.cues[i];
            appendLine(out, "  %llu: in %.1f %.1f %.1f  out %u %u %u  ir0 %d (%.3f)  fc %d %d %d  seq %u",
                       (unsigned long long)i, c.input[0], c.input[1], c.input[2], c.output[0], c.output[1], c.output[2],
                       c.ir0, c.ir0 / 4096.0, c.farColour[0], c.farColour[1], c.farColour[2], c.vertexSerial);
        });
        appendLine(out, "%zu fog events at depth %llu", frame.cues.size(), d);
    }
}

void sceneFind(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    if (words.size() < 4) {
        err = "scene find X Y";
        return;
    }
    const auto readSigned = [](const std::string& word, long long* value) {
        if (word.empty())
            return false;
        char* end = nullptr;
        *value = std::strtoll(word.c_str(), &end, 10);
        // The whole word, a NUL inside it included: the number must end where the word does.
        return end == word.c_str() + word.size() && word[0] != ' ';
    };
    long long x = 0, y = 0;
    if (!readSigned(words[2], &x) || !readSigned(words[3], &y)) {
        err = "scene find X Y (decimal)";
        return;
    }
    const uint32_t key = packXY(int32_t(x), int32_t(y));
    uint32_t found = 0;
    for (int depth = 0; depth < 4; ++depth) {
        const CaptureFrame& frame = view.capture.frames[depth];
        const auto it = frame.coordMap.find(key);
        if (it == frame.coordMap.end())
            continue;
        for (uint32_t index : it->second) {
            if (found++ >= 40)
                continue;
            const CaptureVertex& r = frame.vertices[index];
            appendLine(out, "  %d:%u  obj %d %d %d  sz %u  seq %u  xform %u  pc %08X", depth, index, r.x, r.y, r.z,
                       r.sz, r.serial, r.transform, r.pc);
        }
    }
    appendLine(out, "%u records at %lld,%lld across the kept frames", found, x, y);
}

void sceneLights(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    uint64_t depth = 1;
    if (!readDepth(words, 2, &depth)) {
        err = "scene lights [DEPTH]";
        return;
    }
    static const char* const changed[4] = {"light matrix", "colour matrix", "back colour",
                                           "vertex colour of one light"};
    const CaptureFrame& frame = view.capture.frames[depth];
    uint32_t lit = 0;
    for (std::size_t k = 0; k < frame.transforms.size(); ++k) {
        const CaptureTransform& t = frame.transforms[k];
        const LightingBlock& l = t.lighting;
        if (!l.set)
            continue;
        ++lit;
        std::string squared, names;
        if (l.command[1])
            squared = " squared x" + std::to_string(l.command[1]);
        for (int bit = 0; bit < 4; ++bit) {
            if (!(l.differences & (1u << bit)))
                continue;
            names += names.empty() ? "" : ", ";
            names += changed[bit];
        }
        const int16_t* a = l.light;
        const int16_t* c = l.lightColour;
        appendLine(out,
                   "  %zu: object %d  op %02X%s  LLM [%d %d %d | %d %d %d | %d %d %d]  LCM [%d %d %d | %d %d %d | %d "
                   "%d %d]  BK %d %d %d  RGBC %u %u %u  %u ops, %u under another light%s%s",
                   k, t.object, l.command[0], squared.c_str(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8],
                   c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], l.back[0], l.back[1], l.back[2], l.material[0],
                   l.material[1], l.material[2], l.uses, l.differing, l.differences ? " - another " : "",
                   names.c_str());
    }
    appendLine(out, "%u lit transforms of %zu at depth %llu", lit, frame.transforms.size(), (unsigned long long)depth);
}

void sceneCue(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    uint64_t depth = 1;
    if (!readDepth(words, 2, &depth)) {
        err = "scene cue [DEPTH]";
        return;
    }
    const DepthCueHistory& history = view.capture.frames[depth].cueHistory;
    const int atmosphere = history.events ? history.settleSlot() : -1;
    uint32_t ramps = 0;
    for (int k = 0; k < 16; ++k) {
        const DepthCue& ramp = history.setups[k];
        if (!ramp.uses)
            continue;
        ++ramps;
        appendLine(out,
                   "  %2d: DQA %6d DQB %9d H %4u  far %3.0f,%3.0f,%3.0f  %6llu events (%5.1f%%), %6llu mixed as its "
                   "law mixes, %6llu against it%s",
                   k, ramp.dqa, ramp.dqb, ramp.h, ramp.farColour[0] / 16.0, ramp.farColour[1] / 16.0,
                   ramp.farColour[2] / 16.0, (unsigned long long)ramp.uses,
                   history.events ? 100.0 * double(ramp.uses) / double(history.events) : 0.0,
                   (unsigned long long)ramp.agree, (unsigned long long)ramp.against,
                   k == atmosphere ? "  <- the atmosphere" : "");
    }
    const char* verdict =
        history.events == 0 ? "no ramp tallied (every event read as the air)"
        : atmosphere >= 0   ? "the atmosphere the ramp with the most events mixed as its law mixes, of those with more "
                              "of them than against it and than a sixteenth of the cues"
                            : "no atmosphere: no ramp mixed more of its events as its law mixes than against it and "
                              "than a sixteenth of the cues";
    appendLine(out, "%llu depth cues at depth %llu, %u ramps, %llu events of ramps that gave up their slot; %s",
               (unsigned long long)history.events, (unsigned long long)depth, ramps,
               (unsigned long long)history.evictedUses, verdict);
}

} // namespace qv
