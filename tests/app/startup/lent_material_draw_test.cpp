// A lent package's materials as the Direct3D 11 model pass draws them through the Vulkan
// executor: each slot of a material in full takes the package's picture for it, and the
// placed model's tint and colour scale change the colour it is drawn in.
#include "app/startup/lent_material_part.h"
#include "app/startup/lent_model_asset.h"
#include "app/startup/square_asset.h"
#include "formats/png_writer.h"
#include "model/model_asset.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/studio_model_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace qv {
namespace {

// A square facing the camera 3 units ahead, x and y in -0.5..0.5, without tangents, in one
// grey matt material (lit below white); its vertex colours all the given grey, which it carries when asked.
std::shared_ptr<ModelAsset> plainSquare(uint64_t serial, uint8_t grey = 0xFF, bool colours = false)
{
    auto asset = std::make_shared<ModelAsset>();
    asset->name = "square";
    asset->serial = serial;
    const float corners[4][3] = {{0.5f, -0.5f, -3}, {-0.5f, -0.5f, -3}, {0.5f, 0.5f, -3}, {-0.5f, 0.5f, -3}};
    for (uint32_t v = 0; v < 4; ++v) {
        ModelAsset::Vertex vertex{};
        std::memcpy(vertex.position, corners[v], sizeof vertex.position);
        std::memset(vertex.colour, grey, 3);
        vertex.colour[3] = 0xFF;
        vertex.local = v;
        vertex.node = 0x40000000u; // no tangent: the programs take the frame from the coordinates
        vertex.uv0[0] = float(v & 1);
        vertex.uv0[1] = float(v >> 1);
        asset->vertices.push_back(vertex);
    }
    asset->indices = {0, 2, 1, 1, 2, 3};
    test::addSquarePiece(*asset);
    asset->groups[0].hasColours = colours;
    ModelAsset::MaterialInfo& info = asset->materials.emplace_back();
    info.material.metallicFactor = 0.0f;
    std::fill_n(info.material.baseColorFactor, 3, 0.3f);
    return asset;
}

// Gives slot s of the square's material a picture of 2 x 2 texels of one colour
// (0xAABBGGRR), read as colour or as data.
void givePicture(ModelAsset& asset, int slot, uint32_t texel, bool colour)
{
    gltf::Image& image = asset.gltf.images.emplace_back();
    image.uri = "slot" + std::to_string(slot) + ".png";
    image.width = image.height = 2;
    image.pixels.assign(4, texel);
    ModelAsset::ImageUse& use = asset.imageUses.emplace_back();
    use.image = int32_t(asset.gltf.images.size() - 1);
    use.colour = colour;
    use.asNormal = slot == 2;
    use.asOther = !colour && slot != 2;
    asset.materials[0].slotImage[slot] = int32_t(asset.imageUses.size() - 1);
}

class LentMaterialDrawTest : public D3D11StudioModelFixture {
protected:
    // The frame drawn with the lent model alone, its materials its asset's in full; the
    // colour at the square's centre.
    std::array<int, 3> drawn(const std::shared_ptr<ModelAsset>& asset, float colourScale = 1.0f,
                             std::vector<std::array<float, 4>> tints = {})
    {
        LentModelAsset lent{asset};
        EXPECT_EQ(lent.view().materialParts.size(), asset->materials.size());
        place(lent.view(), ModelMaterialPart{});
        D3D11FramePlacedModel& placed = D3D11HubProbe::modelViews(*impl).handed().placed[0];
        placed.materials = {};
        placed.view.colourScale = colourScale;
        placed.view.materialTints = std::move(tints);
        const std::vector<uint8_t> bytes = draw();
        EXPECT_TRUE(D3D11HubProbe::modelPass(*impl).worldStatus.drawn)
            << D3D11HubProbe::modelPass(*impl).worldStatus.reason;
        D3D11HubProbe::modelViews(*impl).handed().placed.clear();
        return at(bytes, 160, 120);
    }

