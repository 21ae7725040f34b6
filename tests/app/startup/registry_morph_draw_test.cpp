// A package's morph and pictures as the Direct3D 11 model pass draws them through the Vulkan
// executor: the catalogue's lent model carries its primitive's targets and rows, and the draw
// filler of its pose hands the target's weight to the vertex program, which moves the model;
// the lent model's texture colours it, and the paint it wears covers that texture.
#include "app/startup/lent_model_asset.h"
#include "app/startup/posed_draw_filler.h"
#include "app/startup/square_asset.h"
#include "model/model_asset.h"
#include "model/model_draw.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/studio_model_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace qv {
namespace {

// A square facing the camera, x and y in -0.5..0.5 at distance 3 along -z, on its one node,
// in one red material, with one target that moves every vertex 1.5 units along x.
std::shared_ptr<ModelAsset> morphingSquare()
{
    auto asset = std::make_shared<ModelAsset>();
    asset->name = "square";
    asset->serial = 0x5157;
    const float corners[4][3] = {{0.5f, -0.5f, -3}, {-0.5f, -0.5f, -3}, {0.5f, 0.5f, -3}, {-0.5f, 0.5f, -3}};
    for (uint32_t v = 0; v < 4; ++v) {
        ModelAsset::Vertex vertex{};
        std::memcpy(vertex.position, corners[v], sizeof vertex.position);
        std::memset(vertex.colour, 0xFF, sizeof vertex.colour);
        vertex.local = v;
        asset->vertices.push_back(vertex);
    }
    asset->indices = {0, 2, 1, 1, 2, 3};
    // A row each of place, normal and tangent a vertex.
    asset->morphDeltas.assign(4 * 3 * 4, 0.0f);
    for (size_t v = 0; v < 4; ++v)
        asset->morphDeltas[v * 12] = 1.5f;
    asset->morphWeightCount = 1;
    test::addSquarePiece(*asset, 1);
    gltf::Material& material = asset->materials.emplace_back().material;
    const float red[4] = {0.8f, 0.2f, 0.2f, 1};
    std::copy_n(red, 4, material.baseColorFactor);
    return asset;
}

class RegistryMorphDrawTest : public D3D11StudioModelFixture {
protected:
    void SetUp() override
    {
        D3D11StudioModelFixture::SetUp();
        full.facts.baseColour = {0.8f, 0.2f, 0.2f, 1};
        full.facts.metallic = 0.0f;
        place(lent.view(), full);
    }

    // The frame drawn with the model posed at the weight.
    std::vector<uint8_t> drawAt(float weight)
    {
        PlacedModel posed;
        posed.asset = asset;
        posed.morphWeights = {weight};
        const PosedDrawFiller filler(std::move(posed));
        D3D11HubProbe::modelViews(*impl).handed().placed[0].view.filler = &filler;
        const std::vector<uint8_t> drawn = draw();
        D3D11HubProbe::modelViews(*impl).handed().placed[0].view.filler = nullptr;
        return drawn;
    }

    // Whether the console pixel shows the red model.
    bool model(const std::vector<uint8_t>& bytes, uint32_t x, uint32_t y) const
    {
        const std::array<int, 3> c = at(bytes, x, y);
        return c[0] > 40 && c[0] > 3 * c[1];
    }

