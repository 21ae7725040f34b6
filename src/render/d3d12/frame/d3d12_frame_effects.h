#pragma once
// The frame's effects as the frame building hands them to the Direct3D 12 backend: the
// smoke's puffs and ribbon pieces (placed from the effects' origin), the flames, the
// title's streaks and the console atlas the textured streaks read, and the models' exhaust
// jets. The trails step draws the first four after the models; a frame with none of them
// draws no trails.

#include "render/model_pass/effect_flames.h"
#include "render/model_pass/frame_exhausts.h"
#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/trail_records.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qv {

struct PrimAtlasImage;

struct D3D12FrameEffects {
    std::vector<TrailRecord> puffs;
    std::vector<TrailRecord> ribbons;
    std::array<double, 3> origin{};
    // The smoking motors' flames in the world, placed from the eye when they are drawn.
    std::vector<EffectFlame> flames;
    std::vector<Streak> streaks;
    std::span<const uint8_t> atlas; // RGBA8, of the image held for the frame
    std::shared_ptr<const PrimAtlasImage> atlasImage;
    uint32_t atlasWidth = 0;
    uint32_t atlasHeight = 0;
    uint64_t atlasSerial = 0;
    // The placed models' exhaust jets at the title's seconds, and the exhausts made of them
    // from the eye when a model frame is prepared.
    std::vector<ExhaustModel> exhaustModels;
    double seconds = 0.0;
    std::vector<ModelExhaust> exhausts;

    bool any() const { return !puffs.empty() || !ribbons.empty() || !flames.empty() || !streaks.empty(); }
};

} // namespace qv
