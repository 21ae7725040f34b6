#include "world/city/design/city_designer.h"
#include "world/grid/grid_ops.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kDeckJoin = 4;       // metres between deck ends of one bridge (strictly less)
constexpr float kFootRise = 1;       // metres the other end must stand above a foot
constexpr float kFootSpacing = 25;   // metres between two feet of one bridge
constexpr float kCrossingReach = 70; // metres past the motorway's half width a corridor cell looks
constexpr float kFootWalk = 80;      // metres a foot looks outward for its island
constexpr float kFootStep = 4;

struct GroupFoot {
    float x, z, dirX, dirZ, width, height, rise;
};

// The root of a deck's group, halving the path on the way.
struct DeckGroups {
    std::vector<uint32_t> parent;

    uint32_t operator()(uint32_t i)
    {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    }
};

} // namespace

void CityDesigner::bridgesAndIslands()
{
    CityPlan& p = *plan;
    const size_t decks = titleDecks.size();
    DeckGroups find;
    find.parent.resize(decks);
    for (uint32_t i = 0; i < decks; ++i)
        find.parent[i] = i;
    const auto ends = [&](const TitleDeck& d) {
        return std::array<std::pair<float, float>, 2>{std::pair{d.x0, d.z0}, std::pair{d.x1, d.z1}};
    };
    for (uint32_t b = 0; b < decks; ++b)
        for (uint32_t a = b + 1; a < decks; ++a) {
            bool near = false;
            for (const auto& [bx, bz] : ends(titleDecks[b]))
                for (const auto& [ax, az] : ends(titleDecks[a]))
                    near = near || std::hypot(ax - bx, az - bz) < kDeckJoin;
            if (near)
                find.parent[find(b)] = find(a);
        }

    std::vector<std::vector<GroupFoot>> feet(decks);
    std::vector<uint8_t> bridgeGroup(decks, 0);
    for (uint32_t d = 0; d < decks; ++d) {
        const TitleDeck& deck = titleDecks[d];
        const uint32_t g = find(d);
        if (deck.bridge != 0)
            bridgeGroup[g] = 1;
        const float length = std::hypot(deck.x1 - deck.x0, deck.z1 - deck.z0);
        const float dx = (deck.x1 - deck.x0) / std::max(length, 0.001f);
        const float dz = (deck.z1 - deck.z0) / std::max(length, 0.001f);
        const struct {
            float x, z, height, other, dirX, dirZ;
        } sides[2] = {{deck.x0, deck.z0, deck.h0, deck.h1, -dx, -dz}, {deck.x1, deck.z1, deck.h1, deck.h0, dx, dz}};
        for (const auto& end : sides) {
            if (!(end.height <= params->rampFootMaxHeight && end.other > end.height + kFootRise))
                continue;
            const bool crowded = std::any_of(feet[g].begin(), feet[g].end(), [&](const GroupFoot& f) {
                return std::hypot(f.x - end.x, f.z - end.z) < kFootSpacing;
            });
            if (!crowded)
                feet[g].push_back(
                    {end.x, end.z, end.dirX, end.dirZ, deck.width, end.height, (end.other - end.height) / length});
        }
    }

    p.bridgeFeet.clear();
    int32_t bridge = 0;
    for (uint32_t g = 0; g < decks; ++g) {
        if (find(g) != g || bridgeGroup[g] == 0 || feet[g].size() != 2)
            continue;
        for (const GroupFoot& f : feet[g]) {
            BridgeFoot end;
            end.x = f.x;
            end.z = f.z;
            end.dirX = f.dirX;
            end.dirZ = f.dirZ;
            end.width = f.width;
            end.height = f.height;
            end.rise = f.rise;
            end.bridge = bridge;
            p.bridgeFeet.push_back(end);
        }
        ++bridge;
    }

    // The island cells: land that neither water nor the motorway's spans over water cut.
    const size_t cells = size_t(p.columns) * p.rows;
    std::vector<uint8_t> land(cells, 0);
    for (size_t i = 0; i < cells && i < p.cellClass.size(); ++i) {
        const float x = p.originX + (float(i % p.columns) + 0.5f) * p.cell;
        const float z = p.originZ + (float(i / p.columns) + 0.5f) * p.cell;
        const auto c = PlanCell(p.cellClass[i]);
        bool island = false;
        switch (c) {
        case PlanCell::land:
        case PlanCell::park:
        case PlanCell::built:
        case PlanCell::landmark:
        case PlanCell::pier: island = true; break;
        case PlanCell::titleGround:
        case PlanCell::underDeck:
        case PlanCell::corridor: island = !(isWater && isWater(x, z)); break;
        default: break;
        }
        if (island && c == PlanCell::corridor && !motorwaySegments.empty())
            island = !overMotorwayCrossing(x, z);
        land[i] = island ? 1 : 0;
    }
    p.zoneCount = labelRegions(land, p.columns, p.rows, p.zones);

    for (BridgeFoot& end : p.bridgeFeet)
        for (float d = 0; d <= kFootWalk; d += kFootStep) {
            const float column = std::floor((end.x + d * end.dirX - p.originX) / p.cell);
            const float row = std::floor((end.z + d * end.dirZ - p.originZ) / p.cell);
            if (!(column >= 0 && row >= 0 && column < float(p.columns) && row < float(p.rows)))
                break;
            const size_t index = size_t(row) * p.columns + size_t(column);
            if (index < p.zones.size() && p.zones[index] >= 1) {
                end.zone = p.zones[index];
                break;
            }
        }
}

bool CityDesigner::overMotorwayCrossing(float x, float z) const
{
    const float reach = plan->motorwayHalfWidth + kCrossingReach;
    MotorwayPoint nearest{reach};
    nearestMotorwayPoint(x, z, {x - reach, z - reach, x + reach, z + reach}, nearest);
    if (!nearest.found)
        return false;
    const uint8_t largest = highestLevelNear(nearest.line, nearest.along, 0);
    return largest == kLevelSuspension || largest == kLevelWater;
}

} // namespace qv
