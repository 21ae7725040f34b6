#include "render/model_pass/model_node_rows.h"

#include "render/model_pass/model_frame_views.h"

#include <cmath>

namespace qv {

NodeTransform placeTransform(const PlacedModelView& view)
{
    NodeTransform t{};
    for (size_t r = 0; r < 3; ++r) {
        for (size_t c = 0; c < 3; ++c)
            t[r * 4 + c] = double(view.basis[c * 3 + r]) * view.scale;
        t[r * 4 + 3] = view.position[r];
    }
    return t;
}

std::array<Float4, 7> nodeRowsFrom(const NodeTransform& t, const std::array<double, 3>& eye)
{
    std::array<Float4, 7> rows{};
    for (size_t r = 0; r < 3; ++r)
        rows[r] = {float(t[r * 4]), float(t[r * 4 + 1]), float(t[r * 4 + 2]), float(t[r * 4 + 3] - eye[r])};
    const auto m = [&t](size_t r, size_t c) { return t[r * 4 + c]; };
    // The cofactors of the 3 × 3 part are its inverse transpose times its determinant.
    std::array<std::array<double, 3>, 3> cof{};
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c) {
            const size_t r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = m(r1, c1) * m(r2, c2) - m(r1, c2) * m(r2, c1);
        }
    const double det = m(0, 0) * cof[0][0] + m(0, 1) * cof[0][1] + m(0, 2) * cof[0][2];
    const double inv = std::abs(det) > 1e-30 ? 1.0 / det : 0.0;
    for (size_t r = 0; r < 3; ++r)
        rows[3 + r] = {float(cof[r][0] * inv), float(cof[r][1] * inv), float(cof[r][2] * inv), 0.0f};
    // Its parameters (emission, temperature, heat, beam) as they are; the draws' tints scale them.
    rows[6] = {1.0f, 1.0f, 1.0f, 1.0f};
    return rows;
}

} // namespace qv
