#include "render/reports/small_texts.h"

#include "base/format_text.h"
#include "render/frame/frame_passes.h"
#include "world/ground/live_palettes.h"
#include "world/render_settings/renderer_options.h"

namespace qv {

std::string livePalettesStatus(const LivePalettes& palettes)
{
    return strprintf("%zu %s of the kept palettes changed by the game (%u written the last frame), %llu changes over "
                     "%llu frames",
                     palettes.changedWords, palettes.changedWords == 1 ? "word" : "words", palettes.writtenLastFrame,
                     static_cast<unsigned long long>(palettes.changes),
                     static_cast<unsigned long long>(palettes.frames));
}

const char* dlssModelName(const RendererOptions& options)
{
    switch (options.dlssModel) {
    case DlssModel::dlss4: return "dlss4";
    case DlssModel::dlss45: return "dlss4.5";
    case DlssModel::presetJ: return "j";
    case DlssModel::presetK: return "k";
    case DlssModel::presetL: return "l";
    case DlssModel::presetM: return "m";
    default: return "recommended";
    }
}

std::string textureFilterName(const RendererOptions& options)
{
    if (!options.textureLinear)
        return "nearest";
    if (options.anisotropy <= 1)
        return "bilinear";
    return "anisotropic" + std::to_string(options.anisotropy);
}

std::string registryAxesText(const AxesStatement& axes)
{
    if (!axes.stated)
        return "not stated";
    std::string text;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            text += ' ';
        text += axes.sign[i] < 0.0f ? '-' : '+';
        // An index the registry never gives is printed as a question mark, not read past "xyz".
        const int32_t axis = axes.axis[i];
        text += axis >= 0 && axis < 3 ? "xyz"[axis] : '?';
    }
    return text;
}

std::string textureSourceText(const TextureSource& s)
{
    return formatCut(96, "page %u,%u clut %u,%u uv %u,%u %ux%u", s.pageX, s.pageY, s.clutX, s.clutY, s.u, s.v, s.width,
                     s.height);
}

std::string acrossEdgesText(const EdgeRecord& record)
{
    static constexpr const char* kSides[] = {"left", "right", "top", "bottom"};
    std::string text;
    for (size_t i = 0; i < 4; ++i) {
        const EdgeSide& side = record.sides[i];
        if (side.present)
            text += formatCut(64, "%s %s %d -> %+d,%+d", text.empty() ? " across" : ",", kSides[i], side.line,
                              side.move[0], side.move[1]);
    }
    return text;
}

} // namespace qv
