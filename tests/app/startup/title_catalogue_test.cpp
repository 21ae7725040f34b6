#include "app/startup/title_catalogue.h"

#include "app/startup/model_package_files.h"
#include "app/startup/registry_catalogue.h"
#include "app/startup/world_packages.h"
#include "core/title_module.h"
#include "fixture_files.h"
#include "model/package_fixture.h"
#include "render/model_pass/model_frame_views.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace qv::test {
namespace {

class RegistryTitle final : public TitleModule {
public:
    explicit RegistryTitle(std::string path) : path_(std::move(path)) {}
    std::string registryPath() const override { return path_; }

private:
    std::string path_;
};

TEST(TitleCatalogueTest, TheRegistryTheTitleNamesIsReadIntoTheCatalogue)
{
    TempFolder folder;
    const std::string path = folder.write("models.txt", "axes +x +y +z\n"
                                                        "model rover key=a\n"
                                                        "package modern rover\n");
    HostWorldPackages packages{modelPackageServices()};
    testing::internal::CaptureStdout();
    const std::unique_ptr<RegistryCatalogue> catalogue = makeTitleCatalogue(RegistryTitle(path), packages);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(catalogue->hasRegistry());
    const RegistryEntry* rover = catalogue->entryForKey(10);
    ASSERT_NE(rover, nullptr);
    EXPECT_EQ(rover->name, "rover");
    EXPECT_EQ(rover->modernPackage, folder / "rover") << "beside the registry";
    EXPECT_TRUE(catalogue->axesGiven());
}

TEST(TitleCatalogueTest, ATitleWithoutARegistryOrWithOneThatDoesNotReadGivesACatalogueWithout)
{
    TempFolder folder;
    HostWorldPackages packages{modelPackageServices()};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(makeTitleCatalogue(RegistryTitle(""), packages)->hasRegistry());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(makeTitleCatalogue(RegistryTitle(folder / "missing.txt"), packages)->hasRegistry());
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("[objects] the model registry " + (folder / "missing.txt") +
                        " does not read, so no object of the title is drawn as a model"),
              std::string::npos)
        << said;
    // Its notes say why, for the reports.
    testing::internal::CaptureStdout();
    const std::unique_ptr<RegistryCatalogue> unread = makeTitleCatalogue(RegistryTitle(folder / "missing.txt"),
                                                                         packages);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(unread->registryNotes(), std::vector<std::string>{folder / "missing.txt" + ": cannot open"});

    // One that reads but binds nothing, as a file cut short after its comment does, says so.
    const std::string empty = folder.write("models.txt", "# The title's objects: its car, keyed by");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(makeTitleCatalogue(RegistryTitle(empty), packages)->hasRegistry());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[objects] the model registry " + empty +
                  " names no model, so no object of the title is drawn as a model\n");
}

// The registry the tests generate: a plane whose flap control the entry holds at a half, and
// a line the reader does not know.
constexpr const char* planeRegistry = "axes +x +y +z\n"
                                      "model plane key=a\n"
                                      "package modern plane\n"
                                      "still flap 0.5\n"
                                      "wings 2\n";

// The package of the shared fixture written beside the registry, with its flap part at
// three quarters of its morph, a jet nozzle whose afterburner and throttle are the flap
// control, and a folder livery of its own texture in blue that the title names BLUE.
class GeneratedPlane {
public:
    GeneratedPlane()
    {
        std::vector<uint8_t> indices;
        for (uint8_t index : {1, 2, 3, 15})
            indices.insert(indices.end(), {index, 0, 0, 255});
        PackageFiles files = packageFiles(png("paint.png", 2, 2, 200), png("red.png", 4, 4, 90),
                                          png("idx.png", 2, 2, 0, indices));
        std::string text = kPackageAircraftTxt;
        text.replace(text.find("part Flap morph down"), 20, "part Flap morph down rest 0.75");
        text += "nozzle jet 0 0 -1 0.4 axis 0 0 -1 holders 0.5 gutters 6 phase 15 rings 0.2 0.3 flame flap gas flap "
                "kelvin 900\n"
                "livery blue blue\n"
                "livery_select blue BLUE\n";
        files["aircraft.txt"] = bytesOf(text);
        files["blue/paint.png"] = png("blue.png", 2, 2, 60);
        for (const auto& [file, bytes] : files)
            folder.write("plane/" + file, std::string(bytes.begin(), bytes.end()));
        registry = folder.write("models.txt", planeRegistry);
        testing::internal::CaptureStdout();
        catalogue = makeTitleCatalogue(RegistryTitle(registry), packages);
        testing::internal::GetCapturedStdout();
    }

