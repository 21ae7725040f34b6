#include "render/scene/scenery_placement.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

SceneryItem item(const char* name, bool asset, uint8_t kind = 0, const char* partner = "")
{
    SceneryItem i;
    i.name = name;
    i.hasAsset = asset;
    i.kind = kind;
    i.partner = partner;
    i.pose.position[0] = 4.0;
    i.colourScale = 0.5f;
    i.consoleLook = 1;
    i.materials = {{false, 0, 0.0f}, {true, 2, 0.5f}};
    return i;
}

TEST(SceneryPlacementTest, ModelsAndAlternates)
{
    const std::vector<SceneryItem> items = {item("gate", true), item("flag", true, 2, "mast"),
                                            item("sign", true, 2, "gate"), item("mast", false),
                                            item("lamp post", true, 1)};
    std::vector<LampRecord> lamps;
    std::vector<SceneryModel> models;
    placeScenery(LightLevels{}, items, {}, 17, lamps, models);
    ASSERT_EQ(models.size(), 4u);
    EXPECT_EQ(models[0].name, "scenery gate");
    EXPECT_EQ(models[1].name, "scenery flag");
    EXPECT_EQ(models[1].showKind, 0); // its partner has no asset: drawn always
    EXPECT_EQ(models[2].showKind, 2);
    EXPECT_EQ(models[3].showKind, 1);
    EXPECT_EQ(models[3].item, 4u);
    EXPECT_EQ(models[0].drawSlot, 17u);
    EXPECT_EQ(models[0].instanceOf, -2);
    EXPECT_FLOAT_EQ(models[0].colourScale, 0.5f);
    EXPECT_DOUBLE_EQ(models[0].pose.position[0], 4.0);
    // Plain light levels leave the materials' tints alone.
    EXPECT_TRUE(models[0].materialTints.empty());
}

TEST(SceneryPlacementTest, LightLevelsDimLampsAndTintMaterials)
{
    LightLevels frame;
    frame.lightLevels[0] = 0.5f;
    frame.lightLevels[2] = 0.25f;
    frame.stageLampTables = 3;
    LampRecord lamp;
    lamp.colour[0] = 8.0f;
    lamp.channel = 2;
    lamp.weight = 0.5f;
    lamp.tableIndex = 1;
    lamp.facing = -1;
    LampRecord stray = lamp;
    stray.channel = 9; // taken as channel 0
    stray.tableIndex = -1;
    std::vector<LampRecord> lamps(1);
    std::vector<SceneryModel> models;
    placeScenery(frame, {item("gate", true)}, {lamp, stray}, 0, lamps, models);
    ASSERT_EQ(lamps.size(), 3u);
    // m = 0.5 * 0.5 + 0.5 * 0.25 = 0.375; the channel's share 0.125 / 0.375.
    EXPECT_FLOAT_EQ(lamps[1].colour[0], 3.0f);
    EXPECT_FLOAT_EQ(lamps[1].code, 1.0f + 2.0f + 4.0f + 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(lamps[2].colour[0], 4.0f);
    EXPECT_FLOAT_EQ(lamps[2].code, 0.0f);
    ASSERT_EQ(models[0].materialTints.size(), 2u);
    EXPECT_EQ(models[0].materialTints[0], (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(models[0].materialTints[1][0], 0.375f);
    EXPECT_FLOAT_EQ(models[0].materialTints[1][1], 1.0f);
    EXPECT_FLOAT_EQ(models[0].materialTints[1][3], (0.125f / 0.375f) / 0.5f);

    // Without scenery items no lamp joins the frame.
    lamps.clear();
    placeScenery(frame, {}, {lamp}, 0, lamps, models);
    EXPECT_TRUE(lamps.empty());
}

} // namespace
} // namespace qv
