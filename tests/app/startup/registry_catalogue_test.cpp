#include "app/startup/registry_catalogue.h"

#include "core/title_module.h"
#include "model/model_asset.h"
#include "render/capture/capture_records.h"
#include "render/model_pass/model_frame_views.h"
#include "render/scene/model_resolver.h"
#include "render/scene/placement_fixtures.h"
#include "render/scene/title_object_records.h"

#include "app/startup/rover_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <regex>

namespace qv {
namespace {

// A registry as the title's file would give it: a rover whose bay carries a pod, a drone
// that leaves the bay over two seconds within 5 m, and a van whose package still loads.
constexpr const char* catalogueText = "axes +x +y +z\n"
                                      "model rover key=10\n"
                                      "package modern rover\n"
                                      "station 1 bay pod\n"
                                      "station 2 hook pod\n"
                                      "model pod key=80\n"
                                      "package modern pod\n"
                                      "model drone key=90\n"
                                      "package modern drone\n"
                                      "launch 2 near 5\n"
                                      "model van key=20\n"
                                      "package modern van\n";

// A model of three nodes: its root, a bay one unit above it and a hook one unit below.
std::shared_ptr<ModelAsset> roverAsset()
{
    auto asset = std::make_shared<ModelAsset>();
    asset->name = "rover";
    asset->nodes.resize(3);
    for (ModelAsset::NodeInfo& node : asset->nodes)
        node.local = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    asset->nodes[0].name = "root";
    asset->nodes[0].children = {1, 2};
    asset->nodes[1].name = "bay";
    asset->nodes[1].parent = 0;
    asset->nodes[1].local[13] = 1.0;
    asset->nodes[2].name = "hook";
    asset->nodes[2].parent = 0;
    asset->nodes[2].local[13] = -1.0;
    return asset;
}

ModelPackages::Entry package(const std::string& name, int32_t state, float unitsPerMetre, float originZ)
{
    auto entry = std::make_shared<ModelPackages::Package>();
    entry->name = name;
    entry->state = state;
    entry->hasDescription = true;
    entry->description.unitsPerMetre = unitsPerMetre;
    entry->description.origin[2] = originZ;
    entry->asset = roverAsset();
    return entry;
}

TEST(RegistryCatalogueTest, CodeBuiltPackagesDriveAFrameOfModels)
{
    ModelRegistry registry;
    readModelRegistry(registry, catalogueText, "pack", "models.txt", 0);
    registry.loaded = true;
    ASSERT_TRUE(registry.notes.empty()) << registry.notes[0];
    std::vector<std::string> requested;
    RegistryCatalogue catalogue(registry, [&](const std::string& name) {
        requested.push_back(name);
        if (name == "pack/van")
            return package(name, 0, 0.0f, 0.0f);
        return package(name, 1, 2.0f, name == "pack/rover" ? 0.5f : 0.0f);
    });
    EXPECT_TRUE(catalogue.axesGiven());
    ASSERT_NE(catalogue.entryForKey(0x90), nullptr);
    EXPECT_FLOAT_EQ(catalogue.entryForKey(0x90)->leaveSeconds, 2.0f);
    EXPECT_FLOAT_EQ(catalogue.entryForKey(0x90)->reach, 5.0f);

    std::vector<CaptureTransform> transforms = {test::cameraTransform(0, 400), test::cameraTransform(40, 200)};
    std::vector<TitleObject> objects = test::roverAndTug();
    WorldBlock world;
    world.present = true;
    world.stations = {{7, 1, 0}, {7, 2, 1}};
    world.bodies = {test::droneAtBay()};

    ModelResolver resolver;
    ModelResolver::Frame frame;
    frame.catalogue = &catalogue;
    frame.mode = 1;
    frame.axesGiven = catalogue.axesGiven();
    frame.axes = catalogue.axes();
    frame.modelLimit = 127;
    frame.transforms = &transforms;
    frame.objects = &objects;
    frame.world = &world;
    frame.frameCounter = 600;
    resolver.resolve(frame);

    EXPECT_EQ(resolver.reports[0].reason, "");
    EXPECT_EQ(resolver.reports[0].package, "pack/rover");
    EXPECT_EQ(resolver.reports[1].reason, "its package is still loading");
    EXPECT_EQ(resolver.attachmentTexts, (std::vector<std::string>{"", "drawn from pack/pod"}));
    EXPECT_EQ(resolver.worldBodyTexts[0], "leaving station 0, 0% of the way to its path; drawn from pack/drone");
    ASSERT_EQ(resolver.models.size(), 3u);
    EXPECT_EQ(resolver.models[0].identity, 0x0181AF1500000007ull);
    EXPECT_EQ(resolver.models[1].identity, 0x0200000000000001ull);
    EXPECT_EQ(resolver.models[2].identity, 0x0315000100000007ull);
    // The rover 100 units ahead, its origin one unit back; the drone shows up at the bay 2
    // units above it; the pod hangs at the hook 2 units below.
    EXPECT_DOUBLE_EQ(resolver.models[0].pose.position[2], 99.0);
    EXPECT_NEAR(resolver.models[1].pose.position[0], 5.0, 1e-9);
    EXPECT_NEAR(resolver.models[1].pose.position[1], 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(resolver.models[2].pose.position[1], -2.0);
    EXPECT_EQ(resolver.models[2].entry, "pod");

    // Fifteen and then fifteen more frames: half a second, 84.375 % of the way.
    frame.frameCounter = 615;
    resolver.resolve(frame);
    frame.frameCounter = 630;
    resolver.resolve(frame);
    EXPECT_EQ(resolver.worldBodyTexts[0], "leaving station 0, 16% of the way to its path; drawn from pack/drone");
    EXPECT_NEAR(resolver.models[1].pose.position[0], 6.0 - 0.84375, 1e-9);

    // Each package was asked of the package registry once.
    EXPECT_EQ(std::count(requested.begin(), requested.end(), "pack/rover"), 1);
}

// Of three packages of one entry, two have loaded with their palettes; the third still
// loads and so holds none.
TEST(RegistryCatalogueTest, ABodysFlightDrivesItsEntrysBinds)
{
    ModelRegistry registry;
    readModelRegistry(registry,
                      "model drone key=90\n"
                      "package modern drone\n"
                      "bind glow burning 0:0 1:1\n"
                      "bind fin speed_mps 0:0 10:1\n"
                      "bind age life_s 0:0 4:1\n",
                      "pack", "models.txt", 0);
    registry.loaded = true;
    ASSERT_TRUE(registry.notes.empty()) << registry.notes[0];
    RegistryCatalogue catalogue(registry, [](const std::string& name) {
        ModelPackages::Entry entry = package(name, 1, 2.0f, 0.0f);
        entry->description.controls = {{"glow", 0.0f, 1.0f, 0.0f},
                                       {"fin", 0.0f, 0.5f, 0.0f},
                                       {"age", 0.0f, 1.0f, 0.0f}};
        return entry;
    });
    ASSERT_EQ(catalogue.packageFor("pack/drone").state, 1);

    struct Case {
        const char* name;
        bool given;
        float life;
        uint32_t flags;
        std::vector<std::pair<std::string, float>> controls;
    };
    // 20 units a second at 2 units a metre is 10 m/s, held to the fin's top of 0.5; a life
    // that is not given leaves its control at rest.
    const Case cases[] = {
        {"burning, a second old", true, 1.0f, 1, {{"glow", 1.0f}, {"fin", 0.5f}, {"age", 0.25f}}},
        {"not burning, no life", true, -1.0f, 0, {{"glow", 0.0f}, {"fin", 0.5f}, {"age", 0.0f}}},
        {"no flight given", false, 1.0f, 1, {{"glow", 0.0f}, {"fin", 0.0f}, {"age", 0.0f}}},
    };
    for (const Case& c : cases) {
        ModelPoseAsk ask;
        ask.package = "pack/drone";
        ask.entry = "drone";
        ask.pose.scale = 2.0f;
        ask.fromRest = true;
        ask.body.given = c.given;
        ask.body.velocity[0] = 20.0f;
        ask.body.life = c.life;
        ask.body.flags = c.flags;
        std::vector<float> values;
        ModelPoseAnswer answer;
        catalogue.poseModel(ask, values, answer);
        EXPECT_EQ(answer.controls, c.controls) << c.name;
    }
}

// The level a package's description gives its shadows and reflections goes with every pose
// of it; a description that gives none poses with none.
TEST(RegistryCatalogueTest, APoseCarriesTheShadowLevelOfItsDescription)
{
    ModelRegistry registry;
    readModelRegistry(registry, catalogueText, "pack", "models.txt", 0);
    registry.loaded = true;
    for (const int32_t shadowLevel : {-1, 0, 2}) {
        RegistryCatalogue catalogue(registry, [&](const std::string& name) {
            ModelPackages::Entry entry = package(name, 1, 2.0f, 0.0f);
            entry->description.shadowLevel = shadowLevel;
            return entry;
        });
        ASSERT_EQ(catalogue.packageFor("pack/rover").state, 1);
        ModelPoseAsk ask;
        ask.package = "pack/rover";
        ask.entry = "rover";
        ask.pose.scale = 2.0f;
        std::vector<float> values;
        ModelPoseAnswer answer;
        catalogue.poseModel(ask, values, answer);
        EXPECT_EQ(answer.shadowLevel, shadowLevel);
    }
}

// A title that lists one GTE command among those that take no vertex colour.
class ListingTitle : public TitleModule {
public:
    bool primitiveColourOp(uint32_t gteCommand, float&, float&) override { return gteCommand == listed; }
    uint32_t listed = 0;
};

TEST(RegistryCatalogueTest, TheConsoleLightIsTheObjectsTransformsAsTheTitleListsItsCommand)
{
    ModelRegistry registry;
    readModelRegistry(registry, catalogueText, "pack", "models.txt", 0);
    registry.loaded = true;
    RegistryCatalogue catalogue(registry, [](const std::string& name) { return package(name, 1, 2.0f, 0.0f); });
    ASSERT_EQ(catalogue.packageFor("pack/rover").state, 1);
    // Two transforms, each with its light; the object's is the second, its material at half.
    std::vector<CaptureTransform> transforms(2);
    for (CaptureTransform& t : transforms) {
        t.lighting.set = 1;
        t.lighting.light[0] = 4096;
        t.lighting.lightColour[0] = t.lighting.lightColour[4] = t.lighting.lightColour[8] = 4096;
        t.lighting.material[0] = t.lighting.material[1] = t.lighting.material[2] = 128;
        t.lighting.command[0] = 0x13;
        t.lighting.uses = 5;
    }
    transforms[1].lighting.material[0] = 64;
    transforms[1].lighting.uses = 7;

    struct Case {
        const char* name;
        uint32_t listed;
        float red;
    };
    // Unlisted, the command scales its colour by the material; listed, the texel carries it.
    const Case cases[] = {{"a command the title does not list", 0x14, 0.5f},
                          {"the command the title lists", 0x13, 1.0f}};
    for (const Case& c : cases) {
        ListingTitle title;
        title.listed = c.listed;
        ModelPoseAsk ask;
        ask.package = "pack/rover";
        ask.entry = "rover";
        ask.pose.scale = 2.0f;
        ask.transforms = &transforms;
        ask.transform = 1;
        ask.title = &title;
        std::vector<float> values;
        ModelPoseAnswer answer;
        catalogue.poseModel(ask, values, answer);
        EXPECT_FLOAT_EQ(answer.colourMatrix[0], c.red) << c.name;
        EXPECT_FLOAT_EQ(answer.colourMatrix[4], 1.0f) << c.name;
        EXPECT_EQ(answer.opsCounted, 7u) << "only the object's transform's commands, " << c.name;
    }
}

TEST(RegistryCatalogueTest, ThePackageWhosePalettesHoldTheObjectsIsChosen)
{
    ModelRegistry registry;
    readModelRegistry(registry,
                      "axes +x +y +z\nmodel trio key=70\npackage modern a\npackage modern b\npackage modern c\n",
                      "pack", "models.txt", 0);
    registry.loaded = true;
    ASSERT_TRUE(registry.notes.empty()) << registry.notes[0];
    RegistryCatalogue catalogue(registry, [&](const std::string& name) {
        ModelPackages::Entry entry = package(name, name == "pack/c" ? 0 : 1, 1.0f, 0.0f);
        if (name == "pack/a")
            entry->description.palettes = {1, 2};
        if (name == "pack/b")
            entry->description.palettes = {2, 3, 4};
        if (name == "pack/c")
            entry->description.palettes = {2, 3};
        return entry;
    });
    const std::vector<std::string> candidates = {"pack/a", "pack/b", "pack/c"};
    ASSERT_EQ(catalogue.entryForKey(0x70)->moreModern, (std::vector<std::string>{"pack/b", "pack/c"}));
    for (const std::string& name : candidates)
        catalogue.packageFor(name);
    struct Case {
        std::vector<uint64_t> sampled;
        int32_t previous;
        int32_t chosen;
        const char* status;
    } cases[] = {
        {{2, 3}, -1, 1, "the one scheme whose palettes hold the 2 it sampled"},
        {{2}, -1, 0, "2 schemes' palettes hold the 1 it sampled: the first of them"},
        {{2}, 1, 1, "2 schemes' palettes hold the 1 it sampled: the one it was drawn as"},
        {{9}, 2, 2, "no scheme's palettes hold the 1 it sampled: the one it was drawn as"},
        {{9}, -1, 0, "no scheme's palettes hold the 1 it sampled: the first"},
    };
    for (const Case& c : cases) {
        std::string status;
        EXPECT_EQ(catalogue.pickScheme(candidates, c.previous, c.sampled, status), c.chosen) << c.status;
        EXPECT_EQ(status, c.status);
    }
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// The rover's package holds four vertices, two draw groups (the second a coarser level) and
// one masked material; the van's still loads.
TEST(RegistryCatalogueTest, ALoadedPackagesModelIsLentAsTheModelPassesReadIt)
{
    ModelRegistry registry;
    readModelRegistry(registry, test::registryText, "pack", "models.txt", 0);
    registry.loaded = true;
    ModelPackages::Entry rover = package("pack/rover", 1, 1.0f, 0.0f);
    ModelAsset& asset = *rover->asset;
    asset.serial = 41;
    asset.vertices.resize(4);
    asset.vertices[2].position[1] = 2.5f;
    asset.indices = {0, 1, 2, 2, 1, 3, 0, 1, 2};
    asset.groups = {{0, 6, 0, 0}, {6, 3, 0, 1}};
    ModelAsset::Piece& first = asset.pieces.emplace_back();
    first.group = 0, first.node = 1;
    std::copy_n(std::array{-1.0f, 0.0f, -2.0f}.data(), 3, first.boxMin);
    std::copy_n(std::array{1.0f, 1.0f, 0.0f}.data(), 3, first.boxMax);
    ModelAsset::Piece& second = asset.pieces.emplace_back();
    second.group = 0, second.node = 2;
    std::copy_n(std::array{0.0f, -3.0f, -1.0f}.data(), 3, second.boxMin);
    std::copy_n(std::array{2.0f, 0.5f, 4.0f}.data(), 3, second.boxMax);
    ModelAsset::MaterialInfo& material = asset.materials.emplace_back();
    material.material.baseColorFactor[1] = 0.25f;
    material.material.alphaMode = gltf::AlphaMode::Mask;
    material.console = 1;
    material.lamps = true;
    asset.levelCount = 2;
    RegistryCatalogue catalogue(
        registry, [&](const std::string& name) { return name == "pack/rover" ? rover : package(name, 0, 0.0f, 0.0f); });
    EXPECT_EQ(catalogue.lendAsset("pack/rover"), nullptr) << "a package not asked for is not lent";
    catalogue.packageFor("pack/rover");
    catalogue.packageFor("pack/van");
    EXPECT_EQ(catalogue.lendAsset("pack/van"), nullptr) << "a package still loading lends nothing";

    const ModelAssetView* view = catalogue.lendAsset("pack/rover");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->serial, 41u);
    EXPECT_EQ(view->name, "rover");
    ASSERT_EQ(view->vertices.size(), 4 * ModelAssetView::vertexBytes);
    float y = 0.0f;
    std::memcpy(&y, view->vertices.data() + 2 * ModelAssetView::vertexBytes + 4, 4);
    EXPECT_FLOAT_EQ(y, 2.5f);
    EXPECT_EQ(view->indices.size(), 9u);
    ASSERT_EQ(view->primitives.size(), 2u);
    const ModelPrimitiveView& drawn = view->primitives[0];
    EXPECT_EQ((std::array{drawn.firstIndex, drawn.indexCount}), (std::array{0u, 6u}));
    EXPECT_EQ(drawn.level, 0);
    EXPECT_EQ(drawn.node, 1) << "the first piece's node";
    EXPECT_EQ(drawn.box, (std::array{-1.0f, -3.0f, -2.0f, 2.0f, 1.0f, 4.0f}));
    EXPECT_EQ(view->primitives[1].level, 1);
    EXPECT_EQ(view->primitives[1].box, (std::array<float, 6>{})) << "a group of no pieces has no box";
    ASSERT_EQ(view->materials.size(), 1u);
    EXPECT_EQ(view->materials[0].factors, (std::array{1.0f, 0.25f, 1.0f, 1.0f}));
    EXPECT_TRUE(view->materials[0].masked);
    EXPECT_EQ(view->materials[0].consoleLook, 1);
    EXPECT_TRUE(view->materials[0].lamp);
    EXPECT_EQ(view->levels, 2);
    EXPECT_EQ(view->nodes, 3u);
    EXPECT_EQ(catalogue.lendAsset("pack/rover"), view) << "viewed once while the package holds the model";

    rover->asset = std::make_shared<ModelAsset>();
    rover->asset->serial = 42;
    const ModelAssetView* again = catalogue.lendAsset("pack/rover");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->serial, 42u) << "a package's new model is viewed anew";
}

// A package's pictures are made by the package's block texture pass when its model is first
// lent: one texture a use of a picture, in the uses' order, a use of no picture and a livery
// sheet that cannot be read left empty; the pass's statistics and its last failure become the
// package's notes in its record.
TEST(RegistryCatalogueTest, ALentModelsPicturesAreMadeByThePackagesTexturePassAndNoted)
{
    ModelRegistry registry;
    readModelRegistry(registry, test::registryText, "pack", "models.txt", 0);
    registry.loaded = true;
    ModelPackages::Entry rover = package("pack/rover", 1, 1.0f, 0.0f);
    ModelAsset& asset = *rover->asset;
    asset.serial = 77;
    gltf::Image& picture = asset.gltf.images.emplace_back();
    picture.name = "paint";
    picture.width = picture.height = 8;
    picture.pixels.assign(64, 0xff3080c0u);
    asset.imageUses = {{0, true, false, false, false, -1}, {0, false, false, true, true, -1}, {-1, true}};
    asset.liverySheets.push_back({"blue", "liveries/blue.png", {1, 2, 3}, 8, 8});
    RegistryCatalogue catalogue(registry, [&](const std::string&) { return rover; });
    catalogue.packageFor("pack/rover");
    std::vector<CataloguePackageRecord> records = catalogue.packageRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].textures.empty()) << "nothing is made before the model is lent";

