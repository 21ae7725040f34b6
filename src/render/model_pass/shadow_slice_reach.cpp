#include "render/model_pass/shadow_slice_reach.h"

#include "render/model_pass/model_frame_views.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qv {

namespace {

// The slack on either side of the slice for the device's arithmetic in floats.
constexpr double kSlack = 1e-3;

} // namespace

NodeBoxes vertexBoxesByNode(const ModelAssetView& asset)
{
    NodeBoxes out;
    if (!asset.streamRows.empty())
        return out;
    constexpr float far = std::numeric_limits<float>::max();
    const size_t count = asset.vertices.size() / ModelAssetView::vertexBytes;
    for (size_t v = 0; v < count; ++v) {
        const uint8_t* vertex = asset.vertices.data() + v * ModelAssetView::vertexBytes;
        float p[3];
        uint32_t word;
        std::memcpy(p, vertex, sizeof p);
        std::memcpy(&word, vertex + 44, sizeof word);
        const uint32_t node = word & 0xFFFFFFu;
        if (node >= out.boxes.size())
            out.boxes.resize(size_t(node) + 1, {far, far, far, -far, -far, -far});
        std::array<float, 6>& box = out.boxes[node];
        for (size_t k = 0; k < 3; ++k) {
            box[k] = std::min(box[k], p[k]);
            box[3 + k] = std::max(box[3 + k], p[k]);
        }
    }
    out.known = true;
    return out;
}

bool reachesSlice(const NodeBoxes& boxes, std::span<const float> nodeRows, const std::array<float, 16>& sliceRows)
{
    if (!boxes.known)
        return true;
    constexpr size_t rowFloats = 7 * 4; // a node's seven rows, as nodeRowsFrom makes them
    for (size_t node = 0; node < boxes.boxes.size(); ++node) {
        const std::array<float, 6>& box = boxes.boxes[node];
        if (box[0] > box[3])
            continue;
        if ((node + 1) * rowFloats > nodeRows.size())
            return true;
        const float* m = nodeRows.data() + node * rowFloats;
        double low[2] = {1e300, 1e300}, high[2] = {-1e300, -1e300};
        for (int corner = 0; corner < 8; ++corner) {
            const double p[3] = {box[(corner & 1) ? 3 : 0], box[(corner & 2) ? 4 : 1], box[(corner & 4) ? 5 : 2]};
            double w[3];
            for (size_t r = 0; r < 3; ++r)
                w[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
            for (size_t a = 0; a < 2; ++a) {
                const float* s = sliceRows.data() + a * 4;
                const double c = s[0] * w[0] + s[1] * w[1] + s[2] * w[2] + s[3];
                low[a] = std::min(low[a], c);
                high[a] = std::max(high[a], c);
            }
        }
        if (low[0] <= 1 + kSlack && high[0] >= -1 - kSlack && low[1] <= 1 + kSlack && high[1] >= -1 - kSlack)
            return true;
    }
    return false;
}

} // namespace qv
