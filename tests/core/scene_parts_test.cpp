#include "core/scene_parts.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ScenePartsTest, TheTableRunsFromTheSunToTheContrail)
{
    const std::vector<ScenePart>& rows = partNames();
    ASSERT_EQ(rows.size(), 21u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].id, i + 1) << rows[i].name;
    EXPECT_STREQ(rows.front().name, "sun_body");
    EXPECT_STREQ(rows.back().name, "object_contrail");
}

TEST(ScenePartsTest, LookupsByNameAndGroup)
{
    struct Case {
        const char* name;
        PartGroup group;
        int id;
    };
    const Case cases[] = {
        {"SUN_BODY", PartGroup::any, 1},       {"stars", PartGroup::sky, 5},          {"stars", PartGroup::any, 0},
        {"glare", PartGroup::sky, 0},          {"glare", PartGroup::sun, 3},          {"smoke", PartGroup::object, 13},
        {"Terrain_Ground", PartGroup::any, 8}, {"terrain_ground", PartGroup::sky, 0}, {"", PartGroup::hud, 0},
    };
    for (const Case& c : cases) {
        uint8_t id = 0;
        EXPECT_EQ(partFromName(c.name, c.group, id), c.id != 0) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}

TEST(ScenePartsTest, GroupsOfIds)
{
    const int groups[] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0};
    for (uint32_t id = 0; id <= 22; ++id)
        EXPECT_EQ(partGroup(id), groups[id]) << id;
}

TEST(ScenePartsTest, NamesAndLayersOfIds)
{
    struct Case {
        uint32_t id;
        const char* name;
        SkyLayer layer;
    };
    const Case cases[] = {
        {0, "none", SkyLayer::none},           {1, "sun_body", SkyLayer::sun},
        {3, "sun_glare", SkyLayer::sun},       {4, "sky_gradient", SkyLayer::gradient},
        {5, "sky_stars", SkyLayer::stars},     {7, "sky_clouds", SkyLayer::bankAndClouds},
        {8, "terrain_ground", SkyLayer::none}, {21, "object_contrail", SkyLayer::none},
        {22, "none", SkyLayer::none},          {0xFFFFFFFF, "none", SkyLayer::none},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(partName(c.id), c.name) << c.id;
        EXPECT_EQ(partLayer(c.id), c.layer) << c.id;
    }
}

TEST(ScenePartsTest, KindsHoldTheirPartsAsBits)
{
    EXPECT_EQ(partMaskOfKind(PartKind::takenOver), 0x1FFEu);
    EXPECT_EQ(partMaskOfKind(PartKind::smokeAndFlames), 0x6000u);
    EXPECT_EQ(partMaskOfKind(PartKind::shortLived), 0x3F8000u);
}

TEST(ScenePartsTest, GroupsHoldTheirPartsAsBits)
{
    EXPECT_EQ(partMaskOfGroup(PartGroup::sun), 0xEu);
    EXPECT_EQ(partMaskOfGroup(PartGroup::sky), 0xF0u);
    EXPECT_EQ(partMaskOfGroup(PartGroup::terrain), 0x300u);
    EXPECT_EQ(partMaskOfGroup(PartGroup::hud), 0x400u);
    EXPECT_EQ(partMaskOfGroup(PartGroup::object), 0x3FF800u);
}

} // namespace
} // namespace qv
