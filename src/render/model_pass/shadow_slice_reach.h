#pragma once
// Where a model's shadow draw can reach its self-shadow slice, from the boxes of its vertices
// by node, and which slices hold anything but the far depth. A slice that no draw reached
// since it was last cleared holds the far depth everywhere, and its clear is spared; one
// whose texels are read only around its models' own reach is cleared there alone: each is
// 4096 texels square, 64 MB of depth to write, and made resident, page by page.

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

// A rectangle of a slice's texels: left and top inside it, right and bottom just outside;
// the slice's rows run down from its top (+1 across it in y).
struct SliceRect {
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SliceRect&) const = default;
};

// The texels of a slice `side` texels square that any vertex carried by its node rows (seven
// float4 rows a node, from the camera) and by the slice's rows (four of four, to -1..1 across
// the slice) may land on, widened by `margin` texels, band by band of `band` rows: in each
// band, the columns (and rows) from the least to the greatest that the outline of a node's box
// carried onto the slice reaches there, of every node added. Unknown boxes, or a vertex on a node past
// the rows, may land anywhere: the whole slice.
class SliceReach {
public:
    SliceReach(uint32_t side, uint32_t band, uint32_t margin);

    void add(const NodeBoxes& boxes, std::span<const float> nodeRows, const std::array<float, 16>& sliceRows);
    bool empty() const;
    // A rectangle for each band reached, from the top.
    std::vector<SliceRect> rects() const;

private:
    void addOutline(const std::array<std::array<double, 2>, 8>& corners);
    void reachEverywhere();

    // A band's columns and rows reached: the least and one past the greatest.
    struct Reached {
        uint32_t left, right, top, bottom;
    };
    static constexpr Reached kUnreached{UINT32_MAX, 0, UINT32_MAX, 0};

    uint32_t side_, band_, margin_;
    std::vector<Reached> bands_;
};

// The reach of a slice's models' shading on a slice `side` texels square, in bands of 64 rows:
// it reads the slice up to 56 texels from a model's own surface (the blocker search and the
// penumbra reach 48, the point read is moved up to 2.1 along its normal and the sun, and the
// comparison's filter and the search's rounding take a texel each).
SliceReach shadingReach(uint32_t side);

// What each slice's texels may hold. A slice may hold a nearer depth than the far one
// (written) unless it was cleared whole and no draw reached it since; all of them do in a map
// just made, whose memory is not known to hold any. Around the reach of its last draws it
// holds the far depth when it was cleared whole for them, or held it everywhere before a
// clear of their reach alone; a map just made holds zeros there.
class ShadowSliceMarks {
public:
    static constexpr size_t slices = 4;

    void madeAgain()
    {
        written_.fill(true);
        farAround_.fill(false);
    }
    // Whether the slice is cleared before its draws: whole (its texels read anywhere) when
    // it may hold a nearer depth; else around its draws' reach, when they reach it.
    bool clearsBefore(size_t slice, bool wholeClear, bool reached) const
    {
        return wholeClear ? written_[slice] : reached;
    }
    // Whether the slice, kept as its draws left it, serves reads anywhere (only when it holds
    // the far depth around their reach) or around their reach alone.
    bool keptServes(size_t slice, bool readAnywhere) const { return !readAnywhere || farAround_[slice]; }
    // After the slice's clear, whole (when it needed one) or of its draws' reach, and its draws.
    void drawn(size_t slice, bool reached, bool wholeClear)
    {
        farAround_[slice] = wholeClear || !written_[slice];
        written_[slice] = reached || (!wholeClear && written_[slice]);
    }

private:
    std::array<bool, slices> written_{true, true, true, true};
    std::array<bool, slices> farAround_{};
};

} // namespace qv
