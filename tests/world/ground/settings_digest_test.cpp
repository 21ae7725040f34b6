#include "world/ground/settings_digest.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace qv {
namespace {

struct Settings {
    TerrainBorderParams border;
    ForestDensity density;
    WaterShoreParams water;
    uint32_t samples = 16;

    uint64_t digest() const { return bakeSettingsDigest(border, density, water, samples); }
};

TEST(SettingsDigestTest, EverySettingThatShapesTheGroundChangesIt)
{
    using Change = std::function<void(Settings&)>;
    const std::vector<std::pair<const char*, Change>> changes = {
        {"border off", [](Settings& s) { s.border.enabled = false; }},
        {"coast", [](Settings& s) { s.border.coast += 1; }},
        {"river", [](Settings& s) { s.border.river += 1; }},
        {"town", [](Settings& s) { s.border.town += 1; }},
        {"road", [](Settings& s) { s.border.road += 1; }},
        {"map edge", [](Settings& s) { s.border.mapEdge += 1; }},
        {"band", [](Settings& s) { s.border.band += 1; }},
        {"town close", [](Settings& s) { s.border.townClose += 1; }},
        {"town radius", [](Settings& s) { s.border.townRadius += 1; }},
        {"town share", [](Settings& s) { s.border.townShare += 0.5f; }},
        {"smooth", [](Settings& s) { s.border.smooth += 1; }},
        {"wander", [](Settings& s) { s.border.wander += 1; }},
        {"wander scale", [](Settings& s) { s.border.wanderScale += 1; }},
        {"border seed", [](Settings& s) { s.border.seed += 1; }},
        {"overlay", [](Settings& s) { s.border.overlay = false; }},
        {"border nodes", [](Settings& s) { s.border.nodesPerCell += 1; }},
        {"class map", [](Settings& s) { s.border.classMap = 1; }},
        {"variation", [](Settings& s) { s.density.variation += 1; }},
        {"density scale", [](Settings& s) { s.density.scale += 1; }},
        {"edge", [](Settings& s) { s.density.edge += 1; }},
        {"density seed", [](Settings& s) { s.density.seed += 1; }},
        {"samples", [](Settings& s) { s.samples = 8; }},
        {"water off", [](Settings& s) { s.water.enabled = false; }},
        {"water nodes", [](Settings& s) { s.water.nodesPerCell += 1; }},
        {"deep", [](Settings& s) { s.water.deep += 1; }},
        {"shelf rock", [](Settings& s) { s.water.shelfRock += 1; }},
        {"shelf sand", [](Settings& s) { s.water.shelfSand += 1; }},
        {"cliff slope", [](Settings& s) { s.water.cliffSlope += 1; }},
        {"built share", [](Settings& s) { s.water.builtShare += 1; }},
        {"built kinds", [](Settings& s) { s.water.builtKinds = true; }},
        {"slope span", [](Settings& s) { s.water.slopeSpan += 1; }},
        {"sand reach", [](Settings& s) { s.water.sandReach += 1; }},
        {"shoal", [](Settings& s) { s.water.shoal += 1; }},
        {"shoal scale", [](Settings& s) { s.water.shoalScale += 1; }},
        {"shelter", [](Settings& s) { s.water.shelter += 1; }},
        {"full fetch", [](Settings& s) { s.water.fullFetch += 1; }},
        {"level tolerance", [](Settings& s) { s.water.levelTolerance += 1; }},
        {"water seed", [](Settings& s) { s.water.seed += 1; }},
        {"shore scale", [](Settings& s) { s.water.shoreScale += 1; }},
    };
    const Settings plain;
    std::set<uint64_t> seen = {plain.digest()};
    for (const auto& [name, change] : changes) {
        Settings changed;
        change(changed);
        EXPECT_TRUE(seen.insert(changed.digest()).second) << name;
    }
    EXPECT_EQ(seen.size(), 40u);

    // Only whether node classes are kept enters, not which map keeps them.
    Settings one, two;
    one.border.classMap = 1;
    two.border.classMap = 7;
    EXPECT_EQ(one.digest(), two.digest());
    // Each value enters at its own place: swapping two equal-typed values changes it.
    Settings swapped;
    std::swap(swapped.water.shelter, swapped.water.fullFetch);
    EXPECT_NE(swapped.digest(), plain.digest());
}

} // namespace
} // namespace qv