    std::shared_ptr<ModelAsset> asset = morphingSquare();
    LentModelAsset lent{asset};
    ModelMaterialPart full;
};

TEST_F(RegistryMorphDrawTest, ThePosesMorphWeightMovesTheLentModelInTheProgram)
{
    ASSERT_EQ(lent.view().primitives.size(), 1u);
    EXPECT_EQ(lent.view().primitives[0].morphTargets, 1u);

    const std::vector<uint8_t> still = drawAt(0.0f);
    ASSERT_TRUE(D3D11HubProbe::modelPass(*impl).worldStatus.drawn)
        << D3D11HubProbe::modelPass(*impl).worldStatus.reason;
    EXPECT_TRUE(model(still, 160, 110)) << "a weight of 0 leaves the square where it is";
    // At weight 1 the square's centre moves 1.5 units at distance 3: 60 console pixels.
    const std::vector<uint8_t> moved = drawAt(1.0f);
    EXPECT_FALSE(model(moved, 160, 110));
    EXPECT_TRUE(model(moved, 100, 110));
    const std::vector<uint8_t> half = drawAt(0.5f);
    EXPECT_TRUE(model(half, 130, 110)) << "half the weight, half the way";
    EXPECT_FALSE(model(half, 172, 110));
}

TEST_F(RegistryMorphDrawTest, ThePosedModelsNodesPlaceItsPartsInTheProgram)
{
    // The square's node stands 1.5 units along x of the model, and its package's drive halves
    // the node's first parameter: the filler's node rows carry both to the vertex program.
    asset->nodes[0].local[12] = 1.5f;
    PlacedModel posed;
    posed.asset = asset;
    posed.morphWeights = {0.0f};
    posed.nodeFactors = {0.5f, 1.0f, 1.0f, 1.0f};
    const PosedDrawFiller filler(std::move(posed));
    std::vector<float> rows;
    ASSERT_EQ(filler.fillNodes({0.0, 0.0, 0.0}, rows), 1u);
    ASSERT_EQ(rows.size(), 28u);
    EXPECT_FLOAT_EQ(rows[3], 1.5f) << "the node's place along x, from the eye";
    EXPECT_FLOAT_EQ(rows[24], 0.5f) << "the node's parameter row";

    D3D11HubProbe::modelViews(*impl).handed().placed[0].view.filler = &filler;
    const std::vector<uint8_t> placed = draw();
    D3D11HubProbe::modelViews(*impl).handed().placed[0].view.filler = nullptr;
    ASSERT_TRUE(D3D11HubProbe::modelPass(*impl).worldStatus.drawn)
        << D3D11HubProbe::modelPass(*impl).worldStatus.reason;
    // 1.5 units at distance 3 are 60 console pixels: the square moves as its morph target
    // of the same length moves it (the model's x runs to the picture's left here).
    EXPECT_FALSE(model(placed, 160, 110)) << "the node's place is not the model's";
    EXPECT_TRUE(model(placed, 100, 110));
    // Without a filler the model is one node at its place, as before.
    EXPECT_TRUE(model(draw(), 160, 110));
}

// The posed filler, keeping the last block it filled for the pass.
class KeptBlockFiller final : public ModelDrawFiller {
public:
    explicit KeptBlockFiller(PlacedModel posed) : filler(std::move(posed)) {}
    void fillDraw(const ModelDrawContext& context, ModelDrawBlock& block) const override
    {
        filler.fillDraw(context, block);
        kept = block;
    }

    PosedDrawFiller filler;
    mutable ModelDrawBlock kept{};
};

TEST_F(RegistryMorphDrawTest, ThePosesNozzlesReachTheDrawBlockAsCavitiesFromTheEye)
{
    // Two units per metre, the camera at (1, 2, 3); nozzles of the package's pose in model
    // units, the third never a cavity.
    D3D11HubProbe::modelViews(*impl).handed().camera.position[0] = 1.0f;
    D3D11HubProbe::modelViews(*impl).handed().camera.position[1] = 2.0f;
    D3D11HubProbe::modelViews(*impl).handed().camera.position[2] = 3.0f;
    PlacedModel posed;
    posed.asset = asset;
    posed.morphWeights = {0.0f};
    posed.unitsPerMetre = 2.0f;
    PlacedModel::Nozzle nozzle;
    nozzle.position[0] = 0.25f;
    nozzle.position[2] = -3.0f;
    nozzle.axis[2] = 4.0f;
    nozzle.radius = 0.2f;
    nozzle.exit = 0.1f;
    nozzle.depth = 0.5f;
    posed.nozzles = {nozzle, nozzle, nozzle};
    posed.nozzles[1].axis[2] = 0.0f; // an axis of length 0 is left as it is
    const KeptBlockFiller filler(std::move(posed));
    D3D11HubProbe::modelViews(*impl).handed().placed[0].view.filler = &filler;
    static_cast<void>(draw());
    D3D11HubProbe::modelViews(*impl).handed().placed[0].view.filler = nullptr;
    ASSERT_TRUE(D3D11HubProbe::modelPass(*impl).worldStatus.drawn)
        << D3D11HubProbe::modelPass(*impl).worldStatus.reason;

    ModelDraw block;
    std::memcpy(&block, filler.kept.data(), sizeof block);
    // Place from the eye and the opening's radius; the axis and depth; the pipe's radius, and
    // no flame (no exhaust feeds it). Lengths in model units times the units per metre.
    const std::array<ModelDraw::Row, 6> expected{{{0.5f - 1.0f, -2.0f, -6.0f - 3.0f, 0.2f},
                                                  {0, 0, 1, 1.0f},
                                                  {0.4f, 0, 0, 0},
                                                  {0.5f - 1.0f, -2.0f, -6.0f - 3.0f, 0.2f},
                                                  {0, 0, 0, 1.0f},
                                                  {0.4f, 0, 0, 0}}};
    for (size_t r = 0; r < expected.size(); ++r)
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(block.mdCavity[r][c], expected[r][c], 1e-5f) << "row " << r << ", " << c;
}

// The square again with a plain picture of one colour as its base colour's texture, in a
// white material.
std::shared_ptr<ModelAsset> texturedSquare(uint32_t texel)
{
    std::shared_ptr<ModelAsset> asset = morphingSquare();
    asset->serial = 0x7E57;
    gltf::Image& image = asset->gltf.images.emplace_back();
    image.uri = "square.png";
    image.width = image.height = 2;
    image.pixels.assign(4, texel);
    ModelAsset::ImageUse& use = asset->imageUses.emplace_back();
    use.image = 0;
    use.colour = true;
    ModelAsset::MaterialInfo& info = asset->materials[0];
    info.slotImage[0] = 0;
    std::fill_n(info.material.baseColorFactor, 4, 1.0f);
    return asset;
}

// A picture of 2 x 2 plain texels, all of the colour (red, green, blue, alpha).
struct PlainPicture {
    explicit PlainPicture(std::array<uint8_t, 4> colour)
    {
        for (int i = 0; i < 4; ++i)
            texels.insert(texels.end(), colour.begin(), colour.end());
        view.width = view.height = 2;
        view.levels = {texels};
    }
    std::vector<uint8_t> texels;
    ModelTextureImage view;
};

class RegistryTextureDrawTest : public D3D11StudioModelFixture {
protected:
    void SetUp() override
    {
        D3D11StudioModelFixture::SetUp();
        // The material in full, as the model's own: its base colour its lent picture.
        full.facts.metallic = 0.0f;
        full.slots[0].texture = lent.view().materials[0].picture;
        place(lent.view(), full);
    }

