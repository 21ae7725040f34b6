// One captured polygon in full: its link to the GTE records vertex by vertex, the stores
// that wrote its words, the draw command it became with the uploads under its texels and
// palette, and the depth-cue event behind each vertex colour.

#include <cstdio>

#include "app/debug/debug_scene.h"
#include "app/debug/debug_server.h"
#include "app/debug/debug_words.h"
#include "app/debug/draw_cmd_text.h"
#include "app/recordings/scene_record_id.h"
#include "console/draw_cmd.h"
#include "console/gpu_words.h"
#include "render/capture/scene_capture.h"

namespace qv {

namespace {

void describeUploads(std::string& out, const SceneCapture& capture, const DrawCmd& cmd)
{
    const auto upload = [&capture](uint32_t id) {
        return id != 0 && id < capture.uploads.size() ? &capture.uploads[id] : nullptr;
    };
    if (const CaptureUpload* texels = upload(cmd.textureUpload))
        appendLine(out,
                   "  texels: upload #%u %016llx  %ux%u at %u,%u  from %s  uploaded on frame %llu  %u uploads "
                   "carried it  sampled by %u primitives (%s)",
                   cmd.textureUpload, (unsigned long long)texels->hash, texels->width, texels->height, texels->x,
                   texels->y, uploadSourceName(texels->source), (unsigned long long)texels->frame, texels->uses,
                   texels->sampled, texelStateName(cmd.textureSource));
    else
        appendLine(out, "  texels: no upload names them (%s)", texelStateName(cmd.textureSource));
    if (const CaptureUpload* palette = upload(cmd.paletteUpload))
        appendLine(out, "  palette: %016llx at %u,%u  from upload #%u %016llx  %ux%u at %u,%u  from %s  frame %llu",
                   (unsigned long long)cmd.paletteHash, cmd.clutX, cmd.clutY, cmd.paletteUpload,
                   (unsigned long long)palette->hash, palette->width, palette->height, palette->x, palette->y,
                   uploadSourceName(palette->source), (unsigned long long)palette->frame);
    else if (cmd.paletteHash != 0)
        appendLine(out, "  palette: %016llx at %u,%u  (no upload names it)", (unsigned long long)cmd.paletteHash,
                   cmd.clutX, cmd.clutY);
}

void describeFog(std::string& out, const SceneCapture& capture, const SceneFrame& frame, const CaptureLink& link,
                 uint32_t v)
{
    const uint32_t id = frame.aged(link.cueRecords[v]);
    const uint32_t colour = link.colours[v];
    if (id == noRecord || (id & 0x3FFFFFFF) >= capture.frames[id >> 30].cues.size()) {
        const char* why = (link.cueStale & (1u << v))      ? "the depth-cue event has aged out of the history"
                          : (link.cueWrong & (1u << v))    ? "the tagged event's output is not this word"
                          : link.cueRecords[v] == noRecord ? "no depth-cue event produced it"
                                                           : "expired";
        appendLine(out, "     colour %06X  fog: %s", colour, why);
        return;
    }
    const CaptureCue& cue = capture.frames[id >> 30].cues[id & 0x3FFFFFFF];
    appendLine(out,
               "     colour %06X  fog %s: in %.1f %.1f %.1f -> out %u %u %u  ir0 %d (%.4f of the far colour)  far "
               "%d %d %d",
               colour, formatRecordId(id).c_str(), cue.input[0], cue.input[1], cue.input[2], cue.output[0],
               cue.output[1], cue.output[2], cue.ir0, cue.ir0 / 4096.0, cue.farColour[0], cue.farColour[1],
               cue.farColour[2]);
}

} // namespace

void describeRecordLine(std::string& out, const SceneCapture& capture, const char* label, uint32_t id)
{
    if (id == noRecord) {
        appendLine(out, "     %s: -", label);
        return;
    }
    if (!capture.hasRecord(id)) {
        appendLine(out, "     %s: %s (expired)", label, formatRecordId(id).c_str());
        return;
    }
    const CaptureVertex& r = capture.recordAt(id);
    const Reprojection p = reprojectRecord(capture, id);
    appendLine(out,
               "     %s: %s  obj %d %d %d  gte %d,%d sz %u  seq %u xform %u flag %08X  view %.1f %.1f %.1f  reproj "
               "%.2f,%.2f",
               label, formatRecordId(id).c_str(), r.x, r.y, r.z, r.sx, r.sy, r.sz, r.serial, r.transform, r.flag,
               p.viewX, p.viewY, p.viewZ, p.screenX, p.screenY);
}

void describePolygon(std::string& out, const SceneView& view, const std::vector<CaptureLink>& links, std::size_t index,
                     bool current)
{
    const SceneFrame frame(view, current);
    const SceneCapture& capture = view.capture;
    const CaptureLink& link = links[index];
    appendLine(out,
               "polygon #%zu  order %u  %u vertices  matched %X ambiguous %X tagged %X wrong %X stale %X  exact %s  "
               "depth %s spread %u",
               index, link.command, unsigned(link.count), link.matched, link.ambiguous, link.taggedMask, link.wrongMask,
               link.staleMask, link.linked ? "yes" : "no", frame.depthText(link).c_str(), uint32_t(link.spread));
    if (link.face || link.mesh)
        appendLine(out, "  face %016llx  mesh %016llx", (unsigned long long)link.face, (unsigned long long)link.mesh);
    if (link.command < frame.commands.size()) {
        const DrawCmd& cmd = frame.commands[link.command];
        describeDrawCmd(out, cmd);
        if (cmd.depth != 0)
            describeUploads(out, capture, cmd);
    }
    for (uint32_t v = 0; v < link.count; ++v) {
        const uint32_t word = link.words[v];
        appendLine(out, "  v%u word %08X = %d,%d  from RAM %08X", v, word, signExtend11(word & 0x7FF),
                   signExtend11((word >> 16) & 0x7FF), link.sources[v]);
        if (link.writers[v]) {
            std::string origin;
            view.server.describeOrigin(link.writers[v], origin);
            appendLine(out, "     last writer pc %08X %s", link.writers[v], origin.c_str());
        }
        const uint32_t tag = frame.aged(link.tagged[v]);
        const uint32_t coord = frame.aged(link.coordRecords[v]);
        const uint32_t chosen = frame.aged(link.chosen[v]);
        describeRecordLine(out, capture, "tag record  ", tag);
        if (coord != tag)
            describeRecordLine(out, capture, "coord record", coord);
        if (chosen != tag && chosen != coord)
            describeRecordLine(out, capture, "chosen      ", chosen);
        describeFog(out, capture, frame, link, v);
    }
}

void scenePoly(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    uint64_t index = 0;
    if (words.size() < 3 || !parseNumber(words[2], &index)) {
        err = "scene poly N [cur]";
        return;
    }
    const bool current = words.size() > 3 && words[3] == "cur";
    const SceneFrame frame(view, current);
    if (index >= frame.links.size()) {
        err = "no such polygon (" + std::to_string(frame.links.size()) + " in that frame)";
        return;
    }
    describePolygon(out, view, frame.links, std::size_t(index), current);
}

void sceneFaceOrMesh(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    const std::string& which = words[1];
    uint64_t hash = 0;
    bool read = words.size() > 2 && !words[2].empty();
    if (read) {
        std::string digits = words[2];
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
            digits = digits.substr(2);
        read = !digits.empty() && digits.size() <= 16 &&
               digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (read)
            hash = std::stoull(digits, nullptr, 16);
    }
    if (!read) {
        err = "scene " + which + " HASH [cur]";
        return;
    }
    const bool current = words.size() > 3 && words[3] == "cur";
    const SceneFrame frame(view, current);
    uint32_t found = 0, carrying = 0;
    for (std::size_t i = 0; i < frame.links.size(); ++i) {
        const CaptureLink& link = frame.links[i];
        carrying += link.face != 0 ? 1 : 0;
        if ((which == "face" ? link.face : link.mesh) != hash)
            continue;
        ++found;
        describePolygon(out, view, frame.links, i, current);
    }
    if (found)
        appendLine(out, "%u polygons with %s %016llx", found, which.c_str(), (unsigned long long)hash);
    else
        appendLine(out, "no polygon in that frame has %s %016llx (%u of %zu carry an identity)", which.c_str(),
                   (unsigned long long)hash, carrying, frame.links.size());
}

} // namespace qv
