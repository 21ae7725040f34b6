#include "render/model_pass/show_kind_filter.h"

#include <algorithm>

namespace qv {

bool leftOutOfLook(const PlacedModelView& model, uint8_t keep)
{
    return model.asset && ((keep == 1 && model.showKind >= 2) || (keep == 2 && model.showKind == 1));
}

const std::vector<PlacedModelView>& withoutShowKind(const std::vector<PlacedModelView>& models, uint8_t keep,
                                                    std::vector<PlacedModelView>& scratch)
{
    const auto dropped = [keep](const PlacedModelView& model) { return leftOutOfLook(model, keep); };
    if (std::none_of(models.begin(), models.end(), dropped))
        return models;
    if (&scratch != &models)
        scratch = models;
    for (PlacedModelView& model : scratch)
        if (dropped(model))
            model.asset = nullptr;
    return scratch;
}

} // namespace qv
