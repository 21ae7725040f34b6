#include "render/model_pass/show_kind_filter.h"

#include <algorithm>

namespace qv {

const std::vector<PlacedModelView>& withoutShowKind(const std::vector<PlacedModelView>& models, uint8_t keep,
                                                    std::vector<PlacedModelView>& scratch)
{
    // A look other than the two keeps every model.
    const auto dropped = [keep](const PlacedModelView& model) {
        return model.asset && ((keep == 1 && model.showKind >= 2) || (keep == 2 && model.showKind == 1));
    };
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
