#include "render/display/render_scale.h"

#include "base/format_text.h"

namespace qv {

std::string RenderScale::report(uint64_t setBytes, uint64_t coloursCarried) const
{
    using ull = unsigned long long;
    const std::string noteLine = note.empty() ? "" : "    " + note + "\n";
    if (mode == Mode::off && narrowFrames == 0 && wideFrames == 0)
        return "  render scale: off (renderer.upscaler, renderer.render_scale)\n" + noteLine;
    const char* modeWord = mode == Mode::plain ? "plain" : mode == Mode::dlss ? "dlss" : "off";
    const std::string jitterWords =
        jitter
            ? formatCut(160, ", jittered (Halton 2,3 over %u phases; this frame %+.4f %+.4f px, %llu frames jittered)",
                        phases, jitterX, jitterY, ull(jittered))
            : "";
    const std::string biasWords = mipBias != 0.0f || denseMipBias != 0.0f
                                      ? formatCut(96, "; the materials' mip bias %+.2f (dense ones' %+.2f)", mipBias,
                                                  denseMipBias)
                                      : "";
    const char* light = modernLinear ? "the modern world in linear light"
                        : linear     ? "linear light"
                                     : "the modern world's display picture";
    return formatCut(1400,
                     "  render scale: %s at %.3f%s - %s (%s); %llu frames drawn so (%llu 4:3, %llu wide; %llu of the "
                     "modern world, %llu in light), %llu worlds not (%s); last carried %ux%u -> %ux%u, %llu carries, "
                     "%llu colours carried sample for sample; %llu of the game's 2D draws after the world tested the "
                     "mask bit (%llu in the last frame drawn so), %llu of the world's own; the set %.1f MiB, %u "
                     "sample%s a pixel%s%s\n",
                     modeWord, scale, jitterWords.c_str(),
                     ownSet ? "this frame's world in its own set" : "this frame's world in the picture's targets",
                     light, ull(narrowFrames + wideFrames), ull(narrowFrames), ull(wideFrames), ull(modernFrames),
                     ull(lightFrames), ull(notDrawn), notDrawnReason.empty() ? "-" : notDrawnReason.c_str(),
                     carryFromWidth, carryFromHeight, carryToWidth, carryToHeight, ull(carries), ull(coloursCarried),
                     ull(maskTests), ull(ownSet ? maskTestsLastOwnSet : maskTestsLastPicture), ull(worldMaskTests),
                     double(setBytes) / 1048576.0, unsigned(samples), samples == 1 ? "" : "s",
                     samples == 1 && mode == Mode::dlss ? " (the upscaler's own anti-aliasing)" : "",
                     biasWords.c_str()) +
           noteLine;
}

} // namespace qv
