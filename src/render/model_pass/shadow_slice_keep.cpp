#include "render/model_pass/shadow_slice_keep.h"

#include "render/model_pass/model_frame_views.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

// How far a node's carried place may stray: a twentieth of a texel across a 4096-texel
// slice, and of the comparison's bias of one texel's depth.
constexpr double kTolerance = 2.0 / 4096 / 20;
// How far its carried turn may stray, as a share of the node's largest turn value: the
// slice's fit to the models' sphere, which the camera's moves shift by a float's last bit,
// carries that bit into the turns. A point of the model inside the slice's sphere moves by
// about a twentieth of a texel at most when its turns stray by this.
constexpr double kTurnShare = 2.0 / 4096 / 100;
constexpr size_t kNodeFloats = 28;
constexpr size_t kCarriedANode = 12;

uint64_t bitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

void ShadowSliceInputs::add(const PlacedModelView* known, const void* copy, int32_t level,
                            std::span<const float> nodeRows, const std::array<float, 16>& sliceRows)
{
    if (!known || known->paint) {
        keepable_ = false;
        return;
    }
    const PlacedModelView& model = *known;
    const uint64_t nodes = nodeRows.size() / kNodeFloats;
    identities_.insert(identities_.end(),
                       {model.asset ? model.asset->serial : 0, uint64_t(reinterpret_cast<uintptr_t>(copy)),
                        uint64_t(uint32_t(level)) << 32 | uint32_t(model.fadeLevel),
                        uint64_t(uint32_t(model.variants[0])) << 32 | uint32_t(model.variants[1]), nodes,
                        model.materialTints.size()});
    for (const std::array<float, 4>& tint : model.materialTints)
        for (float t : tint)
            identities_.push_back(bitsOf(t));
    if (model.filler && model.asset)
        addFilled(model, level);
    for (uint64_t n = 0; n < nodes; ++n) {
        const float* node = nodeRows.data() + n * kNodeFloats;
        for (size_t r = 0; r < 3; ++r)
            for (size_t c = 0; c < 4; ++c) {
                double sum = c == 3 ? double(sliceRows[r * 4 + 3]) : 0.0;
                for (size_t k = 0; k < 3; ++k)
                    sum += double(sliceRows[r * 4 + k]) * double(node[k * 4 + c]);
                carried_.push_back(sum);
            }
    }
}

void ShadowSliceInputs::addFilled(const PlacedModelView& model, int32_t level)
{
    // The slice's own rows, index and texel size in the block (mdShadow0 to mdShadow3, mdLod.w
    // and mdTexel.w) are the frame's, compared as carried above.
    constexpr size_t kSliceIndex = 7 * 4 + 3, kSliceTexel = 8 * 4 + 3, kSliceRows = 16;
    for (size_t p = 0; p < model.asset->primitives.size(); ++p) {
        ModelDrawContext context;
        context.primitive = p;
        context.level = level;
        context.morphView = true;
        ModelDrawBlock block{};
        model.filler->fillDraw(context, block);
        for (size_t i = kSliceRows; i < block.size(); ++i)
            if (i != kSliceIndex && i != kSliceTexel)
                identities_.push_back(bitsOf(block[i]));
    }
}

bool ShadowSliceInputs::same(const ShadowSliceInputs& other) const
{
    if (identities_ != other.identities_ || carried_.size() != other.carried_.size())
        return false;
    // Twelve carried values a node: three rows of a turn's three columns and the place.
    for (size_t node = 0; node < carried_.size(); node += kCarriedANode) {
        double largest = 0.0;
        for (size_t i = 0; i < kCarriedANode; ++i)
            if (i % 4 != 3)
                largest = std::max(largest, std::abs(carried_[node + i]));
        for (size_t i = 0; i < kCarriedANode; ++i) {
            const double apart = std::abs(carried_[node + i] - other.carried_[node + i]);
            if (apart > (i % 4 == 3 ? kTolerance : kTurnShare * largest))
                return false;
        }
    }
    return true;
}

} // namespace qv
