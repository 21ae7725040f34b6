#include "model/model_asset.h"
#include "model/placed_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace qv {
namespace {

// A root one unit along x and a child one unit up from it, stretched twice along x; one
// piece, a unit box on the child, of a mesh with eleven morph targets.
std::shared_ptr<ModelAsset> twoNodeAsset()
{
    auto asset = std::make_shared<ModelAsset>();
    ModelAsset::NodeInfo root, child;
    root.local = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    root.children = {1};
    child.parent = 0;
    child.local = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
    asset->nodes = {root, child};
    gltf::Mesh mesh;
    for (int k = 0; k < 11; ++k)
        mesh.weights.push_back(0.5f + float(k));
    asset->gltf.meshes.push_back(mesh);
    ModelAsset::Piece piece;
    piece.node = 1;
    piece.mesh = 0;
    piece.targetCount = 11;
    piece.weightBase = 3;
    piece.morphBase = 40;
    piece.vertexCount = 12;
    std::fill(std::begin(piece.boxMin), std::end(piece.boxMin), -1.0f);
    std::fill(std::begin(piece.boxMax), std::end(piece.boxMax), 1.0f);
    asset->pieces.push_back(piece);
    ModelAsset::MaterialInfo material;
    material.slotImage[0] = 1;
    material.depthLayer = 3;
    material.depthPull = 0.5f;
    asset->materials.push_back(material);
    asset->levelCount = 4;
    return asset;
}

// Turned a quarter about the world's z (its x axis along world y), two world units a model
// unit, far from the world's origin; the view origin is 10 below it.
PlacedModel turnedModel()
{
    PlacedModel model;
    model.asset = twoNodeAsset();
    model.position[0] = 1e6;
    model.position[1] = 2e6;
    model.position[2] = 3e6;
    const float turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(std::begin(turned), std::end(turned), model.rotation);
    model.unitsPerMetre = 2;
    return model;
}

constexpr double kOrigin[3] = {1e6, 2e6, 3e6 - 10};

using Block = std::array<float, 28>;

TEST(PlacedModelDrawTest, NodeMatricesTakePosesOnlyWhenTheyFitEveryNode)
{
    const PlacedModel::Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PlacedModel::Matrix lifted = identity;
    lifted[14] = 1;
    std::vector<float> poses(identity.begin(), identity.end());
    poses.insert(poses.end(), lifted.begin(), lifted.end());

    // The child at rest: stretched x (4 after the model's scale) turned onto world y, its
    // normal rows the inverse transposed, its place 2 × (−1, 1, 0) from the node's (1, 1, 0)
    // turned.
    const Block rest{0, -2, 0, -2, 4, 0, 0, 2, 0, 0, 2, 10, 0, -0.5f, 0, 0, 0.25f, 0, 0, 0, 0, 0, 0.5f, 0, 1, 1, 1, 1};
    const Block posed{0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 2, 12, 0, -0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0.5f, 0, 5, 6, 7, 8};
    struct Case {
        const char* what;
        size_t poseFloats;
        size_t paramFloats;
        Block child;
    };
    for (const Case& c : std::vector<Case>{{"no poses", 0, 0, rest},
                                           {"one float short of two nodes", 31, 7, rest},
                                           {"a pose a node and a row a node", 32, 8, posed}}) {
        SCOPED_TRACE(c.what);
        PlacedModel model = turnedModel();
        model.nodePoses.assign(poses.begin(), poses.begin() + std::ptrdiff_t(c.poseFloats));
        for (size_t k = 0; k < c.paramFloats; ++k)
            model.nodeFactors.push_back(float(k + 1));
        std::vector<float> out;
        ASSERT_EQ(model.nodeMatrices(kOrigin, out), 2u);
        ASSERT_EQ(out.size(), 56u);
        for (size_t k = 0; k < 28; ++k)
            EXPECT_FLOAT_EQ(out[28 + k], c.child[k]) << "float " << k;
    }
}

TEST(PlacedModelDrawTest, AnAssetWithoutNodesGivesOneEmptyBlock)
{
    PlacedModel model;
    model.asset = std::make_shared<ModelAsset>();
    std::vector<float> out(5, 9.0f);
    EXPECT_EQ(model.nodeMatrices(kOrigin, out), 1u);
    EXPECT_EQ(out, std::vector<float>(28, 0.0f));
}

TEST(PlacedModelDrawTest, NodeToWorldKeepsFarPlacesExactNearTheOrigin)
{
    const PlacedModel model = turnedModel();
    const PlacedModel::Matrix stretched{1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1};
    const PlacedModel::NodeWorld world = model.nodeToWorld(kOrigin, stretched);
    EXPECT_EQ(world.translation[0], 0);
    EXPECT_EQ(world.translation[1], 0.5);
    EXPECT_EQ(world.translation[2], 10);
    EXPECT_DOUBLE_EQ(world.determinant, 24);
    const double linear[9] = {0, -6, 0, 2, 0, 0, 0, 0, 2};
    const double normal[9] = {0, -1.0 / 6, 0, 0.5, 0, 0, 0, 0, 0.5};
    for (int i = 0; i < 9; ++i) {
        EXPECT_DOUBLE_EQ(world.linear[i], linear[i]) << i;
        EXPECT_DOUBLE_EQ(world.normal[i], normal[i]) << i;
    }

    const PlacedModel::NodeWorld flat = model.nodeToWorld(kOrigin, PlacedModel::Matrix{1, 0, 0, 0, 0, 1});
    EXPECT_EQ(flat.determinant, 0);
    for (double v : flat.normal)
        EXPECT_EQ(v, 0);
}

TEST(PlacedModelDrawTest, DrawConstantsOfOneItem)
{
    PlacedModel::Matrix shadow;
    for (size_t k = 0; k < 16; ++k)
        shadow[k] = float(k);
    PlacedModel::Cavities cavities{};
    cavities[5] = {1, 2, 3, 4};
    const std::vector<uint32_t> widths{7, 64}, heights{9, 32};

    struct Case {
        const char* what;
        bool piece, material, morphOn;
        int32_t itemLevel, slice;
        ModelDraw::Row info, lod, texel, params, layer;
        ModelDraw::Row morph0, morph1;
    };
    const ModelDraw::Row untouched{-7, -7, -7, -7};
    const ModelDraw::Row tints{0.5f, 0.25f, 2, 1};
    for (const Case& c : std::vector<Case>{
             {"eleven targets draw eight, from the weights then the mesh's defaults",
              true,
              true,
              true,
              -1,
              2,
              {40, 12, 8, -1},
              {0.75f, 0, 1, 2},
              {64, 32, 2, 0.125f},
              tints,
              {1 + 3 / 16384.0f, 1, 0, 0},
              {10, 11, 12, 13},
              {14, 5.5f, 6.5f, 7.5f}},
             {"no morph buffer and no shadow slice",
              true,
              true,
              false,
              2,
              -1,
              {40, 12, 0, -1},
              {0.75f, 0, 2, -1},
              {64, 32, 2, 0},
              tints,
              {1 + 3 / 16384.0f, 1, 0, 0},
              {10, 11, 12, 13},
              {14, 5.5f, 6.5f, 7.5f}},
             {"an item of no piece and no material",
              false,
              false,
              true,
              -1,
              -1,
              {0, 0, 0, -1},
              {0.75f, 0, 1, -1},
              {0, 0, 2, 0},
              {1, 1, 1, 1},
              {1, 0, 0, 0},
              untouched,
              untouched},
         }) {
        SCOPED_TRACE(c.what);
        PlacedModel model = turnedModel();
        model.lodBlend = 0.75f;
        model.morphWeights = {0, 0, 0, 10, 11, 12, 13, 14};
        model.materialFactors = {0.5f, 0.25f, 2, 1};
        model.colourScale = 3;
        model.unlit = 1;
        ModelAsset::Group item;
        item.alonePiece = c.piece ? 0 : -1;
        item.material = c.material ? 0 : -1;
        item.level = c.itemLevel;
        item.mirrored = true;
        item.hasColours = true;
        ModelDraw draw;
        draw.mdMorph0 = draw.mdMorph1 = untouched;
        draw.mdDecal0 = untouched;
        model.drawConstants(item, -3, 1, shadow, c.slice, 0.125f, c.morphOn, widths, heights, cavities, draw);
        EXPECT_EQ(draw.mdShadow1, (ModelDraw::Row{1, 5, 9, 13}));
        EXPECT_EQ(draw.mdInfo, c.info);
        EXPECT_EQ(draw.mdLod, c.lod);
        EXPECT_EQ(draw.mdTexel, c.texel);
        EXPECT_EQ(draw.mdParams, c.params);
        EXPECT_EQ(draw.mdLayer, c.layer);
        EXPECT_EQ(draw.mdMorph0, c.morph0);
        EXPECT_EQ(draw.mdMorph1, c.morph1);
        EXPECT_EQ(draw.mdLook[0], 3);
        EXPECT_EQ(draw.mdLook[1], 1);
        EXPECT_EQ(draw.mdCavity[5], (ModelDraw::Row{1, 2, 3, 4}));
        EXPECT_EQ(draw.mdDecal0, untouched) << "rows it does not own are kept";
    }
}

TEST(PlacedModelDrawTest, CavitiesShowTheFlameOnlyWhileTheGasIsCoolerThanItsGlow)
{
    struct Case {
        const char* what;
        bool cavities, flames;
        float throttle, dry, kelvin, flameIndex;
        ModelDraw::Row heat;
    };
    for (const Case& c : std::vector<Case>{
             {"a third of the throttle", true, true, 0.3f, 1, 900, 0, {4, 1568, 0.035f, 0.6f}},
             {"hot gas cooled by a dry share of half", true, true, 0.3f, 0.5f, 3000, 0, {4, 1716.8f, 0.035f, 0.6f}},
             {"the gas hotter than the glow", true, true, 0.3f, 1, 3000, 0, {4, 0, 0, 0}},
             {"a throttle at the threshold", true, true, 0.005f, 1, 300, 0, {4, 0, 0, 0}},
             {"a throttle beyond full and a dry share below none",
              true,
              true,
              3,
              -1,
              9000,
              0,
              {4, 0.2f * 288 + 0.8f * 2050, 0.035f, 1}},
             {"an exhaust the model has not", true, true, 0.3f, 1, 900, 5, {4, 0, 0, 0}},
             {"flames not drawn", true, false, 0.3f, 1, 900, 0, {4, 0, 0, 0}},
         }) {
        SCOPED_TRACE(c.what);
        PlacedModel model = turnedModel();
        PlacedModel::Nozzle nozzle;
        nozzle.position[0] = 1;
        nozzle.axis[2] = -3;
        nozzle.radius = 2;
        nozzle.exit = 0.5f;
        nozzle.depth = 0.25f;
        nozzle.flame = c.flameIndex;
        model.nozzles = {nozzle, nozzle, nozzle};
        model.nozzles[1].flame = 1;
        model.nozzles[1].axis[2] = 0;
        model.nozzles[2].position[0] = 99;
        PlacedModel::Exhaust flame;
        flame.flame = c.throttle;
        flame.gas = c.dry;
        flame.kelvin = c.kelvin;
        PlacedModel::Exhaust idle;
        idle.flame = 0.001f;
        model.exhausts = {flame, idle};
        PlacedModel::Cavities out;
        out.fill({-1, -1, -1, -1});
        model.drawCavities({c.cavities, c.flames}, kOrigin, out);
        EXPECT_EQ(out[0], (ModelDraw::Row{0, 2, 10, 1}));
        EXPECT_EQ(out[1], (ModelDraw::Row{0, 0, -1, 0.5f}));
        EXPECT_EQ(out[2][0], c.heat[0]);
        EXPECT_FLOAT_EQ(out[2][1], c.heat[1]);
        EXPECT_FLOAT_EQ(out[2][2], c.heat[2]);
        EXPECT_FLOAT_EQ(out[2][3], c.heat[3]);
        // The second nozzle: an axis of no length stays zero, its idle exhaust shows nothing.
        EXPECT_EQ(out[3], (ModelDraw::Row{0, 2, 10, 1}));
        EXPECT_EQ(out[4], (ModelDraw::Row{0, 0, 0, 0.5f}));
        EXPECT_EQ(out[5], (ModelDraw::Row{4, 0, 0, 0}));
    }
    PlacedModel model = turnedModel();
    model.nozzles.resize(1);
    PlacedModel::Cavities out;
    out.fill({-1, -1, -1, -1});
    model.drawCavities({false, true}, kOrigin, out);
    EXPECT_EQ(out, PlacedModel::Cavities{}) << "cavities not drawn clear the block";
}

TEST(PlacedModelDrawTest, BoundsHoldEveryPieceThroughItsNode)
{
    PlacedModel model = turnedModel();
    double centre[3], radius = 0;
    model.bounds(centre, radius);
    EXPECT_EQ(centre[0], 1e6 - 2);
    EXPECT_EQ(centre[1], 2e6 + 2);
    EXPECT_EQ(centre[2], 3e6);
    EXPECT_DOUBLE_EQ(radius, 2 * std::sqrt(6.0));

    // Posed, the child sits at the root with no stretch.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    model.nodePoses.assign(identity, identity + 16);
    model.nodePoses.insert(model.nodePoses.end(), identity, identity + 16);
    model.bounds(centre, radius);
    EXPECT_EQ(centre[0], 1e6);
    EXPECT_EQ(centre[1], 2e6);
    EXPECT_DOUBLE_EQ(radius, 2 * std::sqrt(3.0));

    // Without pieces the sphere holds everything.
    auto empty = std::make_shared<ModelAsset>(*model.asset);
    empty->pieces.clear();
    model.asset = empty;
    model.bounds(centre, radius);
    EXPECT_EQ(centre[0], 1e6);
    EXPECT_NEAR(radius, 2 * std::sqrt(3.0) * 1e30, 1e16);
}

} // namespace
} // namespace qv
