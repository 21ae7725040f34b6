#include "render/model_pass/frame_exhausts.h"

#include <cmath>

namespace qv {

namespace {

using Vec = std::array<double, 3>;

double length(const Vec& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The model direction v in the world: the model's axes weighted by its components.
Vec carried(const std::array<float, 9>& basis, const Vec& v)
{
    Vec out{};
    for (size_t i = 0; i < 3; ++i)
        for (size_t k = 0; k < 3; ++k)
            out[i] += double(basis[3 * k + i]) * v[k];
    return out;
}

// v made unit length into out; false when it vanishes.
bool unit(const Vec& v, std::array<float, 3>& out)
{
    const double l = length(v);
    if (!(l > 0.0))
        return false;
    for (size_t i = 0; i < 3; ++i)
        out[i] = float(v[i] / l);
    return true;
}

} // namespace

void frameExhausts(const std::vector<ExhaustModel>& models, size_t modelCount, const std::array<double, 3>& origin,
                   float pixelScale, double seconds, std::vector<ModelExhaustBlock>& out)
{
    out.clear();
    const float clock = float(std::fmod(seconds, 3600.0));
    for (const ExhaustModel& model : models) {
        if (model.model >= modelCount)
            continue;
        for (const PlacedExhaust& exhaust : model.exhausts) {
            ExhaustPlacement placement;
            const Vec a{exhaust.axis[0], exhaust.axis[1], exhaust.axis[2]};
            if (!unit(carried(model.basis, a), placement.axis))
                continue;
            // Across the jet: the model's x made square to the jet's axis, or its y when the jet
            // lies along x; the second direction square to both.
            const double al = length(a);
            const Vec n{a[0] / al, a[1] / al, a[2] / al};
            Vec cross{1.0 - n[0] * n[0], -n[0] * n[1], -n[0] * n[2]};
            if (cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2] < 1e-6)
                cross = {-n[1] * n[0], 1.0 - n[1] * n[1], -n[1] * n[2]};
            const Vec second{n[1] * cross[2] - n[2] * cross[1], n[2] * cross[0] - n[0] * cross[2],
                             n[0] * cross[1] - n[1] * cross[0]};
            if (!unit(carried(model.basis, cross), placement.u) || !unit(carried(model.basis, second), placement.v))
                continue;
            const Vec exit = carried(model.basis, {exhaust.exit[0], exhaust.exit[1], exhaust.exit[2]});
            for (size_t i = 0; i < 3; ++i)
                placement.exit[i] = float(model.position[i] - origin[i] + exit[i] * double(model.scale));
            placement.unitsPerMetre = model.scale;
            placement.pixelScale = pixelScale;
            placement.makeBlock(exhaust.state, clock, out.emplace_back());
        }
    }
}

} // namespace qv
