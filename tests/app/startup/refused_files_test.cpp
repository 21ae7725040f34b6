// Every reader of a file named from outside, handed a pipe, a link to /dev/zero, a folder and
// a huge file: each returns at once, refusing the file, and says why where it has a sentence.

#include "app/display/host_screen.h"
#include "app/input/controls_file.h"
#include "app/input/input_recorder.h"
#include "app/settings/graphics_settings.h"
#include "core/course_bindings.h"
#include "core/course_map.h"
#include "core/hud_font.h"
#include "core/title_profile.h"
#include "formats/png_reader.h"
#include "refused_files.h"
#include "temp_folder.h"
#include "world/bake/city_bake.h"
#include "world/city/plan/city_plan.h"
#include "world/stage/environment_file.h"
#include "world/stage/pack_folder.h"
#include "world/stage/stage_environment.h"
#include "world/stage/stage_frame.h"
#include "world/terrain/terrain_data.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// A reader over a path: false when it refused the file, with its sentence ("" for a reader
// that keeps none). A reader whose sentence is the same whatever kept the file from being
// read gives it for the path; the others say what the file was.
struct Reader {
    const char* name;
    const char* file; // the name the reader looks for in its folder
    std::function<bool(const std::filesystem::path&, std::string&)> read;
    std::function<std::string(const std::filesystem::path&)> sentence;
};

const std::vector<Reader>& readers()
{
    static const std::vector<Reader> table = {
        {"settings", "settings.ini",
         [](const std::filesystem::path& path, std::string& reason) {
             GraphicsSettings settings;
             settings.makesNoFiles = true;
             return settings.read(path.string(), &reason);
         }},
        {"controls file", "settings.controls.ini",
         [](const std::filesystem::path& path, std::string& reason) {
             ControlsFile file;
             return file.load(path.string(), reason);
         }},
        {"title profile", "title.profile",
         [](const std::filesystem::path& path, std::string& reason) {
             TitleProfile profile;
             return profile.read(path.string(), &reason);
         }},
        {"replayed recording", "run.input",
         [](const std::filesystem::path& path, std::string& reason) {
             InputRecorder recorder;
             return recorder.readRecording(path.string(), reason);
         }},
        {"splash picture", "splash.png",
         [](const std::filesystem::path& path, std::string& reason) {
             HostScreen screen;
             return screen.loadPicture(path.string(), reason);
         }},
        {"PNG picture", "rock.png",
         [](const std::filesystem::path& path, std::string& reason) {
             std::vector<uint8_t> rgba;
             uint32_t width = 0, height = 0;
             return readPngFile(path.string(), rgba, width, height, &reason);
         }},
        {"HUD font", "hud.font",
         [](const std::filesystem::path& path, std::string& reason) {
             HudFont font;
             return font.load(path.string(), reason);
         }},
        {"course map", "map.txt",
         [](const std::filesystem::path& path, std::string&) { return !readCourseMapFile(path.string()).empty(); }},
        {"runtime.txt", "runtime.txt",
         [](const std::filesystem::path& path, std::string&) {
             CourseBinding binding;
             readRuntimeFile(path.string(), binding);
             return binding.usable;
         }},
        {"environment.txt", "environment.txt",
         [](const std::filesystem::path& path, std::string& reason) {
             StageEnvironment environment;
             return readEnvironmentTxt(environment, path.string(), reason);
         },
         [](const std::filesystem::path& path) { return "cannot read " + path.string(); }},
        {"stage.txt", "stage.txt",
         [](const std::filesystem::path& path, std::string& reason) {
             StageFrame frame;
             return StageFrame::readStageTxt(path.parent_path().string(), frame, &reason, nullptr);
         }},
        {"terrain.txt", "terrain.txt",
         [](const std::filesystem::path& path, std::string& reason) {
             TerrainSet set;
             return readTerrainTxt(set, path.parent_path().string(), &reason);
         },
         [](const std::filesystem::path& path) { return "cannot read " + path.string(); }},
        {"pack member", "member.bin",
         [](const std::filesystem::path& path, std::string& reason) {
             PackFolder pack;
             std::vector<uint8_t> bytes;
             static_cast<void>(pack.open(path.parent_path().string(), "manifest.txt"));
             return pack.readFile("member.bin", bytes, &reason);
         }},
        {"city design bake", "city_design.bin",
         [](const std::filesystem::path& path, std::string& reason) {
             CityPlan plan;
             return readCityDesignBake(path.parent_path(), "key", plan, &reason);
         },
         [](const std::filesystem::path&) { return std::string("no bake (city_design.bin)"); }},
    };
    return table;
}

TEST(SpecialFilesTest, EveryReaderRefusesPipesDevicesFoldersAndHugeFilesAtOnce)
{
    TempFolder folder;
    for (const Reader& reader : readers()) {
        const std::filesystem::path root = folder.root() / reader.name;
        for (const SpecialFile& file : makeSpecialFiles(root, reader.file)) {
            SCOPED_TRACE(std::string(reader.name) + ", " + file.kind);
            std::string reason;
            bool read = true;
            withinSeconds(std::string(reader.name) + " on a " + file.kind,
                          [&] { read = reader.read(file.path, reason); });
            EXPECT_FALSE(read);
            if (reader.sentence) {
                EXPECT_EQ(reason, reader.sentence(file.path));
            } else if (!reason.empty()) {
                EXPECT_NE(reason.find(file.refusal), std::string::npos) << reason;
            }
        }
    }
}

} // namespace
} // namespace qv::test
