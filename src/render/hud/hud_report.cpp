// The HUD topic of the renderer reports.
#include "base/format_text.h"
#include "core/hud_view.h"
#include "core/title_module.h"
#include "render/hud/hud_stage.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>

namespace qv {

std::string HudStage::report() const
{
    using ull = unsigned long long;
    if (!settings || settings->hudMode == LayerMode::game)
        return "hud: console; no state is read\n";
    const HudReportState& state = reportState;
    HudView view;
    view.modeName = settings->hudMode == LayerMode::advanced ? "advanced" : "modern";
    view.enginePictures = settings->hudPicturesEnhanced;
    view.now = now;

    std::string captions;
    for (const CaptionBand& band : state.bands) {
        const char* words = band.key == 0                               ? " (no ink)"
                            : title && title->hasCaptionWords(band.key) ? ", words for it"
                                                                        : ", no words for it";
        captions += formatCut(160, "caption band %u,%u (%ux%u): %s%016llX%s\n", band.x, band.y, band.width, band.height,
                              band.key != 0 ? "key " : "", ull(band.key), words);
    }
    if (state.shown.key != 0 && title) {
        const CaptionBand& shown = state.shown;
        captions += formatCut(200, "caption %016llX in the band at %u,%u (%ux%u) of the picture on display\n",
                              ull(shown.key), shown.x, shown.y, shown.width, shown.height);
        HudView caption = view;
        caption.caption = true;
        caption.captionKey = shown.key;
        caption.band[0] = shown.x;
        caption.band[1] = shown.y;
        caption.band[2] = shown.width;
        caption.band[3] = shown.height;
        std::copy(std::begin(state.shownData), std::end(state.shownData), caption.captionData);
        captions += title->describeHudView(caption);
    }

    // The state is read from the title's memory while the title recreates this frame's HUD;
    // otherwise the read says why not.
    if (!recreated || reads.empty() || !title)
        return "hud: no state (" + reason + ")\n" + captions;

    const size_t drawnAt = std::min<size_t>(readsBackUsed, reads.size() - 1);
    const HudRead& drawnRead = reads[drawnAt];
    std::string line = strprintf("hud state %s at vsync %llu (now %llu), %u read(s) old, of frame %llu (on display: "
                                 "%d,%d, frame %llu)%s",
                                 recorded ? "recorded" : "read", ull(drawnRead.vsync), ull(now), readsBackUsed,
                                 ull(drawnRead.frame), readDisplay[0], readDisplay[1], ull(displayedPicture),
                                 matched ? "" : "; no read is the displayed frame's, drawn by the lag");
    if (towardVsync != 0)
        line += strprintf("; drawn %.2f of the way to the read at vsync %llu", towardAmount, ull(towardVsync));
    else if (settings->hudSmooth)
        line += "; no read after it to move toward";
    line.resize(std::min<size_t>(line.size(), 319));

    view.record = drawnRead.record.data();
    view.recordSize = drawnRead.record.size();
    view.readsOld = readsBackUsed;
    if (readsBackUsed >= 1 && readsBackUsed < reads.size() && reads[readsBackUsed - 1].vsync == towardVsync) {
        const HudRead& next = reads[readsBackUsed - 1];
        view.next = next.record.data();
        view.nextSize = next.record.size();
        view.fraction = towardAmount;
    }
    return line + "\n" + title->describeHudView(view) + captions;
}

} // namespace qv
