#include "app/startup/livery_maps.h"
#include "app/startup/model_package_files.h"
#include "fixture_files.h"
#include "render/image/picture_file.h"
#include "temp_folder.h"
#include "world/stage/archive_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace qv {
namespace {

// A model whose two image uses are textures/wing.png (base colour) and tail.png (normal map).
ModelAsset twoImageModel()
{
    ModelAsset model;
    model.gltf.images.resize(3);
    model.gltf.images[0].uri = "textures/wing.png";
    model.gltf.images[1].uri = "tail.png";
    model.gltf.images[2].name = "embedded";
    model.imageUses = {{0, true, false, true, false, -1},
                       {1, false, true, false, false, -1},
                       {2, true, false, true, false, -1}};
    model.materials.resize(2);
    model.materials[0].slotImage[0] = 0;
    model.materials[1].slotImage[0] = 1;
    return model;
}

class LiveryMapsTest : public ::testing::Test {
protected:
    void writePicture(const std::string& name, uint32_t width, uint32_t height)
    {
        std::filesystem::create_directories(std::filesystem::path(temp.path(name)).parent_path());
        std::vector<uint8_t> rgba(size_t(width) * height * 4, 120);
        ASSERT_TRUE(test::writePngFile(temp.path(name), rgba.data(), width, height, 4));
    }

    AircraftDescription package()
    {
        PackageResolution resolved;
        ArchiveCache archives;
        EXPECT_TRUE(resolveModelPackage(temp.path("pk"), archives, resolved)) << resolved.reason;
        AircraftDescription description;
        description.folder = resolved.source->path();
        description.source = resolved.source;
        return description;
    }

    AircraftDescription::Livery livery(const std::string& path)
    {
        AircraftDescription::Livery l;
        l.name = "red";
        l.path = path;
        l.isFolder = true;
        return l;
    }

    test::TempFolder temp;
};

TEST_F(LiveryMapsTest, MapsNamedLikeTheImages)
{
    writePicture("pk/red/wing.png", 8, 8);
    temp.write("pk/red/tail.png", std::string(23, 'x'));
    temp.write("pk/blue/wing.png", std::string(40, 'x'));
    temp.write("pk/blue/tail.png", std::string(40, 'y'));
    ModelAsset model = twoImageModel();
    const AircraftDescription description = package();
    const std::string cache = temp.path("cache");

    ModelPaint paint;
    EXPECT_FALSE(loadLiveryMaps(model, description, livery("red"), cache, nullptr, paint));
    EXPECT_EQ(paint.message, "the livery red: 1 maps from red; red/tail.png: not a PNG");
    EXPECT_EQ(paint.imageUseIndices, (std::vector<int32_t>{0}));
    ASSERT_EQ(paint.textures.size(), 1u);
    EXPECT_EQ(paint.textures[0].width, 8u);
    EXPECT_EQ(paint.materialsPainted, 1u);

    ModelPaint two;
    EXPECT_FALSE(loadLiveryMaps(model, description, livery("blue"), cache, nullptr, two));
    EXPECT_EQ(two.message, "the livery red: 0 maps from blue; blue/wing.png: not a PNG");

    ModelPaint none;
    EXPECT_TRUE(loadLiveryMaps(model, description, livery("green"), cache, nullptr, none));
    EXPECT_EQ(none.message, "the livery red: 0 maps from green");

    ModelPaint own;
    EXPECT_TRUE(loadLiveryMaps(model, description, livery("./"), cache, nullptr, own));
    EXPECT_EQ(own.message, "the livery red: the package's own maps");
    EXPECT_TRUE(own.textures.empty());

    // Maps outside the package are not read, from the folder or from disk.
    writePicture("outside/wing.png", 4, 4);
    const std::string outside = temp.path("outside");
    ModelPaint outward;
    EXPECT_FALSE(loadLiveryMaps(model, description, livery(outside), cache, nullptr, outward));
    EXPECT_TRUE(outward.textures.empty());
    EXPECT_EQ(outward.message, "the livery red: 0 maps from " + outside + "; cannot read " + outside +
                                   "/wing.png (not in " + temp.path("pk") + ")");
}

TEST_F(LiveryMapsTest, PaintedMapsAndReports)
{
    std::filesystem::create_directories(temp.path("pk"));
    ModelAsset model = twoImageModel();
    ModelPaint paint;
    PaintContext context{model, paint, "", nullptr, ""};
    addPaintedMap(context, 0, std::vector<uint32_t>(16, 0xFF0000FF), 4, 4);
    addPaintedMap(context, 0, std::vector<uint32_t>(16, 0xFF00FF00), 4, 4);
    addPaintedMap(context, 7, std::vector<uint32_t>(16, 0), 4, 4);
    EXPECT_EQ(paint.imageUseIndices, (std::vector<int32_t>{0}));
    EXPECT_TRUE(context.firstError.empty());
    addPaintedMap(context, 1, std::vector<uint32_t>(3, 0), 4, 4);
    EXPECT_EQ(context.firstError, "a painted picture is not 4 x 4");
    EXPECT_EQ(paint.textures.size(), 1u);

    TextureReport report{"pk/plane.gltf", {}};
    reportTextureNotReady(report, model.gltf.images[0], "the map");
    reportTextureNotReady(report, model.gltf.images[0], "the map");
    reportTextureNotReady(report, model.gltf.images[2], "livery red's sheet");
    const std::vector<std::string> expected = {
        "pk/plane.gltf: the map textures/wing.png was not made ready (app/startup/lent_textures, prepareModelTextures) "
        "and "
        "is drawn without",
        "pk/plane.gltf: livery red's sheet embedded was not made ready (app/startup/lent_textures, "
        "prepareModelTextures) "
        "and is drawn without",
    };
    EXPECT_EQ(report.sentences, expected);
}

} // namespace
} // namespace qv
