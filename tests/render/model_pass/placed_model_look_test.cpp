// What a placed model's view writes into its primitives' draw blocks on both backends.
#include "render/model_pass/placed_model_look.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr size_t kLook = 12 * 4, kParams = 13 * 4, kConsole = 20 * 4;

TEST(PlacedModelLookTest, TheColourScaleAndTheMaterialsTintReachTheBlock)
{
    ModelMaterialView materials[2];
    ModelAssetView asset;
    asset.materials = materials;
    PlacedModelView placed;
    placed.asset = &asset;
    placed.colourScale = 2.5f;
    placed.materialTints = {{1, 1, 1, 1}, {0.25f, 1, 1, 0.5f}};
    ModelPrimitiveView primitive;
    primitive.material = 1;

    ModelDrawBlock block{};
    writePlacedLook(placed, primitive, block);
    EXPECT_EQ(block[kLook], 0.0f) << "no vertex colours: not scaled";
    EXPECT_EQ(block[kParams], 0.25f);
    EXPECT_EQ(block[kParams + 3], 0.5f);

    primitive.vertexColours = true;
    placed.materialTints.pop_back(); // one tint for two materials does not fit
    block = {};
    writePlacedLook(placed, primitive, block);
    EXPECT_EQ(block[kLook], 2.5f);
    EXPECT_EQ(block[kParams], 0.0f) << "left as it was";
}

TEST(PlacedModelLookTest, AConsoleLookIsDrawnWhereTheViewCanGiveIt)
{
    ModelMaterialView lit, baked;
    lit.consoleLook = 1;
    baked.consoleLook = 2;
    PlacedModelView placed;
    ModelDrawBlock block{};
    block[kLook + 3] = 7.0f;
    writeConsoleLook(&baked, placed, false, block);
    EXPECT_EQ(block[kLook + 3], 0.0f) << "the view asks for no console look";

    // Asked for, the baked look needs nothing more; the lit one needs the console's light.
    placed.consoleLook = 1;
    writeConsoleLook(&baked, placed, false, block);
    EXPECT_EQ(block[kLook + 3], 2.0f);
    writeConsoleLook(&lit, placed, false, block);
    EXPECT_EQ(block[kLook + 3], 0.0f);

    ModelConsoleLight light;
    light.lightRows[1] = {0, 1, 0};
    light.back = {0.1f, 0.2f, 0.3f};
    light.exponent = 2;
    light.hasFlat = true;
    light.flat = {1, 0.5f, 0.25f, 0.75f};
    placed.console = &light;
    writeConsoleLook(&lit, placed, false, block);
    EXPECT_EQ(block[kLook + 3], 1.0f);
    EXPECT_EQ(block[kConsole + 4 + 1], 1.0f) << "the second light row";
    EXPECT_EQ(block[kConsole + 4 + 3], 0.2f) << "the back colour's green";
    EXPECT_EQ(block[kConsole + 12 + 3], 2.0f) << "the exponent";
    EXPECT_EQ(block[kConsole + 24 + 3], 0.75f) << "the flat colour's weight";
    writeConsoleLook(&lit, placed, true, block);
    EXPECT_EQ(block[kLook + 3], 0.0f) << "withheld by the frame";
    writeConsoleLook(nullptr, placed, false, block);
    EXPECT_EQ(block[kLook + 3], 0.0f) << "no material";
}

TEST(PlacedModelLookTest, ADecalIsTheWornLiverysSheetElseThePaintSheetsPicture)
{
    using Kind = DecalSource::Kind;
    ModelMaterialView materials[2];
    materials[1].picture = 3;
    ModelLiveryView liveries[2];
    struct Case {
        const char* what;
        int32_t sheetMaterial;
        int32_t livery;
        size_t sheets, pictures; // what the device copy holds
        Kind kind;
        size_t index;
    };
    const Case cases[] = {
        {"the livery worn", 1, 1, 2, 4, Kind::livery, 1},
        {"a livery past the copy's sheets: the material's picture", 1, 1, 1, 4, Kind::picture, 3},
        {"no livery worn: the material's picture", 1, -1, 2, 4, Kind::picture, 3},
        {"the picture not on the device", 1, -1, 2, 3, Kind::none, 0},
        {"a livery without a paint sheet material", -1, 0, 2, 4, Kind::livery, 0},
        {"neither", -1, -1, 2, 4, Kind::none, 0},
        {"a material past the asset's", 2, -1, 2, 4, Kind::none, 0},
    };
    for (const Case& c : cases) {
        ModelAssetView asset;
        asset.materials = materials;
        asset.liveries = liveries;
        asset.paintSheetMaterial = c.sheetMaterial;
        PlacedModelView placed;
        placed.livery = c.livery;
        const DecalSource source = decalSource(asset, placed, c.sheets, c.pictures);
        EXPECT_EQ(source.kind, c.kind) << c.what;
        if (c.kind != Kind::none)
            EXPECT_EQ(source.index, c.index) << c.what;
    }
}

} // namespace
} // namespace qv
