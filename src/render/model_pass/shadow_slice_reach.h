#pragma once
// Whether a model's shadow draw can reach its self-shadow slice at all, from the boxes of its
// vertices by node, and which slices hold anything but the far depth. A slice that no draw
// reached since it was last cleared holds the far depth everywhere, and its clear is spared:
// each is 4096 texels square, 64 MB of depth to write again.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qv {

struct ModelAssetView;

// An asset's vertices' boxes in their nodes' spaces (least x, y, z, then greatest; a node no
// vertex hangs on keeps an empty box). Unknown when the asset's morph targets can move its
// vertices out of them.
struct NodeBoxes {
    bool known = false;
    std::vector<std::array<float, 6>> boxes;
};

NodeBoxes vertexBoxesByNode(const ModelAssetView& asset);

// Whether any vertex carried by its node rows (seven float4 rows a node, from the camera) and
// by the slice's rows (four of four, to -1..1 across the slice) may land on the slice. Unknown
// boxes, or a vertex on a node past the rows, may land anywhere.
bool reachesSlice(const NodeBoxes& boxes, std::span<const float> nodeRows, const std::array<float, 16>& sliceRows);

// The slices that may hold a nearer depth than the far one: all of them in a map just made,
// whose memory is not known to hold any.
class ShadowSliceMarks {
public:
    static constexpr size_t slices = 4;

    void madeAgain() { written_.fill(true); }
    bool needsClear(size_t slice) const { return written_[slice]; }
    // After the slice's clear (when it needed one) and its draws.
    void drawn(size_t slice, bool reached) { written_[slice] = reached; }

private:
    std::array<bool, slices> written_{true, true, true, true};
};

} // namespace qv
