// What reached video memory other than by drawing: uploads by content, the upload behind
// a VRAM word, and the decoded movie frames with the one on display.

#include <cstdio>

#include "app/debug/debug_scene.h"
#include "app/debug/debug_words.h"
#include "app/debug/draw_cmd_text.h"
#include "console/draw_cmd.h"
#include "console/system.h"
#include "render/capture/scene_capture.h"

namespace qv {

namespace {

const char* displayStateText(uint8_t state)
{
    switch (state) {
    case MovieDisplay::shown: return "shown";
    case MovieDisplay::drawnOver: return "shown, with the game's own drawing over part of it";
    case MovieDisplay::noFrame: return "no decoded frame there";
    case MovieDisplay::notWhole: return "a frame not wholly uploaded";
    default: return "a newer frame landed across it";
    }
}

const char* replayText(uint8_t mode)
{
    switch (mode) {
    case 0: return "live";
    case 1: return "a replay's recorded answer";
    default: return "a replay whose scene trace carries no movie frames";
    }
}

const char* colourName(uint8_t depth)
{
    return depth == 2 ? "24" : depth == 3 ? "15" : "mono";
}

uint32_t expectedWords(const MovieDecode& decode)
{
    return decode.depth == 2 ? decode.macroblocks * 384 : decode.depth == 3 ? decode.macroblocks * 256 : 0;
}

} // namespace

void sceneUploads(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    const std::string& which = words[1];
    uint64_t from = 0, limit = 24;
    if ((words.size() > 2 && !parseNumber(words[2], &from)) || (words.size() > 3 && !parseNumber(words[3], &limit))) {
        err = "scene " + which + " [FROM N]";
        return;
    }
    const SceneCapture& capture = view.capture;
    const CaptureDisplay& d = capture.display;
    appendLine(out, "%zu distinct uploads so far; display %ux%u%s%s at %u,%u", capture.uploads.size() - 1, d.width,
               d.height, d.interlace ? "i" : "p", d.colour24 ? " 24bpp" : "", d.x, d.y);
    uint64_t skipped = 0, listed = 0;
    for (std::size_t id = capture.uploads.size() - 1; id >= 1 && listed < limit; --id) {
        const CaptureUpload& u = capture.uploads[id];
        if (which == "tex" && u.sampled == 0 && u.palettes == 0)
            continue;
        if (skipped < from) {
            ++skipped;
            continue;
        }
        ++listed;
        appendLine(out, "  %5zu  %016llx  %4ux%-4u at %4u,%-3u  from %-4s  frame %-6llu  x%-3u  tex %u  clut %u", id,
                   (unsigned long long)u.hash, u.width, u.height, u.x, u.y, uploadSourceName(u.source),
                   (unsigned long long)u.frame, u.uses, u.sampled, u.palettes);
    }
}

void sceneSrc(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    uint64_t x = 0, y = 0, count = 1;
    if (words.size() < 4 || !parseNumber(words[2], &x) || !parseNumber(words[3], &y) ||
        (words.size() > 4 && !parseNumber(words[4], &count))) {
        err = "scene src X Y [N]";
        return;
    }
    const SceneCapture& capture = view.capture;
    for (uint64_t k = 0; k < count && k < 64; ++k) {
        const uint32_t column = uint32_t((x + k) % 1024), row = uint32_t(y % 512);
        const uint32_t id = capture.vramOwner[row * 1024 + column];
        const unsigned shownX = unsigned(x + k), shownY = unsigned(y);
        if (id == 0 || id >= capture.uploads.size()) {
            appendLine(out, "  %4u,%-3u  no upload (drawn over, or never uploaded)", shownX, shownY);
            continue;
        }
        const CaptureUpload& u = capture.uploads[id];
        const bool inPlace = u.covers(column, row);
        appendLine(out, "  %4u,%-3u  upload %zu  %016llx  %ux%u at %u,%u (+%zu more)  from %s  frame %llu  %s", shownX,
                   shownY, std::size_t(id), (unsigned long long)u.hash, u.width, u.height, u.x, u.y, u.places.size(),
                   uploadSourceName(u.source), (unsigned long long)u.frame, inPlace ? "in place" : "copied here");
        if (!inPlace)
            appendLine(out, "        its nearest landing site is %u,%u", u.x, u.y);
    }
}

void sceneVideo(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    uint64_t last = 8;
    if (words.size() > 2 && !parseNumber(words[2], &last)) {
        err = "scene video [N]";
        return;
    }
    SceneCapture& capture = view.capture;
    const CaptureDisplay& d = capture.display;
    const uint32_t widthWords = d.colour24 ? d.width * 3u / 2u : d.width;
    MovieDisplay shown;
    capture.movieOnDisplay(d.x, d.y, widthWords, d.height, shown);
    appendLine(out, "display %ux%u at %u,%u %s  frame %llu: %s (%s)", d.width, d.height, d.x, d.y,
               d.colour24 ? "24-bit" : "15-bit", (unsigned long long)capture.captureFrame,
               displayStateText(shown.state), replayText(capture.movieState.mode));
    if (shown.state == MovieDisplay::shown || shown.state == MovieDisplay::drawnOver) {
        const MovieDecode& f = shown.decode;
        appendLine(out,
                   "  on display: decode %llu  fingerprint %016llx  %u macroblocks  %ux%u words at %u,%u  %u of its "
                   "words drawn over",
                   (unsigned long long)f.id, (unsigned long long)f.fingerprint, f.macroblocks, f.width, f.height, f.x,
                   f.y, shown.count);
    }
    const std::size_t kept = capture.decodes.size();
    for (std::size_t i = kept > last ? kept - last : 0; i < kept; ++i) {
        const MovieDecode& f = capture.decodes[i];
        appendLine(out, "  decode %-7llu %016llx  %s  %4u mb  %3ux%-3u words at %4u,%-3u  %u of %u words  frame %llu",
                   (unsigned long long)f.id, (unsigned long long)f.fingerprint, colourName(f.depth), f.macroblocks,
                   f.width, f.height, f.x, f.y, f.placed, expectedWords(f), (unsigned long long)f.frame);
    }
    appendLine(out, "%zu decoded frames kept", kept);
    uint32_t drawing = 0;
    for (const DrawCmd& cmd : view.machine.gpu.publishedDraws) {
        if (cmd.movieFrame == 0)
            continue;
        if (drawing++ < 8) {
            appendLine(out, "  primitive %u draws decode %llu as its texture:", cmd.sequence,
                       (unsigned long long)cmd.movieFrame);
            describeDrawCmd(out, cmd);
        }
    }
    appendLine(out, "%u primitives at the last vsync drew a decoded frame as their texture", drawing);
}

} // namespace qv
