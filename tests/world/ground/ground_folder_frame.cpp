#include "world/ground/ground_folder_frame.h"

#include "formats/png_reader.h"
#include "formats/png_writer.h"
#include "world/city/plan/city_set.h"
#include "world/ground/generated_ground_params.h"
#include "world/ground/terrain_build_steps.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/ground_folder.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace qv::test {

bool putGeneratedGround(const std::string& folder, TerrainStage& stage, std::string& error)
{
    if (!copyGroundFolder(folder)) {
        error = "the generated ground folder could not be copied";
        return false;
    }
    GroundBuild build;
    terrainBuildSteps(build, generatedGroundParams(folder), nullptr, nullptr, nullptr);
    if (!build.error.empty() || !build.ground || !build.ground->built) {
        error = build.error.empty() ? "the ground was not built" : build.error;
        return false;
    }
    putBuiltGround(build, stage);
    return true;
}

void putBuiltGround(GroundBuild& build, TerrainStage& stage)
{
    stage.set = std::move(build.set);
    stage.ground = std::move(build.ground);
    stage.water = std::move(build.water);
    stage.border = std::move(build.border);
    stage.layers = std::move(build.layers);
    stage.density = std::move(build.density);
    stage.meadow = std::move(build.meadow);
    stage.city = std::move(build.city);
    stage.design = std::move(build.design);
    stage.cityStructures = std::move(build.structures);
    ++stage.groundGeneration;
}

namespace {

// The title's camera at (x, y, z) with its picture's down and forward directions, the
// ground shaded and lit as the title would have it; then the stage prepares the frame.
void prepareFrameFrom(TerrainStage& stage, const float (&at)[3], const float (&down)[3], const float (&forward)[3],
                      float sunElevation)
{
    stage.asked = true;
    stage.depthAvailable = true;
    stage.cameraTaken = true;
    GroundCamera& camera = stage.camera;
    for (int i = 0; i < 3; ++i) {
        camera.position[i] = at[i];
        camera.rotation[i] = i == 0 ? 1.0f : 0.0f;
        camera.rotation[3 + i] = down[i];
        camera.rotation[6 + i] = forward[i];
    }
    camera.h = 200;
    // The title's ground shaded at 0.8 of its colour, as its primitives would say.
    stage.level = 0.8f;
    stage.levelSum = 0.8;
    stage.levelCount = 1;
    GroundFrameSky sky;
    sky.hasFallbackSun = true;
    sky.fallbackSun[0] = std::cos(sunElevation);
    sky.fallbackSun[1] = -std::sin(sunElevation);
    stage.prepareFrame(sky);
}

} // namespace

void prepareCoastFrame(TerrainStage& stage, float sunElevation, float height)
{
    const float pitch = 0.12f;
    prepareFrameFrom(stage, {14336, -height, -4600}, {0, std::cos(pitch), -std::sin(pitch)},
                     {0, std::sin(pitch), std::cos(pitch)}, sunElevation);
}

void prepareLookingFrame(TerrainStage& stage, float x, float z, float height, float heading, float pitch)
{
    const float sh = std::sin(heading), ch = std::cos(heading), sp = std::sin(pitch), cp = std::cos(pitch);
    prepareFrameFrom(stage, {x, -height, z}, {-sh * sp, cp, -ch * sp}, {sh * cp, sp, ch * cp}, 0.698f);
}

void prepareOverheadFrame(TerrainStage& stage, float x, float z, float height)
{
    prepareFrameFrom(stage, {x, -height, z}, {0, 0, -1}, {0, 1, 0}, 0.698f);
}

CoastPicture readCoastPicture(const std::vector<uint8_t>& rgba)
{
    CoastPicture counts;
    const auto at = [&](uint32_t x, uint32_t y) { return &rgba[(size_t(y) * kFolderPictureWidth + x) * 4]; };
    for (uint32_t x = 0; x < kFolderPictureWidth; ++x) {
        for (uint32_t y = 0; y < 90; ++y)
            counts.skyLit += at(x, y)[0] + at(x, y)[1] + at(x, y)[2] != 0;
        for (uint32_t y = 180; y < kFolderPictureHeight; ++y) {
            const uint8_t* p = at(x, y);
            counts.water += p[2] > p[1] && p[1] > p[0] && p[2] > 50;
        }
        const uint8_t* coast = at(x, 130);
        counts.meadow += coast[1] > 2 * coast[0] && coast[1] > coast[2];
        for (uint32_t y = 100; y < 124; ++y, ++counts.band) {
            const uint8_t* p = at(x, y);
            counts.trees += p[0] > 40 && p[1] < p[0] + 30 && p[2] < p[1];
        }
    }
    return counts;
}

void writeGoldenWhenAsked(const std::string& path, const std::vector<uint8_t>& rgba)
{
    std::string png;
    if (std::getenv("QV_UPDATE_GOLDEN") &&
        encodePng(rgba.data(), kFolderPictureWidth, kFolderPictureHeight, 4, true, png))
        std::ofstream(path, std::ios::binary).write(png.data(), std::streamsize(png.size()));
}

bool countOffGolden(const std::string& path, const std::vector<uint8_t>& rgba, int levels, uint32_t firstRow,
                    uint32_t& off, std::string& error)
{
    std::vector<uint8_t> golden;
    uint32_t width = 0, height = 0;
    if (!readPngFile(path, golden, width, height, &error))
        return false;
    if (width != kFolderPictureWidth || height != kFolderPictureHeight || golden.size() != rgba.size()) {
        error = "the golden picture is not 320 x 240";
        return false;
    }
    off = 0;
    for (size_t i = size_t(firstRow) * kFolderPictureWidth * 4; i < rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(rgba[i + c]) - int(golden[i + c])) > levels) {
                ++off;
                break;
            }
    return true;
}

} // namespace qv::test
