#include "render/model_pass/shadow_slice_reach.h"

#include "render/model_pass/model_frame_views.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qv {

namespace {

constexpr uint32_t kShadingReach = 56;
constexpr uint32_t kReachBand = 64;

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

SliceReach::SliceReach(uint32_t side, uint32_t band, uint32_t margin)
    : side_(side), band_(std::max(band, 1u)), margin_(margin), bands_((side + band_ - 1) / band_, kUnreached)
{}

void SliceReach::add(const NodeBoxes& boxes, std::span<const float> nodeRows, const std::array<float, 16>& sliceRows)
{
    if (!boxes.known) {
        reachEverywhere();
        return;
    }
    const double half = 0.5 * double(side_);
    constexpr size_t rowFloats = 7 * 4; // a node's seven rows, as nodeRowsFrom makes them
    for (size_t node = 0; node < boxes.boxes.size(); ++node) {
        const std::array<float, 6>& box = boxes.boxes[node];
        if (box[0] > box[3])
            continue;
        if ((node + 1) * rowFloats > nodeRows.size()) {
            reachEverywhere();
            return;
        }
        const float* m = nodeRows.data() + node * rowFloats;
        // The box's corners on the slice, in texels: x across, y down its rows.
        std::array<std::array<double, 2>, 8> corners;
        for (int corner = 0; corner < 8; ++corner) {
            const double p[3] = {box[(corner & 1) ? 3 : 0], box[(corner & 2) ? 4 : 1], box[(corner & 4) ? 5 : 2]};
            double w[3];
            for (size_t r = 0; r < 3; ++r)
                w[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
            for (size_t a = 0; a < 2; ++a) {
                const float* s = sliceRows.data() + a * 4;
                const double c = s[0] * w[0] + s[1] * w[1] + s[2] * w[2] + s[3];
                corners[size_t(corner)][a] = a == 0 ? c * half + half : half - c * half;
            }
        }
        addOutline(corners);
    }
}

void SliceReach::reachEverywhere()
{
    for (size_t b = 0; b < bands_.size(); ++b)
        bands_[b] = {0, side_, uint32_t(b) * band_, std::min(uint32_t(b + 1) * band_, side_)};
}

void SliceReach::addOutline(const std::array<std::array<double, 2>, 8>& corners)
{
    // The outline is the corners' hull, which every segment between two of them lies in and
    // whose edges are among them: across a band of rows it reaches the columns the segments do.
    const double margin = double(margin_);
    double top = 1e300, bottom = -1e300;
    for (const auto& c : corners) {
        top = std::min(top, c[1]);
        bottom = std::max(bottom, c[1]);
    }
    // A band of texel rows from `first` takes the places within the margin of its rows.
    const auto bandOf = [&](double y) { return std::floor(y / double(band_)); };
    const double firstBand = std::max(bandOf(top - margin), 0.0);
    const double lastBand = std::min(bandOf(bottom + margin), double(bands_.size()) - 1);
    for (double b = firstBand; b <= lastBand; ++b) {
        const double low = b * double(band_) - margin;
        const double high = (b + 1) * double(band_) + margin;
        double left = 1e300, right = -1e300;
        for (size_t i = 0; i < corners.size(); ++i)
            for (size_t j = i; j < corners.size(); ++j) {
                const auto& p = corners[i];
                const auto& q = corners[j];
                double from = 0, to = 1; // the part of the segment p..q within the band
                const double dy = q[1] - p[1];
                if (dy == 0) {
                    if (p[1] < low || p[1] > high)
                        continue;
                } else {
                    const double a = (low - p[1]) / dy, z = (high - p[1]) / dy;
                    from = std::max(from, std::min(a, z));
                    to = std::min(to, std::max(a, z));
                    if (!(from <= to))
                        continue;
                }
                for (const double t : {from, to}) {
                    const double x = p[0] + t * (q[0] - p[0]);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        if (!(left <= right))
            continue;
        // Cut to the slice (a place the arithmetic lost at its first edge).
        const auto edge = [&](double x) {
            const double texel = std::floor(x);
            return uint32_t(texel > 0 ? std::min(texel, double(side_)) : 0.0);
        };
        const uint32_t from = edge(left - margin), to = edge(right + margin + 1);
        const uint32_t rowFrom = std::max(edge(top - margin), uint32_t(b) * band_);
        const uint32_t rowTo = std::min(edge(bottom + margin + 1), uint32_t(b + 1) * band_);
        if (from >= to || rowFrom >= rowTo)
            continue;
        Reached& band = bands_[size_t(b)];
        band = {std::min(band.left, from), std::max(band.right, to), std::min(band.top, rowFrom),
                std::max(band.bottom, rowTo)};
    }
}

bool SliceReach::empty() const
{
    return std::none_of(bands_.begin(), bands_.end(), [](const Reached& b) { return b.left < b.right; });
}

std::vector<SliceRect> SliceReach::rects() const
{
    std::vector<SliceRect> out;
    for (const Reached& b : bands_)
        if (b.left < b.right)
            out.push_back({b.left, b.top, b.right, b.bottom});
    return out;
}

SliceReach shadingReach(uint32_t side)
{
    return SliceReach(side, kReachBand, kShadingReach);
}

} // namespace qv
