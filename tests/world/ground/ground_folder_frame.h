#pragma once
// The advanced world of the generated ground folder as both backends' picture tests draw
// it: the coast built as the ground build builds it and put into the stage, the title's
// camera over its water with the frame prepared, and what a 320 x 240 picture of it shows.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {
class TerrainStage;
struct GroundBuild;
} // namespace qv

namespace qv::test {

constexpr uint32_t kFolderPictureWidth = 320, kFolderPictureHeight = 240;

// The generated coast, 8 x 6 cells of 1024 units from cell (10, -4), built from a copy in
// `folder` and given to the stage as its new ground. False with the build's error.
[[nodiscard]] bool putGeneratedGround(const std::string& folder, TerrainStage& stage, std::string& error);
// A finished build given to the stage as its new ground, with its city when it has one.
void putBuiltGround(GroundBuild& build, TerrainStage& stage);

// The title's camera over the southern water, 300 units up (or `height`), looking north and
// down across the coast, the ground shaded at 0.8 of its colour and the sun in the east, 40
// degrees up unless given another elevation (radians); then the stage prepares the frame.
void prepareCoastFrame(TerrainStage& stage, float sunElevation = 0.698f, float height = 300);
// The title's camera `height` units over the world point (x, z), looking `heading` radians
// east of north and `pitch` radians down, lit and prepared as the coast's frame is.
void prepareLookingFrame(TerrainStage& stage, float x, float z, float height, float heading, float pitch);
// The title's camera `height` units over the world point (x, z), looking straight down with
// north up the picture, lit and prepared as the coast's frame is.
void prepareOverheadFrame(TerrainStage& stage, float x, float z, float height);

// What the picture (RGBA bytes, 320 x 240) shows: lit pixels above the horizon, the water
// before the coast (blue over green over red, in rows 180 on), the coast's meadow (row 130)
// and the trees standing on the land (olive and grey, rows 100 to 123, of `band` pixels).
struct CoastPicture {
    uint32_t skyLit = 0;
    uint32_t water = 0;
    uint32_t meadow = 0;
    uint32_t trees = 0;
    uint32_t band = 0;
};
CoastPicture readCoastPicture(const std::vector<uint8_t>& rgba);

// Writes the picture as the golden picture when QV_UPDATE_GOLDEN is set.
void writeGoldenWhenAsked(const std::string& path, const std::vector<uint8_t>& rgba);

// The pixels whose colour differs from the golden picture's by more than `levels` in a
// channel, over the rows from `firstRow` on. False with why when the golden cannot be read.
[[nodiscard]] bool countOffGolden(const std::string& path, const std::vector<uint8_t>& rgba, int levels,
                                  uint32_t firstRow, uint32_t& off, std::string& error);

} // namespace qv::test
