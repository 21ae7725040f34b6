#include "render/d3d12/model/d3d12_model_outcome.h"

#include "render/d3d12/model/d3d12_model_frame.h"

namespace qv {

std::string tooManyModelsNote(size_t placed)
{
    if (placed <= kModelSlots)
        return {};
    return std::to_string(placed) + " models handed to the pass, which draws the first " + std::to_string(kModelSlots);
}

std::array<bool, kModelSlots> drawnModels(const std::vector<PlacedModelView>& placed,
                                          const std::vector<const D3D12ModelGpu*>& copies,
                                          const std::array<bool, kModelSlots>& nodesReady)
{
    std::array<bool, kModelSlots> drawn{};
    for (size_t i = 0; i < kModelSlots && i < placed.size(); ++i)
        drawn[i] = placed[i].asset != nullptr && i < copies.size() && copies[i] && nodesReady[i];
    return drawn;
}

} // namespace qv
