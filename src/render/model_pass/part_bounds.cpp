#include "render/model_pass/part_bounds.h"

namespace qv {

std::array<double, 3> boundsCentreFrom(const PartBounds& bounds, const PartPose& pose,
                                       const std::array<double, 3>& reference)
{
    std::array<double, 3> c{};
    for (size_t k = 0; k < 3; ++k)
        c[k] = double((bounds.least[k] + bounds.greatest[k]) * 0.5f); // the sum in float
    // Carried by the node's pose only when every node has one.
    if (pose.nodes > 0 && pose.nodePoses.size() == pose.nodes * 16 && bounds.node < pose.nodes) {
        const float* m = pose.nodePoses.data() + size_t(bounds.node) * 16;
        std::array<double, 3> carried{};
        for (size_t r = 0; r < 3; ++r)
            carried[r] = double(m[r]) * c[0] + double(m[4 + r]) * c[1] + double(m[8 + r]) * c[2] + double(m[12 + r]);
        c = carried;
    }
    std::array<double, 3> out{};
    for (size_t r = 0; r < 3; ++r) {
        const double along = double(pose.basis[r]) * c[0] + double(pose.basis[3 + r]) * c[1] +
                             double(pose.basis[6 + r]) * c[2];
        out[r] = along * double(pose.scale) + (pose.position[r] - reference[r]);
    }
    return out;
}

} // namespace qv
