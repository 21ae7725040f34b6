#include "render/d3d12/model/d3d12_object_models.h"

namespace qv {

void D3D12ObjectModels::clear()
{
    placed.clear();
    nodes.clear();
    views_.clear();
    made_ = false;
}

const std::vector<PlacedModelView>& D3D12ObjectModels::viewsFrom(const std::array<double, 3>& eye)
{
    if (made_ && eye == eye_)
        return views_;
    made_ = true;
    eye_ = eye;
    views_.resize(placed.size());
    rows_.resize(placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        std::vector<float>& rows = rows_[i];
        rows.clear();
        const auto append = [&](const NodeTransform& node) {
            for (const Float4& row : nodeRowsFrom(node, eye))
                rows.insert(rows.end(), row.begin(), row.end());
        };
        const std::vector<NodeTransform>* own = i < nodes.size() ? &nodes[i] : nullptr;
        // A model its package posed hands its own nodes' rows; any other is drawn by the
        // nodes it was placed with, else as one node at its place.
        const bool posed = placed[i].filler && placed[i].filler->fillNodes(eye, rows) != 0;
        if (!posed && own && !own->empty()) {
            for (const NodeTransform& node : *own)
                append(node);
        } else if (!posed) {
            append(placeTransform(placed[i]));
        }
        views_[i] = placed[i];
        views_[i].nodeRows = rows;
    }
    return views_;
}

} // namespace qv