    static int sum(const std::array<int, 3>& c) { return c[0] + c[1] + c[2]; }
    static int apart(const std::array<int, 3>& a, const std::array<int, 3>& b)
    {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }
};

TEST_F(LentMaterialDrawTest, EachSlotDrawsThePackagesPictureForIt)
{
    uint64_t serial = 0x51070;
    const auto square = [&serial](int slot, uint32_t texel, bool colour) {
        std::shared_ptr<ModelAsset> asset = plainSquare(++serial);
        if (slot >= 0)
            givePicture(*asset, slot, texel, colour);
        return asset;
    };
    const std::array<int, 3> plain = drawn(square(-1, 0, false));
    ASSERT_GT(sum(plain), 90) << "the square is lit";
    ASSERT_LT(sum(plain), 600) << "and not white";

    // Base colour: a green picture draws it green.
    const std::array<int, 3> green = drawn(square(0, 0xFF00FF00, true));
    EXPECT_GT(green[1], 2 * green[0]);
    EXPECT_GT(green[1], 2 * green[2]);

    // Metallic-roughness: a metal square mirrors the studio; a picture whose blue says it
    // is no metal there draws it diffuse.
    std::shared_ptr<ModelAsset> metal = square(-1, 0, false);
    std::shared_ptr<ModelAsset> matt = square(1, 0xFF00FF00, false);
    metal->materials[0].material.metallicFactor = matt->materials[0].material.metallicFactor = 1.0f;
    const std::array<int, 3> mirrored = drawn(metal), diffuse = drawn(matt);
    EXPECT_GT(apart(mirrored, diffuse), 30) << "metal " << sum(mirrored) << " matt " << sum(diffuse);
    EXPECT_LT(apart(diffuse, plain), 8) << "the picture's matt is the plain square's";

    // Normal: a map leaning the surface far to one side shades it otherwise.
    const std::array<int, 3> leaning = drawn(square(2, 0xFF80FFFF, false));
    EXPECT_GT(apart(leaning, plain), 30) << "leaning " << sum(leaning) << " plain " << sum(plain);

    // Occlusion: a black map takes the studio's surrounding light away.
    const std::array<int, 3> occluded = drawn(square(3, 0xFF000000, false));
    EXPECT_LT(sum(occluded) + 20, sum(plain));

    // Emission: a glowing material's red picture glows red over a black base colour.
    std::shared_ptr<ModelAsset> glowing = square(4, 0xFF0000FF, true);
    std::fill_n(glowing->materials[0].material.baseColorFactor, 3, 0.0f);
    std::fill_n(glowing->materials[0].material.emissiveFactor, 3, 1.0f);
    const std::array<int, 3> red = drawn(glowing);
    EXPECT_GT(red[0], 120);
    EXPECT_GT(red[0], 3 * red[1] + 10);
}

TEST_F(LentMaterialDrawTest, ThePlacedModelsTintAndColourScaleChangeItsColour)
{
    // A material glowing red: its tint scales its glow.
    std::shared_ptr<ModelAsset> glowing = plainSquare(0x7147);
    gltf::Material& material = glowing->materials[0].material;
    std::fill_n(material.baseColorFactor, 3, 0.0f);
    material.emissiveFactor[0] = 1.0f;
    const std::array<int, 3> full = drawn(glowing);
    const std::array<int, 3> dimmed = drawn(glowing, 1.0f, {{0.25f, 1, 1, 1}});
    EXPECT_GT(full[0], dimmed[0] + 40) << "full " << full[0] << " dimmed " << dimmed[0];
    EXPECT_EQ(drawn(glowing, 1.0f, {{0.25f, 1, 1, 1}, {1, 1, 1, 1}}), full) << "tints that do not fit are left out";

    // Vertex colours of a dark grey, brightened by the colour scale.
    std::shared_ptr<ModelAsset> grey = plainSquare(0x6E7, 0x30, true);
    const std::array<int, 3> own = drawn(grey);
    const std::array<int, 3> scaled = drawn(grey, 3.0f);
    EXPECT_GT(sum(scaled), sum(own) + 60) << "own " << sum(own) << " scaled " << sum(scaled);
    // A primitive without vertex colours is not scaled.
    EXPECT_EQ(drawn(plainSquare(0x6E8, 0x30, false), 3.0f), drawn(plainSquare(0x6E9, 0x30, false)));
}

TEST_F(LentMaterialDrawTest, ALiveryItWearsDrawsOverItsDecalMaterialsPicture)
{
    std::shared_ptr<ModelAsset> asset = plainSquare(0x11FE);
    givePicture(*asset, 0, 0xFF00FF00, true);
    std::fill_n(asset->materials[0].material.baseColorFactor, 3, 1.0f);
    asset->decalMaterial = 0;
    asset->groups[0].hasUV1 = true; // the decal is laid through the second coordinates
    const uint8_t red[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    std::string png;
    ASSERT_TRUE(encodePng(red, 2, 2, 4, true, png));
    ModelAsset::LiverySheet& sheet = asset->liverySheets.emplace_back();
    sheet.livery = "red";
    sheet.path = "red.png";
    sheet.bytes.assign(png.begin(), png.end());
    sheet.width = sheet.height = 2;

    LentModelAsset lent{asset};
    EXPECT_EQ(lent.view().paintSheetMaterial, 0);
    place(lent.view(), ModelMaterialPart{});
    D3D11HubProbe::modelViews(*impl).handed().placed[0].materials = {};
    const std::array<int, 3> own = at(draw(), 160, 120);
    EXPECT_GT(own[1], 2 * own[0]) << "its own green";
    D3D11HubProbe::modelViews(*impl).handed().placed[0].view.livery = 0;
    const std::array<int, 3> worn = at(draw(), 160, 120);
    EXPECT_GT(worn[0], 2 * worn[1]) << "the livery's red";
}

TEST_F(LentMaterialDrawTest, AConsoleLookModulatesItsTexelAsTheConsoleDoes)
{
    // A baked material of a white picture on vertex colours of a quarter: at colour scale 2
    // the console's modulation gives half the texel, whatever the studio's light.
    std::shared_ptr<ModelAsset> baked = plainSquare(0xBA4E, 0x40, true);
    givePicture(*baked, 0, 0xFFFFFFFF, true);
    std::fill_n(baked->materials[0].material.baseColorFactor, 3, 1.0f);
    baked->materials[0].console = 2;
    LentModelAsset lent{baked};
    place(lent.view(), ModelMaterialPart{});
    D3D11FramePlacedModel& placed = D3D11HubProbe::modelViews(*impl).handed().placed[0];
    placed.materials = {};
    placed.view.colourScale = 2.0f;
    placed.view.consoleLook = 1;
    const std::array<int, 3> half = at(draw(), 160, 120);
    for (int c : half)
        EXPECT_NEAR(c, 128, 6);

    // Lit by the console's light: a red light from the eye's side with a back colour of
    // blue, a white texel shows magenta; turned away, the back colour alone.
    std::shared_ptr<ModelAsset> lit = plainSquare(0x1174);
    givePicture(*lit, 0, 0xFFFFFFFF, true);
    std::fill_n(lit->materials[0].material.baseColorFactor, 3, 1.0f);
    lit->materials[0].console = 1;
    LentModelAsset litLent{lit};
    ModelConsoleLight light;
    light.lightRows[0] = {0, 0, 1}; // the square faces +z, toward the eye
    light.back = {0, 0, 0.5f};
    light.colourRows[0] = {1, 0, 0};
    place(litLent.view(), ModelMaterialPart{});
    D3D11HubProbe::modelViews(*impl).handed().placed[0].materials = {};
    D3D11HubProbe::modelViews(*impl).handed().placed[0].view.console = &light;
    const std::array<int, 3> magenta = at(draw(), 160, 120);
    EXPECT_GT(magenta[0], 240);
    EXPECT_LT(magenta[1], 10);
    EXPECT_NEAR(magenta[2], 128, 6);
    light.lightRows[0] = {0, 0, -1};
    const std::array<int, 3> back = at(draw(), 160, 120);
    EXPECT_LT(back[0], 10);
    EXPECT_NEAR(back[2], 128, 6);
}

TEST_F(LentMaterialDrawTest, APictureNotMadeReadyIsDrawnWithoutAndSaidOnce)
{
    std::shared_ptr<ModelAsset> asset = plainSquare(0x40AD);
    givePicture(*asset, 0, 0xFF00FF00, true);
    asset->gltf.images[0].pixels.clear(); // neither texels nor a file: nothing to make
    const std::array<int, 3> white = drawn(asset);
    EXPECT_GT(sum(white), 90) << "drawn without its picture";
    drawn(asset);
    const std::string note = "square: the map slot0.png was not made ready (app/startup/lent_textures, "
                             "prepareModelTextures) and is drawn without";
    EXPECT_EQ(
        std::count(D3D11HubProbe::modelPass(*impl).notes.begin(), D3D11HubProbe::modelPass(*impl).notes.end(), note),
        1);
}

} // namespace
} // namespace qv
