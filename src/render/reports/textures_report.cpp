#include "render/reports/textures_report.h"

#include "base/format_text.h"
#include "world/render_settings/renderer_options.h"

namespace qv {

std::string texturesReport(const TexturesReportInputs& in)
{
    using ull = unsigned long long;
    std::string text = in.packStatus;
    if (in.options) {
        if (!in.options->linesWordKnown)
            text += "  lines: modern.lines was not a value this build knows - the console's steps\n";
        else if (in.options->modernLines && !in.drawsLineStrips)
            text += "  lines: modern.lines asks for strips, but this backend draws the line unit's steps "
                    "(SceneResolve::Caps::lines)\n";
    }
    text += in.moviePacksStatus;
    if (!in.readsOwnPictures)
        text += "  framebuffer feedback: this backend does not read its own pictures (SceneResolve::Caps::feedback), "
                "so a sprite reading an earlier frame is drawn from the console's copy\n";
    else if (in.feedbackPictures == 0)
        text += "  framebuffer feedback: the title names no pictures a sprite reads (its profile's "
                "feedback_pictures), so a sprite reading an earlier frame is drawn from the console's copy\n";
    else if (in.spritesReadingPictures != 0)
        text += strprintf("  framebuffer feedback: %llu sprites read a picture this backend drew "
                          "(docs/WIDESCREEN.md, decision 4), %llu of them through a palette copied from it, %llu "
                          "draws of them from the console's copy for want of one, %llu of the palette's not drawn "
                          "for want of one (drawsWith)\n",
                          ull(in.spritesReadingPictures), ull(in.throughCopiedPalette), ull(in.drawnFromConsole),
                          ull(in.palettesNotDrawn));
    if (!in.exportState.empty())
        text += strprintf("  texture export: %s, %llu written this run (%zu in the store), %u drawn frame%s to "
                          "go%s%s\n",
                          in.exportState.c_str(), ull(in.exportWritten), in.exportStoreEntries, in.exportFramesLeft,
                          in.exportFramesLeft == 1 ? "" : "s", in.exportNote.empty() ? "" : "; ",
                          in.exportNote.c_str());
    return text;
}

} // namespace qv