    const ModelAssetView* view = catalogue.lendAsset("pack/rover");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->textures.size(), 3u);
    for (size_t u = 0; u < 2; ++u) {
        EXPECT_EQ(view->textures[u].image, "paint") << u;
        EXPECT_EQ((std::array{view->textures[u].prepared.width, view->textures[u].prepared.height}),
                  (std::array{8u, 8u}))
            << u;
        EXPECT_FALSE(view->textures[u].prepared.levels.empty()) << u;
    }
    EXPECT_TRUE(view->textures[0].prepared.srgb) << "the colour use";
    EXPECT_FALSE(view->textures[1].prepared.srgb) << "the nearest data use";
    EXPECT_TRUE(view->textures[2].prepared.levels.empty()) << "a use of no picture";
    ASSERT_EQ(view->liveries.size(), 1u);
    EXPECT_TRUE(view->liveries[0].sheet.levels.empty());
    EXPECT_EQ(view->liveries[0].pictureSize, (std::array<uint32_t, 2>{0, 0}));

    records = catalogue.packageRecords();
    ASSERT_EQ(records[0].textures.size(), 1u);
    const std::string& note = records[0].textures[0];
    const std::regex line(
        R"(textures: (\d+) BC7, (\d+) BC5, (\d+) RGBA8 with their mips, [0-9.]+ MB \(0\.0 MB as RGBA8\); )"
        R"((\d+) from the cache, (\d+) made; 0 roughness maps widened by their normal maps' variance\n  .+)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(note, match, line)) << note;
    EXPECT_EQ(std::stoi(match[1]) + std::stoi(match[2]) + std::stoi(match[3]), 2) << note;
    EXPECT_EQ(std::stoi(match[4]) + std::stoi(match[5]), 2) << note;
}

