#include "app/startup/model_package_files.h"
#include "app/startup/scenery_packages.h"
#include "fixture_files.h"
#include "model/model_packages.h"
#include "model/package_fixture.h"
#include "render/pictures/stored_zip.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "world/stage/archive_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace qv {
namespace {

class ModelPackageFilesTest : public ::testing::Test {
protected:
    std::vector<uint8_t> png(const std::string& name, uint32_t width, uint32_t height, std::vector<uint8_t> rgba)
    {
        const std::string path = temp.path("pictures/" + name);
        std::filesystem::create_directories(temp.root() / "pictures");
        EXPECT_TRUE(test::writePngFile(path, rgba.data(), width, height, 4));
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::PackageFiles files()
    {
        std::vector<uint8_t> indices;
        for (uint8_t index : {1, 2, 3, 15})
            indices.insert(indices.end(), {index, 0, 0, 255});
        return test::packageFiles(png("paint.png", 2, 2, std::vector<uint8_t>(16, 200)),
                                  png("red.png", 4, 4, std::vector<uint8_t>(64, 90)), png("idx.png", 2, 2, indices));
    }

    std::string writeFolder(const std::string& name, const test::PackageFiles& package)
    {
        for (const auto& [file, bytes] : package)
            temp.write(name + "/" + file, std::string(bytes.begin(), bytes.end()));
        return temp.path(name);
    }

    std::string writeArchive(const std::string& name, const test::PackageFiles& package)
    {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> members(package.begin(), package.end());
        const std::vector<uint8_t> zip = test::storedZip(members);
        temp.write(name + ".model", std::string(zip.begin(), zip.end()));
        return temp.path(name);
    }

    test::TempFolder temp;
};

// The draw items and a few vertices, as text.
std::string geometryText(const ModelAsset& model)
{
    std::ostringstream out;
    for (const ModelAsset::Group& g : model.groups)
        out << "group " << g.firstIndex << "+" << g.indexCount << " material " << g.material << " level " << g.level
            << " mirrored " << g.mirrored << " alone " << g.alonePiece << " pieces " << g.pieceCount << "\n";
    for (size_t i : {0u, 4u, 8u}) {
        const ModelAsset::Vertex& v = model.vertices[i];
        out << "vertex " << i << " at " << v.position[0] << " " << v.position[1] << " " << v.position[2] << " normal "
            << std::hex << v.normal << " tangent " << v.tangent << std::dec << " uv " << v.uv0[0] << " " << v.uv0[1]
            << " local " << v.local << " node " << v.node << "\n";
    }
    return out.str();
}

const char* const kGeometry = R"(group 0+6 material 0 level -1 mirrored 0 alone -1 pieces 2
group 6+3 material 0 level -1 mirrored 1 alone 2 pieces 1
vertex 0 at 0 0 0 normal 0 tangent 7fff uv 0 0 local 0 node 0
vertex 4 at 1 0 0 normal 0 tangent 7fff uv 1 0 local 1 node 1
vertex 8 at 0 1 0 normal 0 tangent 7fff uv 0 1 local 2 node 2
)";

TEST_F(ModelPackageFilesTest, FolderAndArchiveAskedFromTwoThreads)
{
    const test::PackageFiles package = files();
    const std::string folder = writeFolder("plane", package);
    const std::string boxed = writeArchive("boxed", package);
    temp.write("boxed/aircraft.txt", "version 1\ngltf old.gltf\n");

    std::atomic<int> reads{0};
    PackageServices services = modelPackageServices();
    ArchiveCache archives;
    services.resolve = [&](const std::string& name, PackageResolution& out) {
        ++reads;
        return resolveModelPackage(name, archives, out);
    };
    ModelPackages packages(services);
    ModelPackages::Entry asked[2][2];
    std::thread first([&] { asked[0][0] = packages.request(folder), asked[0][1] = packages.request(boxed); });
    std::thread second([&] { asked[1][1] = packages.request(boxed), asked[1][0] = packages.request(folder); });
    first.join();
    second.join();
    for (int k = 0; k < 2; ++k) {
        const std::string name = k == 0 ? folder : boxed;
        const ModelPackages::Entry& entry = asked[0][k];
        ASSERT_EQ(entry, asked[1][k]);
        ASSERT_EQ(entry->wait(std::chrono::seconds(20)), 1) << entry->error;
        const std::vector<std::string> problems = {
            "livery bad: " + name + "/bad.png: not a PNG",
            "part Rudder: the model has no node of that name",
            "model: node Fin: extras.emitters is not 14 numbers each; left out",
        };
        EXPECT_EQ(entry->problems, problems);
        EXPECT_EQ(entry->description.name, "Test plane");
        EXPECT_EQ(geometryText(*entry->asset), kGeometry);
        ASSERT_TRUE(entry->asset->materials[0].palette.valid);
        EXPECT_EQ(entry->asset->materials[0].palette.indices, (std::vector<uint8_t>{1, 2, 3, 15}));
        ASSERT_EQ(entry->asset->liverySheets.size(), 1u);
        EXPECT_EQ(entry->asset->liverySheets[0].width, 4u);
    }
    EXPECT_EQ(reads.load(), 2);
    EXPECT_EQ(asked[0][1]->archivePath, boxed + ".model");
    EXPECT_EQ(asked[0][1]->shadowedFolder, boxed);
    EXPECT_NE(asked[0][0]->asset->serial, asked[0][1]->asset->serial);

    // The notes the registry does not keep.
    ModelPackage read;
    std::string reason;
    ASSERT_TRUE(readModelPackage(boxed, read, &reason, true, modelPackageServices())) << reason;
    const std::vector<std::string> notes = {
        "read from " + boxed + ".model",
        "the folder " + boxed + " is not read: " + boxed + ".model stands for it (tools/modelpack)",
        "livery bad: " + boxed + "/bad.png: not a PNG",
        "the decal layer: the model has no material 'Decals' - the layer is drawn from the livery sheets alone "
        "(UV1, untransformed)",
    };
    EXPECT_EQ(read.notes, notes);
}

TEST_F(ModelPackageFilesTest, BrokenPackagesFail)
{
    const test::PackageFiles good = files();
    temp.write("outside.bin", std::string(140, '\0'));
    struct Case {
        const char* name;
        std::map<std::string, std::string> changes; // "" removes the file
        bool archive;
        std::string reason; // {ROOT} stands for the temporary folder
    };
    const std::string gltf = test::kPackageGltf;
    const std::string climbing = gltf.substr(0, gltf.find("mesh.bin")) + "../outside.bin" +
                                 gltf.substr(gltf.find("mesh.bin") + 8);
    const Case cases[] = {
        {"bare", {{"aircraft.txt", ""}}, false, "no aircraft.txt in {ROOT}/bare"},
        {"packed_bare",
         {{"aircraft.txt", ""}},
         true,
         "no aircraft.txt in {ROOT}/packed_bare (in {ROOT}/packed_bare.model)"},
        {"none",
         {},
         false,
         "no aircraft.txt in {ROOT}/none/x (no folder {ROOT}/none/x, and no archive (.model) stands "
         "for it or a folder above it)"},
        {"newer",
         {{"aircraft.txt", "version 2\ngltf plane.gltf\n"}},
         true,
         "aircraft.txt version 2; this reader reads 1"},
        {"climbs",
         {{"plane.gltf", climbing}},
         false,
         "{ROOT}/climbs/plane.gltf: buffer 0: ../outside.bin lies outside the model's folder"},
        {"packed_climbs",
         {{"plane.gltf", climbing}},
         true,
         "{ROOT}/packed_climbs/plane.gltf: buffer 0: ../outside.bin lies outside the model's folder"},
    };
    ModelPackages packages(modelPackageServices());
    for (const Case& c : cases) {
        test::PackageFiles changed = good;
        for (const auto& [file, text] : c.changes)
            if (text.empty())
                changed.erase(file);
            else
                changed[file] = test::bytesOf(text);
        std::string name = temp.path(c.name);
        if (std::string(c.name) == "none")
            name += "/x";
        else if (c.archive)
            writeArchive(c.name, changed);
        else
            writeFolder(c.name, changed);
        ModelPackages::Entry entry = packages.request(name);
        EXPECT_EQ(entry->wait(std::chrono::seconds(20)), -1) << c.name;
        std::string reason = c.reason;
        for (size_t at; (at = reason.find("{ROOT}")) != std::string::npos;)
            reason.replace(at, 6, temp.root().string());
        EXPECT_EQ(entry->error, reason) << c.name;
        EXPECT_FALSE(entry->asset);
    }
    // A livery sheet outside the package is not read from disk: the package loads without it.
    test::PackageFiles outward = good;
    outward["aircraft.txt"] = test::bytesOf("version 1\ngltf plane.gltf\nlivery out ../outside.png\n");
    ModelPackages::Entry loaded = packages.request(writeFolder("outward", outward));
    ASSERT_EQ(loaded->wait(std::chrono::seconds(20)), 1) << loaded->error;
    ASSERT_FALSE(loaded->problems.empty());
    EXPECT_EQ(loaded->problems[0], "livery out: cannot read ../outside.png (not in " + temp.path("outward") + ")");

    temp.write("junk.model", "not an archive");
    ModelPackages::Entry junk = packages.request(temp.path("junk"));
    EXPECT_EQ(junk->wait(std::chrono::seconds(20)), -1);
    EXPECT_EQ(junk->error, temp.path("junk.model") + ": is not a zip archive");
}

TEST_F(ModelPackageFilesTest, AReplacedArchiveIsReadAgain)
{
    test::PackageFiles package = files();
    const std::string name = writeArchive("swap", package);
    ModelPackage first;
    std::string reason;
    ASSERT_TRUE(readModelPackage(name, first, &reason, true, modelPackageServices())) << reason;
    EXPECT_EQ(first.description.name, "Test plane");

    package["aircraft.txt"] = test::bytesOf(std::string(test::kPackageAircraftTxt) + "name The other plane\n");
    writeArchive("swap", package);
    ModelPackages packages(modelPackageServices());
    ModelPackages::Entry again = packages.request(name);
    ASSERT_EQ(again->wait(std::chrono::seconds(20)), 1) << again->error;
    EXPECT_EQ(again->description.name, "The other plane");
}

TEST_F(ModelPackageFilesTest, AFolderPackedByModelpackReadsAsTheFolderDid)
{
    const std::string folder = writeFolder("packed", files());
    const std::string command = std::string("python3 ") + QV_SOURCE_DIR + "/tools/modelpack " + folder + " > " +
                                temp.path("modelpack.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::filesystem::remove_all(folder);

    ModelPackages packages(modelPackageServices());
    ModelPackages::Entry entry = packages.request(folder);
    ASSERT_EQ(entry->wait(std::chrono::seconds(20)), 1) << entry->error;
    EXPECT_EQ(entry->archivePath, folder + ".model");
    EXPECT_EQ(entry->description.name, "Test plane");
    EXPECT_EQ(geometryText(*entry->asset), kGeometry);
    ASSERT_EQ(entry->asset->liverySheets.size(), 1u);
    EXPECT_EQ(entry->asset->liverySheets[0].width, 4u);
    EXPECT_EQ(entry->problems.front(), "livery bad: " + folder + "/bad.png: not a PNG");
}

// A stage folder's scenery read through the model packages.
class SceneryPackagesTest : public ModelPackageFilesTest {};

TEST_F(SceneryPackagesTest, AStagesSceneryGetsItsPackagesAndNotes)
{
    writeFolder("stage/tower", files());
    writeArchive("stage/mill", files());
    temp.write("stage/stage.txt", "version 1\nscenery tower\nscenery mill\nscenery gone\nscenery ../outside\n");
    const SceneryPackages packages(modelPackageServices());
    StageFrame frame;
    std::string reason;
    ASSERT_TRUE(StageFrame::readStageTxt(temp.path("stage"), frame, &reason, &packages)) << reason;
    ASSERT_EQ(frame.scenery.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        const StageFrame::Scenery& entry = frame.scenery[i];
        SCOPED_TRACE(entry.path);
        ASSERT_TRUE(entry.package) << entry.why;
        EXPECT_EQ(entry.resolvedPath, temp.path("stage/" + entry.path));
        EXPECT_EQ(entry.why, "");
        EXPECT_EQ(entry.files, entry.package->notes);
        ASSERT_TRUE(entry.package->asset);
    }
    EXPECT_FALSE(frame.scenery[2].package);
    EXPECT_EQ(frame.scenery[2].why, "no folder gone, and no archive (.model) stands for it or a folder above it");
    EXPECT_EQ(frame.scenery[3].why, "../outside lies outside the stage folder, which is not read");
}

} // namespace
} // namespace qv
