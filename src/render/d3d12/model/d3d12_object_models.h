#pragma once

// The title's objects the scene placed this frame, as the model pass draws them: each placed
// model with its node rows from the eye of the frame that draws it.

#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/model_node_rows.h"

#include <array>
#include <vector>

namespace qv {

class D3D12ObjectModels {
public:
    // The frame's placed models (each one's nodes in the world; none: one node at its
    // place), in place of the last frame's.
    std::vector<PlacedModelView> placed;
    std::vector<std::vector<NodeTransform>> nodes;

    // After a change to the models.
    void changed() { made_ = false; }
    void clear();
    bool empty() const { return placed.empty(); }
    // The models with their node rows from this eye, remade when the eye moved or the
    // models changed.
    const std::vector<PlacedModelView>& viewsFrom(const std::array<double, 3>& eye);

private:
    std::vector<PlacedModelView> views_;
    std::vector<std::vector<float>> rows_;
    std::array<double, 3> eye_{};
    bool made_ = false;
};

} // namespace qv
