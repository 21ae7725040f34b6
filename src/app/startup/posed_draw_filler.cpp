#include "app/startup/posed_draw_filler.h"

#include "model/model_asset.h"
#include "model/model_draw.h"

#include <algorithm>
#include <bit>

namespace qv {

static_assert(sizeof(ModelDraw) == sizeof(ModelDrawBlock), "the pass's block is the programs' ModelDraw");

PosedDrawFiller::PosedDrawFiller(PlacedModel model) : posed(std::move(model))
{
    // The motors name the package's description, which the filler does not hold.
    posed.motors.clear();
}

void PosedDrawFiller::fillDraw(const ModelDrawContext& context, ModelDrawBlock& block) const
{
    if (!posed.asset || context.primitive >= posed.asset->groups.size())
        return;
    ModelDraw draw = std::bit_cast<ModelDraw>(block);
    const ModelDraw given = draw;
    const std::vector<uint32_t> widths(context.widths.begin(), context.widths.end());
    const std::vector<uint32_t> heights(context.heights.begin(), context.heights.end());
    PlacedModel::Cavities cavities;
    posed.drawCavities({context.cavities, context.flames}, context.origin.data(), cavities);
    posed.drawConstants(posed.asset->groups[context.primitive], context.role, context.level, PlacedModel::Matrix{},
                        context.shadowIndex, context.shadowTexel, context.morphView, widths, heights, cavities, draw);
    // The slice's matrix as the passes keep it, a row after a row; none keeps the block's.
    const std::array<ModelDraw::Row*, 4> rows = {&draw.mdShadow0, &draw.mdShadow1, &draw.mdShadow2, &draw.mdShadow3};
    const std::array<ModelDraw::Row, 4> kept = {given.mdShadow0, given.mdShadow1, given.mdShadow2, given.mdShadow3};
    for (size_t r = 0; r < rows.size(); ++r) {
        *rows[r] = kept[r];
        if (context.shadow)
            std::copy_n(context.shadow->begin() + ptrdiff_t(r * 4), 4, rows[r]->begin());
    }
    block = std::bit_cast<ModelDrawBlock>(draw);
}

uint32_t PosedDrawFiller::fillNodes(const std::array<double, 3>& origin, std::vector<float>& rows) const
{
    // An asset without nodes has no place of its own for its mesh: the pass's place is it.
    if (!posed.asset || posed.asset->nodes.empty()) {
        rows.clear();
        return 0;
    }
    return posed.nodeMatrices(origin.data(), rows);
}

} // namespace qv
