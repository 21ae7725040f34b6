#include "designer_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

using Deck = CityDesigner::TitleDeck;
using PC = PlanCell;

// A plan of 20 x 10 cells of 5 m from the origin: land, with columns 9 and 10 of the given
// class between the banks.
struct IslandFixture : test::DesignerFixture {
    CityPlan plan;

    explicit IslandFixture(PC river)
    {
        plan.cell = 5;
        plan.columns = 20;
        plan.rows = 10;
        plan.cellClass.assign(200, uint8_t(PC::land));
        for (uint32_t r = 0; r < plan.rows; ++r)
            for (uint32_t c : {9u, 10u})
                plan.cellClass[r * 20 + c] = uint8_t(river);
        designer.plan = &plan;
        designer.units = 1;
    }
};

// Three decks over the river, down to the ground at x 40 and x 70; the middle one is the
// bridge's.
std::vector<Deck> riverBridge(float gap)
{
    return {{40, 25, 50, 25, 0, 8, 10, 0}, {50 + gap, 25, 60, 25, 8, 8, 10, 1}, {60, 25, 70, 25, 8, 0, 10, 0}};
}

TEST(BridgesAndIslandsTest, DecksJoinIntoBridgesWhoseFeetFindTheirIslands)
{
    struct Case {
        const char* name;
        std::vector<Deck> decks;
        std::vector<BridgeFoot> feet;
    };
    const auto foot = [](float x, float dirX, int32_t bridge, int32_t zone) {
        BridgeFoot end;
        end.x = x;
        end.z = 25;
        end.dirX = dirX;
        end.width = 10;
        end.rise = 0.8f;
        end.bridge = bridge;
        end.zone = zone;
        return end;
    };
    std::vector<Deck> twoBridges = riverBridge(3.9f);
    twoBridges.push_back({5, 5, 15, 5, 0, 6, 8, 1}); // one foot only: no bridge
    const std::vector<Case> cases = {
        {"ends 3.9 m apart", riverBridge(3.9f), {foot(40, -1, 0, 1), foot(70, 1, 0, 2)}},
        {"ends 4 m apart", riverBridge(4), {}},
        {"no bridge deck", {riverBridge(0)[0], riverBridge(0)[2]}, {}},
        {"a lone foot", twoBridges, {foot(40, -1, 0, 1), foot(70, 1, 0, 2)}},
        {"no decks", {}, {}},
    };
    for (const Case& c : cases) {
        IslandFixture f(PC::water);
        f.designer.titleDecks = c.decks;
        f.plan.bridgeFeet.resize(3);
        f.designer.bridgesAndIslands();
        EXPECT_EQ(f.plan.bridgeFeet, c.feet) << c.name;
        EXPECT_EQ(f.plan.zoneCount, 2u) << c.name;
        EXPECT_EQ(f.plan.zones[0], 1) << c.name;
        EXPECT_EQ(f.plan.zones[19], 2) << c.name;
        EXPECT_EQ(f.plan.zones[9], 0) << c.name;
    }
}

TEST(BridgesAndIslandsTest, AFootOverWaterKeepsNoIsland)
{
    IslandFixture f(PC::water);
    f.designer.titleDecks = {{47, 25, 52, 25, 0, 8, 10, 1}, {52, 25, 80, 25, 8, 0, 10, 0}};
    f.designer.bridgesAndIslands();
    ASSERT_EQ(f.plan.bridgeFeet.size(), 2u);
    EXPECT_EQ(f.plan.bridgeFeet[0].zone, 1); // outward from 47 reaches land at 45
    EXPECT_EQ(f.plan.bridgeFeet[1].zone, 2);
    f.plan.cellClass.assign(200, uint8_t(PC::water));
    f.designer.bridgesAndIslands();
    EXPECT_EQ(f.plan.zoneCount, 0u);
    EXPECT_EQ(f.plan.bridgeFeet[0].zone, -1);
}

TEST(BridgesAndIslandsTest, TheMotorwaysWaterCrossingPartsTheBanks)
{
    struct Case {
        PC river;
        uint8_t flag;
        bool waterQuery;
        uint32_t islands;
    };
    const std::vector<Case> cases = {
        {PC::corridor, 4, false, 2}, {PC::corridor, 2, false, 2},    {PC::corridor, 3, false, 1},
        {PC::corridor, 0, false, 1}, {PC::titleGround, 0, false, 1}, {PC::titleGround, 0, true, 2},
        {PC::outside, 0, false, 2},
    };
    for (const Case& c : cases) {
        IslandFixture f(c.river);
        DesignLine line;
        line.points = {-100, 25, 0, 47.5f, 25, 0, 52.5f, 25, 0, 200, 25, 0};
        line.pointFlags = {0, c.flag, c.flag, 0};
        f.plan.designLines = {line};
        f.plan.motorwayHalfWidth = 10;
        f.designer.indexMotorway();
        if (c.waterQuery)
            f.designer.isWater = [](float x, float) { return x > 45 && x < 55; };
        f.designer.bridgesAndIslands();
        EXPECT_EQ(f.plan.zoneCount, c.islands) << int(c.river) << " " << int(c.flag);
    }
}

} // namespace
} // namespace qv
