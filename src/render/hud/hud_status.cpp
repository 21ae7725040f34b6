// The HUD stage's line in the renderer reports.
#include "base/format_text.h"
#include "core/title_module.h"
#include "render/hud/hud_stage.h"
#include "world/render_settings/renderer_options.h"

namespace qv {

std::string HudStage::status(uint32_t triangles, uint32_t samples, uint32_t width, uint32_t height) const
{
    using ull = unsigned long long;
    if (!settings || settings->hudMode == LayerMode::game)
        return strprintf(
            "hud: console (the game's own)%s\n",
            settings && !settings->hudWordKnown ? " - the value in the settings is not one this build knows" : "");
    const char* mode = settings->hudMode == LayerMode::advanced ? "advanced" : "modern";
    const std::string captionPart = counts.captionPresents == 0
                                        ? ""
                                        : formatCut(128, "; a caption set as text on %llu presents%s",
                                                    ull(counts.captionPresents),
                                                    captionSet ? ", this one among them" : "");

    if (!drawsRecreated()) {
        const std::string refused = readCounts.refused == 0
                                        ? ""
                                        : formatCut(96, "; %llu reads refused as states the title cannot draw",
                                                    ull(readCounts.refused));
        // The title's word in brackets, when it has one to say.
        const std::string titleWord = title ? title->hudStatus() : "no title module";
        const std::string titlePart = titleWord.empty() ? "" : " (" + titleWord + ")";
        return formatCut(1024, "hud: %s asked for, console drawn: %s%s%s%s\n", mode, reason.c_str(), titlePart.c_str(),
                         refused.c_str(), captionPart.c_str());
    }

    const std::string late =
        counts.lateCounted == 0
            ? ""
            : formatCut(256,
                        "; %u of the game's own primitives painted after its HUD began this frame, under the "
                        "replacement now (%llu on %llu frames)",
                        counts.lateThisFrame, ull(counts.lateFrames), ull(counts.lateCounted));
    const std::string bare = presentsLeftBare == 0 ? ""
                                                   : formatCut(192, "; %llu presents left the HUD out and drew nothing",
                                                               ull(presentsLeftBare));
    const char* pictures = !settings->hudPicturesKnown
                               ? "; modern.hud_pictures is not a value this build knows: the title's pictures drawn"
                           : !settings->hudPicturesEnhanced
                               ? "; the game's own texels drawn in place of the title's pictures"
                               : "";
    const std::string cpu = drawCalls == 0
                                ? ""
                                : formatCut(128, "; the title's draw %.3f ms on the CPU (mean %.3f over %llu)",
                                            lastDrawMs, drawMsTotal / double(drawCalls), ull(drawCalls));
    const char* next = towardVsync == 0 ? "" : towardAmount > 0.0f ? ", moved toward the next" : ", the next in hand";
    return formatCut(1024,
                     "hud: %s; the game's own HUD %s this frame, %u of its primitives left out (%llu over %llu "
                     "frames); drawn %s: %zu shapes, %u triangles at %ux%u, %ux multisampled, from the state %u "
                     "read(s) old%s%s%s%s%s%s%s%s%s\n",
                     mode, counts.gameHudShown ? "shown" : "hidden", primitivesLeftOut, ull(counts.leftOut),
                     ull(counts.frames), drawn ? "yes" : "no", shapeCount, triangles, width, height, samples,
                     readsBackUsed, next, recorded ? ", as recorded" : "", pictures, cpu.c_str(), late.c_str(),
                     bare.c_str(), captionPart.c_str(), reason.empty() ? "" : "; ", reason.c_str());
}

} // namespace qv
