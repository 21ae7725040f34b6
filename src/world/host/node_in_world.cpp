#include "world/host/node_in_world.h"

#include "world/bodies/body_geometry.h"
#include "world/host/pose_model_nodes.h"

namespace qv {

std::array<double, 3> NodeInWorld::apply(const std::array<float, 3>& v, bool point) const
{
    std::array<double, 3> out = point ? translation : std::array<double, 3>{};
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            out[r] += linear[3 * r + c] * v[c];
    return out;
}

NodeInWorld nodeInWorld(const ResolvedModel& model, const float* node)
{
    NodeInWorld world;
    const double s = model.scale;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += double(model.orientation[k * 3 + r]) * node[c * 4 + k];
            world.linear[r * 3 + c] = s * sum;
        }
        double along = 0;
        for (int k = 0; k < 3; ++k)
            along += double(model.orientation[k * 3 + r]) * node[12 + k];
        world.translation[size_t(r)] = model.position[r] + s * along;
    }
    return world;
}

const std::vector<float>& bodyNodeMatrices(const std::vector<float>& posed, const BodyMesh& mesh,
                                           std::vector<float>& rest)
{
    if (posed.size() == mesh.nodes.size() * 16)
        return posed;
    restNodeMatrices(mesh, rest);
    return rest;
}

} // namespace qv
