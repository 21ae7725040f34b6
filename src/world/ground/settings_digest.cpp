#include "world/ground/settings_digest.h"

#include <bit>

namespace qv {
namespace {

class SettingsFold {
public:
    void add(bool value) { mix(value ? 1 : 0); }
    void add(float value) { mix(std::bit_cast<uint32_t>(value)); }
    void add(int32_t value) { mix(uint32_t(value)); }
    void add(uint32_t value) { mix(value); }
    uint64_t value() const { return hash_; }

private:
    void mix(uint32_t pattern) { hash_ = (hash_ ^ uint64_t(pattern)) * 0x100000001B3ull; }

    uint64_t hash_ = 0x14650FB0739D0383ull;
};

} // namespace

uint64_t bakeSettingsDigest(const TerrainBorderParams& border, const ForestDensity& density,
                            const WaterShoreParams& water, uint32_t samplesPerCell)
{
    SettingsFold fold;
    fold.add(border.enabled);
    for (float value :
         {border.coast, border.river, border.town, border.road, border.mapEdge, border.band, border.townClose,
          border.townRadius, border.townShare, border.smooth, border.wander, border.wanderScale})
        fold.add(value);
    fold.add(border.seed);
    fold.add(border.overlay);
    fold.add(border.nodesPerCell);
    // Only whether the node classes are kept shapes the ground.
    fold.add(border.classMap != 0);

    fold.add(density.variation);
    fold.add(density.scale);
    fold.add(density.edge);
    fold.add(density.seed);
    fold.add(samplesPerCell);

    fold.add(water.enabled);
    fold.add(water.nodesPerCell);
    for (float value : {water.deep, water.shelfRock, water.shelfSand, water.cliffSlope, water.builtShare})
        fold.add(value);
    fold.add(water.builtKinds);
    for (float value : {water.slopeSpan, water.sandReach, water.shoal, water.shoalScale, water.shelter, water.fullFetch,
                        water.levelTolerance})
        fold.add(value);
    // The last two in reverse order, as the stored bakes have them.
    fold.add(water.shoreScale);
    fold.add(water.seed);
    return fold.value();
}

} // namespace qv
