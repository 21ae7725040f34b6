#include "render/model_pass/model_pass_report.h"

#include "base/format_text.h"

#include <algorithm>

namespace qv {

std::string modelLightingText(const ModelLighting& settings, LightingKind kind, bool throughGrid, bool anyShaded)
{
    std::string text;
    if (kind == LightingKind::atmosphere) {
        text = "the stage's sky and sun through the atmosphere";
    } else if (kind == LightingKind::studio && settings.kind == LightingKind::studio) {
        const ModelStudio& studio = settings.studio();
        text = "the studio '" + studio.name + "': " + std::to_string(studio.boxes.size()) +
               " boxes, the key as the directional light";
    } else if (kind == LightingKind::studio) {
        text = "the studio, because this frame has no linear world with an atmosphere to light by";
    } else {
        text = "the furnace: a uniform environment and no sun";
    }
    const size_t lights = settings.pointLights.size();
    if (lights > 0 || settings.occlusionReach != 0.5f) {
        std::string drawn;
        if (!anyShaded)
            drawn = "none drawn: no call is shaded by them";
        else if (throughGrid)
            drawn = "every one drawn through the lights' grid";
        else
            drawn = strprintf("the %zu nearest the eye drawn", std::min<size_t>(lights, 32));
        text += strprintf("; %zu point lights (%s), the occlusion's reach %.1f m", lights, drawn.c_str(),
                          double(settings.occlusionReach));
    }
    return text;
}

std::string modelPassDrewText(std::string_view targetName, int insetIndex, bool drew, size_t models, size_t quads,
                              std::string_view fallback)
{
    if (!drew)
        return std::string(fallback);
    const std::string target = targetName.empty() ? "inset " + std::to_string(insetIndex) : std::string(targetName);
    return "drew " + std::to_string(models) + " models and " + std::to_string(quads) +
           " quads of its lamps and effects into " + target;
}

} // namespace qv
