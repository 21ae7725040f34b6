#include "render/movie/movie_packs.h"

#include "base/format_text.h"
#include "core/title_module.h"
#include "world/render_settings/renderer_options.h"

namespace qv {

namespace {

using ull = unsigned long long;

} // namespace

MoviePacks::MoviePacks(std::unique_ptr<MovieCodec> codec) : decoder(std::move(codec)) {}

bool MoviePacks::refresh()
{
    if (refreshed)
        return !list.packs.empty();
    refreshed = true;
    list.scan(titleModule ? titleModule->moviePackFolder() : std::string());
    if (list.packs.empty())
        return false;
    decoder.start(&list.packs);
    return true;
}

void MoviePacks::noteIdle()
{
    const uint32_t limit = !display.captured ? 1 : display.pal ? 50 : 60;
    if (idleVsyncs.load() >= limit)
        return;
    if (idleVsyncs.fetch_add(1) + 1 != limit)
        return;
    decoder.rest();
}

const MoviePacks::Answer* MoviePacks::answerFor(uint64_t sequence) const
{
    for (const Answer& answer : answers_)
        if (answer.filled && answer.sequence == sequence)
            return &answer;
    return nullptr;
}

bool MoviePacks::frameFor(uint64_t sequence, uint64_t fingerprint, int& pack, uint32_t& frame)
{
    if (const Answer* known = answerFor(sequence)) {
        pack = known->pack;
        frame = known->frame;
        return pack >= 0;
    }
    const Answer* before = answerFor(sequence - 1);
    bool ambiguous = false;
    findMovieFrame(list.packs, fingerprint, before ? before->pack : -1, before ? before->frame : 0, pack, frame,
                   ambiguous);
    if (ambiguous)
        ++ambiguousDecodes;
    answers_[answersFiled_ % 16] = Answer{sequence, pack, frame, true};
    ++answersFiled_;
    return pack >= 0;
}

std::string MoviePacks::status()
{
    if (!options || !options->modernMovies) {
        std::string text = "  movie packs: modern.movies is console - the game's own frames";
        if (options && !options->moviesWordKnown)
            text += " (the setting was not a value this build knows)";
        return text + "\n";
    }
    if (!drawsMovies)
        return "  movie packs: modern.movies asks for them, but this backend draws none\n";
    if (!refreshed)
        return "  movie packs: read when the first scan-out asks (none yet)\n";
    std::string text = formatCut(640, "  movie packs: %zu in %s%s\n", list.packs.size(),
                                 list.folder.empty() ? "(the title names no folder)" : list.folder.c_str(),
                                 list.packs.empty() ? " - none, so the game's own frames" : "");
    for (const MoviePack& pack : list.packs)
        text += formatCut(640, "    %s: %u frames at %ux%u (the console's %ux%u), %s %s, %u-bit, %zu key frames\n",
                          pack.stream.c_str(), pack.frameCount(), unsigned(pack.width), unsigned(pack.height),
                          unsigned(pack.sourceWidth), unsigned(pack.sourceHeight), pack.colourMatrix.c_str(),
                          pack.range.c_str(), unsigned(pack.depth), pack.keyFrames.size());
    for (const std::string& reason : list.notRead)
        text += "    not read: " + reason + "\n";
    if (display.replayRecordedMovies)
        text += "    a replay: the frames on display are the ones its scene trace recorded (PKT_MOVIE)\n";
    const MovieDecoder::Counts counts = decoder.counts();
    text += formatCut(
        640,
        "    shown: %llu frames over %llu vsyncs, on %llu of those vsyncs with the game's own pixels over or "
        "around the picture; the game's own: %llu frames not decoded in time (%llu vsyncs), %llu in no pack, "
        "%llu vsyncs not whole on display, %llu mostly drawn over, %llu in a small part of the display\n",
        ull(framesShown), ull(vsyncsShown), ull(vsyncsWithOwnPixels), ull(framesLate), ull(vsyncsLate),
        ull(framesInNoPack), ull(vsyncsNotWhole), ull(vsyncsDrawnOver), ull(vsyncsSmallPart));
    if (vsyncsDrawnOver != 0)
        text += formatCut(640, "    the last frame mostly drawn over: at the capture's frame %llu\n",
                          ull(lastDrawnOverCaptureFrame));
    if (replayWithoutMovies != 0)
        text += formatCut(
            640,
            "    %llu vsyncs of a replay whose scene trace carries no movie frames (recorded before it kept "
            "them): the game's own\n",
            ull(replayWithoutMovies));
    if (display.replayOtherArea != 0)
        text += formatCut(640,
                          "    %llu vsyncs the recording had a frame on display, asked of another display area than it "
                          "answered for: the game's own\n",
                          ull(display.replayOtherArea));
    if (lastLatePack >= 0 && size_t(lastLatePack) < list.packs.size())
        text += formatCut(640, "    the last frame not decoded in time: %s frame %u, at the capture's frame %llu\n",
                          list.packs[size_t(lastLatePack)].stream.c_str(), lastLateFrame, ull(lastLateCaptureFrame));
    if (ambiguousDecodes != 0)
        text += formatCut(
            640,
            "    %llu decodes were frames several packs hold, with no frame before them to say which film: "
            "the game's own\n",
            ull(ambiguousDecodes));
    if (hudVsyncs != 0)
        text += formatCut(
            640,
            "    on %llu vsyncs the title's HUD stood in for some of the game's own pixels over the film (its "
            "subtitles set as text: render/hud_stage), %u pixels of them on the last\n",
            ull(hudVsyncs), hudPixels);
    text += formatCut(
        640,
        "    in the game's own windows (drawn as a texture): %llu frames made from packs, %llu asked before "
        "they were decoded (the console's texels until they were), %llu in no pack\n",
        ull(windowFramesMade), ull(windowAskedEarly), ull(windowInNoPack));
    if (keptRegionCount > 0) {
        std::string kept = formatCut(
            640, "    the game's own pixels last kept: %u region%s of a %ux%u display:", keptRegionCount,
            keptRegionCount == 1 ? "" : "s", keptDisplayWidth, keptDisplayHeight);
        for (uint32_t i = 0; i < keptRegionCount && i < 5; ++i) {
            const Region& r = keptRegions[i];
            kept += formatCut(640, " %u,%u-%u,%u to %dx%d at %d,%d;", r.x0, r.y0, r.x1, r.y1, r.w, r.h, r.x, r.y);
        }
        text += kept + "\n";
    }
    text += formatCut(640,
                      "    decoder: %llu decoded, %llu seeks, %llu skipped over, %.1f ms a frame, %llu errors%s%s\n",
                      ull(counts.decoded), ull(counts.seeks), ull(counts.skipped), counts.msPerFrame,
                      ull(counts.errors), counts.lastError.empty() ? "" : " - last: ", counts.lastError.c_str());
    if (lastShownPack >= 0 && size_t(lastShownPack) < list.packs.size())
        text += formatCut(640, "    last shown: %s frame %u\n", list.packs[size_t(lastShownPack)].stream.c_str(),
                          lastShownFrame);
    return text;
}

} // namespace qv
