#include "render/reports/round_sprites.h"

#include "base/format_text.h"
#include "render/frame/sprite_shapes.h"
#include "render/pictures/sprite_profile.h"

#include <algorithm>

namespace qv {

std::string roundSpriteKeyText(const SpriteProfile& s)
{
    const auto& w = s.where;
    return formatCut(96, "page %u,%u clut %u,%u uv %u,%u %ux%u", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

std::string describeRoundSprite(const SpriteProfile& s)
{
    const std::string key = roundSpriteKeyText(s);
    if (!s.accepted)
        return formatCut(256, "%s: left to the console, %s", key.c_str(), spriteWhyNotText(uint8_t(s.reason)));
    const char* centre = s.centreName.c_str();
    if (!(s.radiusScale > 0))
        return formatCut(256,
                         "%s about its %s, but with no radius: the folder carried the curve and not where it ends, so "
                         "nothing can be placed along it",
                         key.c_str(), centre);
    const float share = s.residual * 100.0f / (s.peak > 0 ? s.peak : 1.0f);
    std::string text = formatCut(
        256, "%s about its %s, residual %.1f of a peak %.0f (%.0f%%), %u levels from %u colours%s", key.c_str(), centre,
        double(s.residual), double(s.peak), double(share), unsigned(s.levels), unsigned(s.colours),
        s.cutAtCircle ? ", round: ends at the circle its quad holds" : "");
    if (s.outlineKind != OutlineSpan::none)
        text += formatCut(256, ", %u outlines, %.1f%% off round", unsigned(s.outlineCount),
                          double(s.offRound * 100.0f));
    return text;
}

std::string describeRoundSprites(std::vector<const SpriteProfile*> fitted, std::vector<const SpriteProfile*> handed,
                                 const std::string& prefix)
{
    const auto byKey = [](const SpriteProfile* a, const SpriteProfile* b) { return a->where < b->where; };
    std::string text;
    for (std::vector<const SpriteProfile*>* table : {&fitted, &handed}) {
        std::sort(table->begin(), table->end(), byKey);
        for (const SpriteProfile* sprite : *table)
            text += prefix + describeRoundSprite(*sprite) + "\n";
    }
    return text;
}

std::string spriteFitsReport(const SpriteShapes& shapes)
{
    return describeRoundSprites(shapes.analysed(), {}, "    sprite: ");
}

} // namespace qv
