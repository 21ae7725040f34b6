#include "app/startup/lent_paints.h"

#include "app/startup/lent_textures.h"
#include "app/startup/livery_maps.h"
#include "render/model_pass/model_frame_views.h"

#include <algorithm>

namespace qv {

struct LentPaints::Held {
    std::shared_ptr<const ModelPaint> paint;
    bool made = false;
    ModelPaintView view;
};

std::shared_ptr<const ModelPaintView> LentPaints::viewOf(const std::shared_ptr<const ModelPaint>& paint)
{
    std::erase_if(views, [](const auto& held) { return held.second->paint.use_count() == 1; });
    if (!paint)
        return nullptr;
    std::shared_ptr<Held>& held = views[paint.get()];
    // The paint's maker writes the rest before the state.
    const bool made = paint->state.load() == 1;
    if (!held || held->made != made) {
        held = std::make_shared<Held>();
        held->paint = paint;
        held->made = made;
        if (made) {
            const size_t count = std::min(paint->imageUseIndices.size(), paint->textures.size());
            for (size_t i = 0; i < count; ++i) {
                const int32_t use = paint->imageUseIndices[i];
                if (use < 0)
                    continue;
                if (size_t(use) >= held->view.pictures.size())
                    held->view.pictures.resize(size_t(use) + 1);
                held->view.pictures[size_t(use)] = textureViewOf(paint->textures[i]);
            }
            held->view.painted = count != 0;
        }
    }
    return {held, &held->view};
}

} // namespace qv
