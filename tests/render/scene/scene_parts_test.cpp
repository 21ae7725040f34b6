#include "render/scene/scene_parts.h"

#include <gtest/gtest.h>

using qv::PartGroup;

TEST(ScenePartsTest, NamesAreFoundInTheirGroupWithOrWithoutThePrefix)
{
    struct Case {
        const char* name;
        PartGroup group;
        bool found;
        uint8_t id;
    };
    const Case cases[] = {
        {"sky_stars", PartGroup::sky, true, 5},
        {"stars", PartGroup::sky, true, 5},
        {"Sky_Clouds", PartGroup::any, true, 7},
        {"CLOUDS", PartGroup::sky, true, 7},
        {"stars", PartGroup::any, false, 0},
        {"stars", PartGroup::sun, false, 0},
        {"smoke", PartGroup::object, true, 13},
        {"hud", PartGroup::hud, true, 10},
        {"glare", PartGroup::sun, true, 3},
        {"lens_flare", PartGroup::sun, true, 2},
        {"flare", PartGroup::sun, false, 0},
        {"sky_", PartGroup::sky, false, 0},
        {"", PartGroup::sky, false, 0},
        {"moon", PartGroup::sky, false, 0},
        {"terrain_ground", PartGroup::sky, false, 0},
    };
    for (const Case& c : cases) {
        uint8_t id = 0;
        EXPECT_EQ(qv::partFromName(c.name, c.group, id), c.found) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}

TEST(ScenePartsTest, GroupsHoldTheirPartsAsBits)
{
    EXPECT_EQ(qv::partMaskOfGroup(PartGroup::sun), 0xEu);
    EXPECT_EQ(qv::partMaskOfGroup(PartGroup::sky), 0xF0u);
    EXPECT_EQ(qv::partMaskOfGroup(PartGroup::terrain), 0x300u);
    EXPECT_EQ(qv::partMaskOfGroup(PartGroup::hud), 0x400u);
    EXPECT_EQ(qv::partMaskOfGroup(PartGroup::object), 0x3FF800u);
    EXPECT_EQ(qv::partNames().size(), 21u);
}
