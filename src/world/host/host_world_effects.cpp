// The title's effect primitives of every view of the world, and their listing.

#include "base/format_text.h"
#include "world/host/host_world.h"

namespace qv {

void HostWorld::gatherEffects(const TitleWorld& world)
{
    effectListings_.clear();
    effectDraws_.clear();
    effectCounts_ = {};
    atlas_.beginFrame(vram_);
    if (!world.glows.empty() && !stage_.cameras.empty()) {
        const WorldCamera& c = world.camera;
        std::array<double, 3> eye = c.eye;
        if (cameraMoved_)
            for (size_t i = 0; i < 3; ++i)
                eye[i] += rideMove_[i];
        effectDraws_.resize(1 + stage_.insets.size());
        gatherViewEffects(world, EffectView::of(c.rotation, eye, c.lens, c.aspect, c.centreX, c.centreY), 0, atlas_,
                          effectDraws_[0], effectListings_, effectCounts_);
        for (size_t n = 0; n < stage_.insets.size(); ++n) {
            const StageInset& inset = stage_.insets[n];
            std::array<float, 9> rows;
            std::copy(std::begin(inset.camera.rotation), std::end(inset.camera.rotation), rows.begin());
            gatherViewEffects(world,
                              EffectView::of(rows, eye, inset.lens, inset.lensYScale, inset.centreX, inset.centreY),
                              uint32_t(n + 1), atlas_, effectDraws_[n + 1], effectListings_, effectCounts_);
        }
    }
    atlasImage_ = atlas_.image();
    // The views' primitives go to the renderers with the stage's views.
    stage_.effectDraws = effectDraws_.empty() ? std::vector<EffectDraw>{} : effectDraws_[0];
    for (size_t n = 0; n < stage_.insets.size(); ++n)
        stage_.insets[n].effectDraws = n + 1 < effectDraws_.size() ? effectDraws_[n + 1] : std::vector<EffectDraw>{};
    stage_.effectAtlas = atlasImage_;
}

std::string HostWorld::primsText() const
{
    return effectsText(effectListings_, atlas_);
}

std::string HostWorld::effectsReport() const
{
    const EffectCounts& n = effectCounts_;
    if (!worldDrawn_ ||
        (effectListings_.empty() && n.beyondFar == 0 && n.behindEye == 0 && n.offBody == 0 && n.nearerThanNear == 0))
        return {};
    size_t views = 0;
    for (const EffectListing& listing : effectListings_)
        views = std::max(views, size_t(listing.view) + 1);
    return strprintf("    effects: %zu primitives drawn over %zu view%s (`world prims` lists them); %s\n",
                     effectListings_.size(), views, views == 1 ? "" : "s", atlas_.describe().c_str()) +
           strprintf("      left out: %u beyond their far, %u nearer than their near, %u behind the eye, %u on a body "
                     "not in the world, %u one-sided turned away\n",
                     n.beyondFar, n.nearerThanNear, n.behindEye, n.offBody, n.turnedAway);
}

} // namespace qv