    // A 2 x 2 picture of one grey, or of the texels given.
    std::vector<uint8_t> png(const std::string& name, uint32_t width, uint32_t height, uint8_t grey,
                             std::vector<uint8_t> texels = {})
    {
        if (texels.empty())
            texels.assign(size_t(width) * height * 4, grey);
        const std::string path = folder / ("pictures/" + name);
        std::filesystem::create_directories(folder.root() / "pictures");
        EXPECT_TRUE(writePngFile(path, texels.data(), width, height, 4));
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The package's state once its loading has ended (0 when it did not end in 20 s).
    int32_t loaded() const
    {
        for (int i = 0; i < 20000; ++i) {
            if (const int32_t state = catalogue->packageFor(name()).state; state != 0)
                return state;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }

    std::string name() const { return folder / "plane"; }

    TempFolder folder;
    std::string registry;
    HostWorldPackages packages{modelPackageServices()};
    std::unique_ptr<RegistryCatalogue> catalogue;
};

TEST(TitleCatalogueTest, AGeneratedPackageLendsItsPicturesAndItsLiverySheetsPrepared)
{
    GeneratedPlane plane;
    ASSERT_EQ(plane.loaded(), 1) << plane.catalogue->packageFor(plane.name()).reason;
    const ModelAssetView* asset = plane.catalogue->lendAsset(plane.name());
    ASSERT_NE(asset, nullptr);

    // The paint's base colour is the texture's one use, read nearest and clamped across:
    // plain texels in sRGB, its two levels.
    ASSERT_EQ(asset->materials.size(), 1u);
    EXPECT_EQ(asset->materials[0].picture, 0);
    EXPECT_TRUE(asset->materials[0].nearest);
    EXPECT_EQ(asset->materials[0].sampler, 3) << "clamped across, wrapped down";
    ASSERT_EQ(asset->textures.size(), 1u);
    const ModelTextureRefView& texture = asset->textures[0];
    EXPECT_EQ(texture.image, "paint.png");
    ASSERT_TRUE(texture.prepared.ready());
    EXPECT_EQ(texture.prepared.kind, 0);
    EXPECT_TRUE(texture.prepared.srgb);
    EXPECT_EQ(texture.prepared.width, 2u);
    EXPECT_EQ(texture.prepared.height, 2u);
    ASSERT_EQ(texture.prepared.levels.size(), 2u);
    ASSERT_EQ(texture.prepared.levels[0].size(), 16u);
    EXPECT_EQ(texture.prepared.levels[0][1], 200) << "the picture's grey";

    // The one livery sheet that is a PNG, as blocks of its whole chain; the other never
    // became a sheet.
    ASSERT_EQ(asset->liveries.size(), 1u);
    const ModelLiveryView& red = asset->liveries[0];
    EXPECT_EQ(red.name, "red");
    EXPECT_NE(red.image.find("red.png"), std::string::npos) << red.image;
    EXPECT_EQ(red.statedSize, (std::array<uint32_t, 2>{4, 4}));
    EXPECT_EQ(red.pictureSize, (std::array<uint32_t, 2>{4, 4}));
    EXPECT_TRUE(red.sheet.ready());
    EXPECT_EQ(red.sheet.kind, 1);
    EXPECT_EQ(red.sheet.levels.size(), 3u);

    // Asked again, the same view and the same prepared texels.
    EXPECT_EQ(plane.catalogue->lendAsset(plane.name()), asset);
    EXPECT_EQ(asset->textures[0].prepared.levels[0].data(), texture.prepared.levels[0].data());
}

TEST(TitleCatalogueTest, AGeneratedPackageLendsItsModelWithItsMorphsItsJetsAndItsDrawBlocks)
{
    GeneratedPlane plane;
    RegistryCatalogue* catalogue = plane.catalogue.get();
    EXPECT_EQ(catalogue->registryNotes(), std::vector<std::string>{plane.registry + ":5: unknown directive wings"});
    ASSERT_EQ(plane.loaded(), 1) << catalogue->packageFor(plane.name()).reason;

    // The flap's group is its one morphed piece's; the body's two pieces share no targets.
    const ModelAssetView* asset = catalogue->lendAsset(plane.name());
    ASSERT_NE(asset, nullptr);
    ASSERT_EQ(asset->primitives.size(), 2u);
    EXPECT_EQ(asset->primitives[0].morphTargets, 0u);
    EXPECT_EQ(asset->primitives[1].morphTargets, 1u);
    EXPECT_FALSE(asset->streamRows.empty());

    ModelPoseAsk ask;
    ask.package = plane.name();
    ask.entry = "plane";
    ask.pose.scale = 2.0f;
    std::vector<float> values;
    ModelPoseAnswer answer;
    catalogue->poseModel(ask, values, answer);

    // The nozzle's jet: its flame control is the afterburner, its gas control the throttle.
    ASSERT_EQ(answer.jets.size(), 1u);
    const PlacedExhaust& jet = answer.jets[0];
    EXPECT_EQ(jet.exit, (std::array<float, 3>{0, 0, -1}));
    EXPECT_EQ(jet.axis, (std::array<float, 3>{0, 0, -1}));
    const ExhaustNozzleState& state = jet.state;
    EXPECT_EQ(
        std::vector<float>({state.exitRadius, state.nozzleRadius, state.holdersDepth, state.afterburner, state.throttle,
                            state.dryGasKelvin, state.gutterPhaseDegrees, state.ringRadii[0], state.ringRadii[1]}),
        std::vector<float>({0.4f, 0.4f, 0.5f, 0.5f, 0.5f, 900.0f, 15.0f, 0.2f, 0.3f}));
    EXPECT_EQ(state.gutters, 6);
    EXPECT_TRUE(answer.exhausts);

    // The draw blocks: the flap's weight and rows from its pose, over the pass's block, whose
    // shadow rows stay; the cavities are the filler's own, none where the frame asks for none.
    ASSERT_NE(answer.filler, nullptr);
    const uint32_t widths[1] = {2};
    const uint32_t heights[1] = {2};
    ModelDrawContext context;
    context.primitive = 1;
    context.level = 0;
    context.shadowIndex = -1;
    context.morphView = true;
    context.widths = widths;
    context.heights = heights;
    ModelDrawBlock given;
    given.fill(7.0f);
    ModelDrawBlock block = given;
    answer.filler->fillDraw(context, block);
    const auto row = [&block](size_t r) {
        return std::array<float, 4>{block[r * 4], block[r * 4 + 1], block[r * 4 + 2], block[r * 4 + 3]};
    };
    EXPECT_EQ(row(0), (std::array<float, 4>{7, 7, 7, 7})) << "the pass's shadow matrix";
    EXPECT_EQ(row(4)[0], 0.75f) << "the flap's morph weight";
    EXPECT_EQ(row(6), (std::array<float, 4>{0, 3, 1, -1})) << "first row, vertices, one target, mirrored";
    EXPECT_EQ(row(7), (std::array<float, 4>{0, 0, 0, -1})) << "no fade, level 0, no slice";
    EXPECT_EQ(row(8), (std::array<float, 4>{2, 2, 2, 0})) << "the texture's size and the model's scale";
    EXPECT_EQ(row(14), (std::array<float, 4>{0, 0, 0, 0})) << "no cavities asked";
    // A slice's matrix, as the pass keeps it, row after row.
    std::array<float, 16> slice{};
    for (size_t i = 0; i < slice.size(); ++i)
        slice[i] = float(i);
    context.shadow = &slice;
    context.shadowIndex = 2;
    context.shadowTexel = 0.25f;
    block = given;
    answer.filler->fillDraw(context, block);
    EXPECT_EQ(row(1), (std::array<float, 4>{4, 5, 6, 7}));
    EXPECT_EQ(row(7)[3], 2.0f);
    EXPECT_EQ(row(8)[3], 0.25f);
    context.shadow = nullptr;
    context.shadowIndex = -1;
    // The body draws no morph; without the stream no target is read.
    context.primitive = 0;
    block = given;
    answer.filler->fillDraw(context, block);
    EXPECT_EQ(row(6), (std::array<float, 4>{0, 0, 0, 1}));
    context.primitive = 1;
    context.morphView = false;
    block = given;
    answer.filler->fillDraw(context, block);
    EXPECT_EQ(row(6)[2], 0.0f);
    // A primitive the model has not leaves the block alone.
    context.primitive = 2;
    block = given;
    answer.filler->fillDraw(context, block);
    EXPECT_EQ(block, given);

    // The packages asked, for the reports.
    const std::vector<CataloguePackageRecord> records = catalogue->packageRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, plane.name());
    EXPECT_EQ(records[0].state, 1);
    EXPECT_EQ(records[0].archive, "");
}

TEST(TitleCatalogueTest, AnObjectWearsTheLiveryTheTitleNamesOnceItIsReadElseItsPackagesOwnColours)
{
    GeneratedPlane plane;
    RegistryCatalogue* catalogue = plane.catalogue.get();
    ASSERT_EQ(plane.loaded(), 1);

    PaintAsk ask;
    ask.package = plane.name();
    ask.entry = "plane";
    ask.modelKey = 10;
    ask.objectId = 1;
    ask.livery = "BLUE";
    PaintAnswer answer;
    bool worn = false;
    for (int i = 0; i < 20000 && !worn; ++i) {
        worn = catalogue->pickLivery(ask, answer);
        if (!worn) {
            EXPECT_EQ(answer.status, "the livery blue being read; meanwhile: ");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_TRUE(worn);
    EXPECT_NE(answer.status.find("named by the title, BLUE"), std::string::npos) << answer.status;
    ASSERT_NE(answer.paint, nullptr);
    EXPECT_TRUE(answer.paint->painted);
    ASSERT_FALSE(answer.paint->pictures.empty());
    EXPECT_TRUE(answer.paint->pictures[0].ready()) << "the texture's one use, replaced";
    EXPECT_EQ(answer.livery, -1) << "a folder's maps come as the paint";
    PaintAnswer again;
    ASSERT_TRUE(catalogue->pickLivery(ask, again));
    EXPECT_EQ(again.paint, answer.paint) << "one view a paint";

    // Liveries off: the paint of the samples, of which there are none.
    ask.liveries = false;
    EXPECT_FALSE(catalogue->pickLivery(ask, answer));
    catalogue->paintFromSamples(ask, answer);
    EXPECT_EQ(answer.paint, nullptr);
    EXPECT_EQ(answer.status, "");
    // A package that is not loaded paints nothing.
    ask.package = "pack/none";
    EXPECT_FALSE(catalogue->pickLivery(ask, answer));
    catalogue->paintFromSamples(ask, answer);
    EXPECT_EQ(answer.paint, nullptr);
}

} // namespace
} // namespace qv::test
