#pragma once
// What a self-shadow slice's depth is drawn from, so that a slice whose inputs are those it
// was last drawn from is kept as it is rather than cleared and drawn again: the grandstand,
// the gantry and the boards stand still while the race goes on around them, and each slice
// is 64 MB of depth to clear and draw.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qv {

struct PlacedModelView;

// The inputs of one slice: for every model drawn into it, what it is (its asset and GPU copy,
// the level drawn and its variants) and each of its nodes' transforms carried into the slice
// (the slice's rows after the node's rows: the sun, the slice's fit and the model's place in
// one). A model whose draws a filler fills adds the blocks it fills (its pose's morph weights
// and node parameters among them); a painted one may change unseen and keeps its slice from
// being kept.
class ShadowSliceInputs {
public:
    // A model drawn into the slice (none known: the slice is not kept): its node rows are
    // seven float4 rows a node from the frame's origin, as the slice's rows take them; `copy`
    // names its GPU copy.
    void add(const PlacedModelView* model, const void* copy, int32_t level, std::span<const float> nodeRows,
             const std::array<float, 16>& sliceRows);
    bool keepable() const { return keepable_; }
    // The same models, their turns and places carried into the slice within a small fraction
    // of a texel and of the comparison's bias: the camera's moves shift the frame's origin,
    // the places carried from it and the slice's fit by less than that.
    bool same(const ShadowSliceInputs& other) const;

private:
    void addFilled(const PlacedModelView& model, int32_t level);

    bool keepable_ = true;
    std::vector<uint64_t> identities_;
    std::vector<double> carried_;
};

// The inputs each slice was last drawn from, and whether it still holds that drawing.
class ShadowSliceKeep {
public:
    static constexpr size_t slices = 4;

    // A map made again holds nothing drawn.
    void madeAgain() { held_.fill(false); }
    bool holds(size_t slice, const ShadowSliceInputs& inputs) const
    {
        return held_[slice] && inputs.keepable() && inputs.same(drawnFrom_[slice]);
    }
    // After the slice was drawn (whole: every draw into it done) from the inputs.
    void drawn(size_t slice, ShadowSliceInputs inputs, bool whole)
    {
        held_[slice] = whole && inputs.keepable();
        drawnFrom_[slice] = std::move(inputs);
    }

private:
    std::array<bool, slices> held_{};
    std::array<ShadowSliceInputs, slices> drawnFrom_{};
};

} // namespace qv