    std::shared_ptr<ModelAsset> asset = texturedSquare(0xFF00FF00); // green
    LentModelAsset lent{asset};
    ModelMaterialPart full;
};

TEST_F(RegistryTextureDrawTest, TheLentModelDrawsInItsTexturesColoursAndInItsPaintsOnceItWearsOne)
{
    ASSERT_EQ(lent.view().textures.size(), 1u);
    ASSERT_TRUE(lent.view().textures[0].prepared.ready());
    EXPECT_EQ(lent.view().materials[0].picture, 0);

    const std::vector<uint8_t> own = draw();
    ASSERT_TRUE(D3D11HubProbe::modelPass(*impl).worldStatus.drawn)
        << D3D11HubProbe::modelPass(*impl).worldStatus.reason;
    const std::array<int, 3> green = at(own, 160, 110);
    EXPECT_GT(green[1], 60) << "the texture's green";
    EXPECT_GT(green[1], 2 * green[0]);
    EXPECT_GT(green[1], 2 * green[2]);
    EXPECT_LT(at(own, 20, 20)[1], at(own, 20, 20)[2]) << "the console's blue beside it";

    // Wearing a paint that covers the picture's use, the square takes the paint's red; the
    // paint is made into textures once.
    const PlainPicture red({255, 0, 0, 255});
    auto paint = std::make_shared<ModelPaintView>();
    paint->painted = true;
    paint->pictures = {red.view};
    D3D11HubProbe::modelViews(*impl).handed().placed[0].view.paint = paint;
    const std::vector<uint8_t> painted = draw();
    const std::array<int, 3> reddened = at(painted, 160, 110);
    EXPECT_GT(reddened[0], 60) << "the paint's red";
    EXPECT_GT(reddened[0], 2 * reddened[1]);
    EXPECT_GT(reddened[0], 2 * reddened[2]);
    draw();
    EXPECT_EQ(D3D11HubProbe::modelPass(*impl).paintCache.paintsMade, 1u);

    // A paint not made yet leaves the model's own picture.
    auto unpainted = std::make_shared<ModelPaintView>();
    D3D11HubProbe::modelViews(*impl).handed().placed[0].view.paint = unpainted;
    const std::array<int, 3> back = at(draw(), 160, 110);
    EXPECT_GT(back[1], 2 * back[0]) << "green again";
}

} // namespace
} // namespace qv