// The models of the packages handed to the renderers, and of the stage's scenery, lent as
// the packages' are: viewed once, anew for another model, none without one.
TEST(RegistryCatalogueTest, HandedPackagesAndTheStagesSceneryAreLentTheirModels)
{
    const RegistryCatalogue catalogue(ModelRegistry{}, nullptr);
    ModelPackage handed;
    EXPECT_EQ(catalogue.assetOf(handed), nullptr) << "a package without a model";
    handed.asset = roverAsset();
    handed.asset->serial = 51;
    const ModelAssetView* view = catalogue.assetOf(handed);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->serial, 51u);
    EXPECT_EQ(view->nodes, 3u);
    EXPECT_EQ(catalogue.assetOf(handed), view);
    const ModelPackageViews& views = catalogue;
    EXPECT_EQ(views.assetOf(handed), view) << "through the renderers' reader";

    RegistryCatalogue lending(ModelRegistry{}, nullptr);
    ModelPackage gate;
    gate.asset = roverAsset();
    gate.asset->serial = 61;
    EXPECT_EQ(lending.lendScenery("stage/gate.glb", nullptr), nullptr) << "not read yet";
    const ModelAssetView* scenery = lending.lendScenery("stage/gate.glb", &gate);
    ASSERT_NE(scenery, nullptr);
    EXPECT_EQ(scenery->serial, 61u);
    EXPECT_EQ(lending.lendScenery("stage/gate.glb", &gate), scenery);
    gate.asset = roverAsset();
    gate.asset->serial = 62;
    EXPECT_EQ(lending.lendScenery("stage/gate.glb", &gate)->serial, 62u) << "read again, viewed anew";
    const ModelPackage empty;
    EXPECT_EQ(lending.lendScenery("stage/gate.glb", &empty), nullptr) << "read without a model";
}

} // namespace
} // namespace qv
