// The demo's stage folder as the build writes it beside the demo's profile, read through the
// program's own readers: its stage and environment, its ground folder's description, land
// use, look and relief, and its ground built with its city, water and forest; no reader has
// a fault or a note to give, and the city's design yields streets, buildings and bridges, the
// island towns' expressways, interchange, slip roads and tunnel, and is read back from the
// folder's bake; the water under the title's motorway bridge, which the city replaces, is
// laid again.
#include "city_ground_fixture.h"
#include "console/draw_cmd.h"
#include "core/demo_sun.h"
#include "core/demo_title.h"
#include "core/sky_record.h"
#include "core/sun_camera.h"
#include "core/sun_record.h"
#include "core/title_object.h"
#include "cpu/bus.h"
#include "test_paths.h"
#include "world/city/structures/struct_mesh.h"
#include "world/ground/build_step.h"
#include "world/ground/ground_load.h"
#include "world/ground/tile_ground_build.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/stage_frame.h"
#include "world/stage_build/city_ground_step.h"
#include "world/sun/folder_sun.h"
#include "world/sun/recorded_sun.h"
#include "world/sun/sun_records.h"
#include "world/terrain/ground_look.h"
#include "world/terrain/ground_water.h"
#include "world/terrain/land_use.h"
#include "world/terrain/terrain_data.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/tile_ground.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace qv {
namespace {

const std::string kStage = std::string(QV_DEMO_TITLE) + "/stage";
const std::string kGround = kStage + "/ground";

TEST(DemoWorldFolderTest, TheStageNamesItsGroundSkySunLampsFogAndViewpoint)
{
    StageFrame stage;
    std::string reason;
    ASSERT_TRUE(StageFrame::readStageTxt(kStage, stage, &reason, nullptr)) << reason;
    EXPECT_TRUE(stage.hasTerrain);
    EXPECT_EQ(stage.terrainFolder, kGround) << "the ground folder beside the stage";
    EXPECT_EQ(stage.terrainName, "demo_course");
    EXPECT_GT(stage.groundLevelVertices, 0u);
    EXPECT_TRUE(stage.environment.present);
    EXPECT_TRUE(stage.hasSky);
    EXPECT_TRUE(stage.hasSunLight);
    EXPECT_EQ(stage.lights.size(), 9u) << "eight lamps along the course and the floodlight by its start";
    EXPECT_TRUE(stage.hasFogBand);
    EXPECT_TRUE(stage.hasRamp);
    EXPECT_TRUE(stage.hasHaze);
    EXPECT_TRUE(stage.projection.present);
    ASSERT_EQ(stage.cameras.size(), 1u);
    EXPECT_TRUE(stage.cameras[0].hasPosition);
    // Its scenery: the grandstand beside the course, which stands in for nothing of the
    // title's, and the course's own ground, which stands in for the title's ground alone.
    ASSERT_EQ(stage.scenery.size(), 2u);
    EXPECT_EQ(stage.scenery[0].name, "grandstand");
    EXPECT_TRUE(stage.scenery[0].replaces.empty());
    EXPECT_EQ(stage.scenery[1].name, "course_ground");
    EXPECT_EQ(stage.scenery[1].replaces, std::vector<uint8_t>{8}) << "terrain_ground";
    // What a folder can say, it says: only the fitted curves of the engine's sun and the
    // sky's own elements are missing, which the race, drawing no sun of the stage's and no
    // sky of its own, has none of. The record of the sun it paints is whole.
    for (size_t part = 0; part < stage.missingWhy.size(); ++part) {
        const char* why = stage.missingWhy[part];
        if (!why || !*why)
            continue;
        const std::string text = why;
        EXPECT_TRUE(text == "the folder carries the sun's light but not both of its curves" ||
                    text.starts_with("a folder cannot yet carry the sky's own elements"))
            << "part " << part << ": " << text;
    }
}

// The demo's state as the race holds it: its car's record and model, which the title reads
// to know the race is on.
void startRace(Bus& bus)
{
    const int16_t corners[8][3] = {{-20, -24, -35}, {20, -24, -35}, {-20, 0, -35}, {20, 0, -35},
                                   {-20, -24, 35},  {20, -24, 35},  {-20, 0, 35},  {20, 0, 35}};
    ASSERT_TRUE(bus.copyIn(0x80090000, corners, sizeof corners));
    const int32_t record[6] = {0, 700 * 16, 0, -4096, 512, 0};
    ASSERT_TRUE(bus.copyIn(0x80088000, record, sizeof record));
    const uint32_t car[2] = {0x80088000, 0x80090000};
    ASSERT_TRUE(bus.copyIn(DemoTitle::carRecordWord, car, sizeof car));
}

// The sky the title states in the race is the one the build wrote into the race's folder,
// which names the folder back, but for its sun, which stands where the race paints it; the
// folder's sun stands high on the course's right (the sky's sun and the light's direction
// agree), sized as the sun and drawn by the engine.
TEST(DemoWorldFolderTest, TheTitlesSkyIsTheFoldersWithItsPaintedSunAndTheFoldersSunHighOnTheCoursesRight)
{
    Bus bus;
    DemoTitle title;
    SkyRecord sky;
    EXPECT_FALSE(title.skyDome(0, bus, sky)) << "no race yet";
    startRace(bus);
    ASSERT_TRUE(title.skyDome(0, bus, sky));
    std::string name;
    ASSERT_TRUE(title.skyRecordStage(sky, name));
    EXPECT_EQ(name, "title/QVDM-00001/stage");

    StageFrame stage;
    std::string reason;
    ASSERT_TRUE(StageFrame::readStageTxt(kStage, stage, &reason, nullptr)) << reason;
    ASSERT_TRUE(stage.hasSky);
    const SkyRecord& folder = stage.sky;
    EXPECT_EQ(sky.name, folder.name);
    // The same colours, layers and samples, the title's record carrying its identity, with
    // the sun the race paints.
    SkyRecord painted = folder;
    painted.sunAt[0] = demoSunAzimuth;
    painted.sunAt[1] = demoSunElevation;
    painted.sunDrawn = true;
    EXPECT_EQ(sky.hash, SkyRecord::hashOf(painted));
    EXPECT_NE(sky.hash, SkyRecord::hashOf(folder));
    EXPECT_FLOAT_EQ(sky.metresPerUnit, folder.metresPerUnit);
    EXPECT_TRUE(sky.sunDrawn) << "the race paints its sun";
    EXPECT_FALSE(folder.sunDrawn) << "the folder's sun is one the race does not draw, which the engine places";
    ASSERT_EQ(sky.layers.size(), 1u);
    EXPECT_FLOAT_EQ(sky.layers[0].distance, stage.fogBand.end) << "the horizon where the fog band ends";
    EXPECT_TRUE(std::equal(sky.ground, sky.ground + 3, stage.haze)) << "the sky's colour is the haze";

    // The painted sun low ahead of the start; the folder's 40 degrees up on the course's
    // right, a little behind the start (110 round from z toward x), by the sky's place and the
    // light's direction (y down) alike. The environment states no elevation of its own, so the
    // user's floor can lift it.
    EXPECT_FLOAT_EQ(sky.sunAt[0], 30.0f);
    EXPECT_FLOAT_EQ(sky.sunAt[1], 8.0f);
    EXPECT_FLOAT_EQ(folder.sunAt[0], 110.0f);
    EXPECT_FLOAT_EQ(folder.sunAt[1], 40.0f);
    EXPECT_FALSE(stage.environment.hasSunElevation());
    ASSERT_TRUE(stage.hasSunLight);
    const SunLight& sun = stage.sun;
    EXPECT_TRUE(sun.worldGiven);
    const double e = 40.0 * 3.14159265358979 / 180.0, a = 110.0 * 3.14159265358979 / 180.0;
    const double toSun[3] = {std::cos(e) * std::sin(a), -std::sin(e), std::cos(e) * std::cos(a)};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(sun.world[i], toSun[i], 1e-4) << i;
    EXPECT_FALSE(sun.drawn) << "held: the engine places it";
    EXPECT_EQ(sun.primitives, 0u);
    EXPECT_GT(sun.power, 0.0f);
    // Half a degree across, its halo four times that.
    EXPECT_NEAR(2.0 * std::atan(sun.angle[0]) * 180.0 / 3.14159265358979, 0.533, 1e-4);
    EXPECT_NEAR(sun.angle[1], 4.0f * sun.angle[0], 1e-7);
}

// The folder's record of the sun is the law the race paints its sun by. Run on the stage's
// camera at the start (the race's, along the course, the sun low on its right) it draws the
// race's disc, inside its halo, at the race's full shade, then its halo as the one
// element of its chain, the sprite whole on a square 32 pixels across about the sun at a
// quarter of that shade, both from the sun's sprite in the walls' page added over the sky: no
// rays, no grey and no glow of the sky, as the race paints none. The folder's sun runs the
// same law on the same camera and, the folder fitting no profile of that sprite, keeps none.
TEST(DemoWorldFolderTest, TheSunRecordIsTheLawOfTheSunTheRacePaints)
{
    StageFrame stage;
    std::string reason;
    ASSERT_TRUE(StageFrame::readStageTxt(kStage, stage, &reason, nullptr)) << reason;
    ASSERT_TRUE(stage.hasSunRecord && stage.sunRecordUsable);
    EXPECT_EQ(stage.missing(StagePart::sunRecord), nullptr);
    const SunRecord& record = stage.sunRecord;
    EXPECT_TRUE(record.hasRules && record.hasLight && record.drawsDisc);
    EXPECT_EQ(record.measuredAtH, 256) << "the race's H";
    EXPECT_FALSE(record.glareBase) << "the race paints no glare";

    ASSERT_EQ(stage.cameras.size(), 1u);
    ASSERT_TRUE(stage.projection.present);
    SunCamera camera;
    for (int i = 0; i < 9; ++i)
        camera.rt[i / 3][i % 3] = int16_t(std::lround(stage.cameras[0].rotation[i] * 4096.0f));
    camera.h = uint16_t(std::lround(stage.projection.h));
    camera.halfWidth = 160;
    camera.requireInside = true;
    SunLawDraw draw;
    SunLawStatus status;
    ASSERT_TRUE(projectRecordedSun(record, camera, draw, &status)) << draw.reason;
    EXPECT_TRUE(status.inside);
    EXPECT_GT(status.sx, 100) << "on the start's right";
    EXPECT_LT(status.sx, 160);
    EXPECT_EQ(draw.skyGlow, 0.0f);
    ASSERT_EQ(draw.prims.size(), 2u) << "the disc and the halo";

    // The sprite the race paints its sun with (demo_sun.cpp knows its draws by it): 16 texels
    // from 16,32 of the page at 768,0, of direct texels, added over what is behind.
    for (const SunPrim& p : draw.prims) {
        EXPECT_EQ(p.page & 0xFu, 768u / 64);
        EXPECT_EQ(p.page >> 5 & 3u, 1u) << "added";
        EXPECT_EQ(p.page >> 7 & 3u, 2u) << "direct texels";
        EXPECT_EQ(std::vector<uint8_t>(p.u, p.u + 4), (std::vector<uint8_t>{16, 31, 16, 31}));
        EXPECT_EQ(std::vector<uint8_t>(p.v, p.v + 4), (std::vector<uint8_t>{32, 32, 47, 47}));
        EXPECT_EQ(p.rect, 0);
    }
    const auto across = [](const SunPrim& p) {
        return std::max({p.x[0], p.x[1], p.x[2], p.x[3]}) - std::min({p.x[0], p.x[1], p.x[2], p.x[3]});
    };
    const auto middleX = [](const SunPrim& p) { return (p.x[0] + p.x[1] + p.x[2] + p.x[3]) / 4.0; };
    const auto middleY = [](const SunPrim& p) { return (p.y[0] + p.y[1] + p.y[2] + p.y[3]) / 4.0; };

    const SunPrim& disc = draw.prims[0];
    EXPECT_EQ(disc.part, SunPrim::sunBody);
    EXPECT_EQ(disc.colour[0], 128);
    EXPECT_GT(across(disc), 4);
    EXPECT_LT(across(disc), 32) << "inside its halo";
    EXPECT_NEAR(middleX(disc), status.sx, 1.0);
    EXPECT_NEAR(middleY(disc), status.sy, 1.0);
    for (const SunSource& source : disc.source)
        EXPECT_TRUE(source.present) << "each corner projected again at the renderer's own size";

    const SunPrim& halo = draw.prims[1];
    EXPECT_EQ(halo.part, SunPrim::lensFlare);
    EXPECT_EQ(halo.colour[0], 32);
    EXPECT_EQ(across(halo), 32);
    EXPECT_EQ(middleX(halo), status.sx);
    EXPECT_EQ(middleY(halo), status.sy);

    RendererOptions options;
    options.sunMode = SunMode::modern;
    SunRecords store;
    FolderSun folder;
    folder.build(&options, stage, store);
    EXPECT_EQ(folder.text, "the sun from the folder's record on this camera (H 256, half-width 160; the record "
                           "measured at H 256): at " +
                               std::to_string(status.sx) + "," + std::to_string(status.sy) + " (S " +
                               std::to_string(status.s) +
                               "), 0 sprites, 2 with no profile in the folder (not drawn); the chain at the law's "
                               "own 32 (no random, no height); no glare in the record");
    EXPECT_TRUE(folder.prims.empty());
}

// The demo title gives the record of its sun that the race's folder keeps, on the camera of
// the kept frame's transform that turned the sun's disc, and says it drew the disc only in a
// frame whose draws hold it; without that transform it gives no record.
TEST(DemoWorldFolderTest, TheTitleGivesTheFoldersSunRecordOnTheCameraThatTurnedItsDisc)
{
    StageFrame stage;
    std::string reason;
    ASSERT_TRUE(StageFrame::readStageTxt(kStage, stage, &reason, nullptr)) << reason;
    ASSERT_EQ(stage.cameras.size(), 1u);

    CapturedTransform road;
    road.firstVertex[0] = 100;
    CapturedTransform turned;
    for (int i = 0; i < 9; ++i)
        turned.rotation[i] = int16_t(std::lround(stage.cameras[0].rotation[i] * 4096.0f));
    turned.ofx = 160 << 16;
    turned.ofy = 120 << 16;
    turned.h = 256;
    const int16_t discCorner[3] = {11443, -3806, 20761};
    std::copy(std::begin(discCorner), std::end(discCorner), turned.firstVertex);
    const auto sunSquare = [](uint8_t shade) {
        DrawCmd square;
        square.kind = DrawCmd::quad;
        square.vertexCount = 4;
        square.blend = 2;
        square.depth = 3;
        square.pageX = 768;
        for (int k = 0; k < 4; ++k) {
            square.vertices[k].u = uint16_t(16 + 15 * (k & 1));
            square.vertices[k].v = uint16_t(32 + 15 * (k >> 1));
            square.vertices[k].r = square.vertices[k].g = square.vertices[k].b = shade;
        }
        return square;
    };
    const std::vector<DrawCmd> haloAndDisc{sunSquare(0x20), sunSquare(0x80)};
    const std::vector<DrawCmd> haloAlone{sunSquare(0x20)};

    DemoTitle title;
    const std::vector<CapturedTransform> transforms{road, turned};
    SunRecord record;
    SunCamera camera;
    ASSERT_TRUE(title.sunRecord({nullptr, &transforms, &haloAndDisc}, record, camera, reason)) << reason;
    EXPECT_TRUE(camera.drewDisc);
    EXPECT_FALSE(camera.drewGlare);
    EXPECT_EQ(camera.h, 256);
    EXPECT_EQ(camera.ofx, turned.ofx);
    EXPECT_EQ(camera.halfWidth, 160);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(camera.rt[i / 3][i % 3], turned.rotation[i]);
    EXPECT_EQ(std::vector<int16_t>(record.lightVector, record.lightVector + 3),
              std::vector<int16_t>(stage.sunRecord.lightVector, stage.sunRecord.lightVector + 3));
    EXPECT_EQ(record.hasRules, stage.sunRecord.hasRules);
    EXPECT_EQ(record.glareRules, stage.sunRecord.glareRules);

    // The title's law, on the camera as the GTE held it (its origin at the screen's top left),
    // paints the very primitives the folder's does on the folder's camera (its origin at the
    // screen's middle), half a screen apart, both inside their windows.
    SunLawDraw own, folders;
    SunLawStatus ownStatus, folderStatus;
    SunCamera centred = camera;
    centred.ofx = centred.ofy = 0;
    ASSERT_TRUE(projectRecordedSun(record, camera, own, &ownStatus)) << own.reason;
    ASSERT_TRUE(projectRecordedSun(stage.sunRecord, centred, folders, &folderStatus)) << folders.reason;
    EXPECT_TRUE(ownStatus.inside);
    EXPECT_TRUE(folderStatus.inside);
    ASSERT_EQ(own.prims.size(), 2u) << "the disc and the halo";
    ASSERT_EQ(own.prims.size(), folders.prims.size());
    for (size_t n = 0; n < own.prims.size(); ++n) {
        const SunPrim& a = own.prims[n];
        const SunPrim& b = folders.prims[n];
        SCOPED_TRACE(n);
        EXPECT_EQ(a.part, b.part);
        EXPECT_EQ(a.page, b.page);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(a.x[k], b.x[k] + 160);
            EXPECT_EQ(a.y[k], b.y[k] + 120);
        }
        EXPECT_EQ(std::vector<uint8_t>(a.u, a.u + 4), std::vector<uint8_t>(b.u, b.u + 4));
        EXPECT_EQ(std::vector<uint8_t>(a.v, a.v + 4), std::vector<uint8_t>(b.v, b.v + 4));
        EXPECT_EQ(std::vector<uint8_t>(a.colour, a.colour + 3), std::vector<uint8_t>(b.colour, b.colour + 3));
    }
    EXPECT_EQ(own.skyGlow, folders.skyGlow);

    // A frame that painted the halo alone drew no disc; one whose kept frame holds no transform
    // of the sun's, or no kept frame, gives no record.
    ASSERT_TRUE(title.sunRecord({nullptr, &transforms, &haloAlone}, record, camera, reason));
    EXPECT_FALSE(camera.drewDisc);
    const std::vector<CapturedTransform> roadAlone{road}, none;
    EXPECT_FALSE(title.sunRecord({nullptr, &roadAlone, &haloAndDisc}, record, camera, reason));
    EXPECT_EQ(reason, "the kept frame holds no transform that turned the sun's disc");
    EXPECT_FALSE(title.sunRecord({nullptr, &none, &haloAndDisc}, record, camera, reason));
    EXPECT_EQ(reason, "no kept frame of the geometry unit's records to find the sun's camera in");
}

TEST(DemoWorldFolderTest, TheGroundFolderReadsWithoutAFault)
{
    TerrainSet set;
    std::string reason;
    ASSERT_TRUE(readTerrainTxt(set, kGround, &reason)) << reason;
    EXPECT_EQ(set.grid_width * set.grid_height, set.map.size());
    EXPECT_FLOAT_EQ(set.units, 1.0f / 16.0f) << "the demo's own units";
    EXPECT_EQ(set.kinds.size(), 13u) << "the map's twelve and the gravel yard the race opens its gate onto";
    EXPECT_FALSE(set.relief_data.empty());

    LandUse use;
    ASSERT_TRUE(readLandUse(kGround, use));
    EXPECT_EQ(use.errors, 0) << use.firstError;
    EXPECT_EQ(use.roads.size(), 1u);
    EXPECT_EQ(use.towns.size(), 4u) << "the town beside the course and the three island towns";
    EXPECT_EQ(use.water.size(), 3u) << "the lake, the pond and the sea";
    EXPECT_EQ(use.sites.size(), 1u);

    GroundLook look;
    ASSERT_TRUE(readGroundLook(kGround + "/" + set.ground_look, look, &reason)) << reason;
}

// The modern mode's tiles take their colour from the folder's tile pack: every region's picture
// is used at twice the title's texels, each atlas texel's block keeps the title's colour under
// the pack's fine grain, and no region keeps the title's texels.
TEST(DemoWorldFolderTest, TheTilesTakeEveryRegionsColourFromTheFoldersPack)
{
    TileBuildParams params;
    params.chunk = 8;
    params.gutter = 8;
    params.atlas = 2048;
    TileGround plain;
    std::string error;
    ASSERT_TRUE(buildTileGround(kGround, params, plain, nullptr, error)) << error;
    params.pack = true;
    TileGround tiles;
    ASSERT_TRUE(buildTileGround(kGround, params, tiles, nullptr, error)) << error;

    const TilePackRecord& pack = tiles.pack;
    ASSERT_TRUE(pack.found) << pack.path;
    EXPECT_EQ(pack.notes, "");
    EXPECT_EQ(pack.regionCount, 4u) << "the grass, the water, the town's grey and the gravel";
    EXPECT_EQ(pack.used, pack.regionCount);
    EXPECT_EQ(pack.missing + pack.refused + pack.repeated, 0u);
    ASSERT_EQ(tiles.colourScale, 2u);
    ASSERT_EQ(tiles.colourWidth, 2 * plain.colourWidth);
    ASSERT_EQ(tiles.colourHeight, 2 * plain.colourHeight);
    for (const TileRegion& region : tiles.regions) {
        // Over the region's texels, each channel's mean stays the title's and the pack's
        // pixels vary within a texel's block.
        double titleSum = 0, packSum = 0;
        uint32_t varied = 0, texels = 0;
        for (uint32_t y = 0; y < region.height(); ++y)
            for (uint32_t x = 0; x < region.width(); ++x, ++texels) {
                const uint32_t title =
                    plain.colourTexels[size_t(region.atlasY + y) * plain.colourWidth + region.atlasX + x];
                const size_t block = size_t(2 * (region.atlasY + y)) * tiles.colourWidth + 2 * (region.atlasX + x);
                const uint32_t first = tiles.colourTexels[block];
                varied += first != tiles.colourTexels[block + 1] ? 1 : 0;
                titleSum += title >> 8 & 0xFF;
                packSum += first >> 8 & 0xFF;
            }
        EXPECT_NEAR(packSum / texels, titleSum / texels, 1.0) << region.packKey();
        EXPECT_GT(varied, texels / 2) << region.packKey() << ": the pack's grain";
    }
}

// A number the race's header defines.
int demoDefine(const std::string& name)
{
    std::ifstream header(std::string(QV_SOURCE_DIR) + "/tests/guest/demo/demo.h");
    const std::string wanted = "#define " + name + " ";
    for (std::string line; std::getline(header, line);)
        if (line.starts_with(wanted))
            return std::stoi(line.substr(wanted.size()));
    ADD_FAILURE() << "demo.h defines no " << name;
    return 0;
}

// Built at the program's 16 nodes and texels a cell, the folder's every part is used: no
// note of the build says a part is not used, cannot be read or was refused, and the relief's
// hill is laid.
TEST(DemoWorldFolderTest, TheGroundBuildsWithItsCityWaterAndForest)
{
    const GroundBuild built = test::buildWithCity(kGround, 4, nullptr, nullptr, 16);
    ASSERT_TRUE(built.error.empty()) << built.error;
    ASSERT_TRUE(built.ground && built.ground->built);
    ASSERT_TRUE(built.city) << built.cityNote;
    EXPECT_TRUE(built.cityNote.empty()) << built.cityNote;
    EXPECT_TRUE(built.city->notes.empty()) << built.city->notes;
    EXPECT_TRUE(built.city->planNotes.empty()) << built.city->planNotes;
    ASSERT_TRUE(built.design.designed) << built.design.error;
    const TerrainGround& ground = *built.ground;
    for (const std::string& note : {built.cityNote, built.city->notes, built.city->planNotes, built.design.error,
                                    ground.reliefNote, built.layers.note, built.bakeNote})
        for (const char* refusal : {"not used", "cannot", "refused"})
            EXPECT_EQ(note.find(refusal), std::string::npos) << note;
    EXPECT_EQ(ground.reliefNote, "") << "its relief: not used";
    EXPECT_GT(ground.reliefNodesMoved, 0u) << "the relief's hill";
    EXPECT_EQ(ground.reliefCellsRefused, 0u);

    const CityDesignStats& design = built.design.stats;
    const uint32_t streets = std::accumulate(design.liveStreets.begin(), design.liveStreets.end(), 0u);
    EXPECT_GT(streets, 0u);
    EXPECT_FALSE(built.design.roadNet.pieces.empty());
    EXPECT_GT(design.buildings, 0u);
    EXPECT_GT(built.structures.suspensionBridges + built.structures.motorway.lines, 0u);
    // The flats on the bare ground, which the plan replaces by a stadium, make one set piece
    // large enough for a stadium's site, and the stadium is built into the structures.
    EXPECT_EQ(design.stadiums, 1u);
    EXPECT_GE(design.stadiumSitesHa, 4.0f);
    EXPECT_GT(design.stadiumRoads, 0u);
    EXPECT_EQ(built.structures.stadiums.stadiums, 1u);
    EXPECT_GT(built.structures.stadiums.triangles, 0u);

    // The island towns' bridges: the open town's two face each other across it and are joined
    // by an expressway at grade, which its streets meet at one interchange of four slip roads;
    // the tower town's two are joined under its towers, the tunnel's portals moved clear of
    // the street across and its approaches in cuts, which the ground's trench buffer holds;
    // the long town's two by an expressway along its shore, which leaves no room for an
    // interchange's slip roads on the water's side, so one slip road at grade turns off it
    // into the town.
    EXPECT_EQ(design.bridgeFeet, 10u);
    EXPECT_EQ(design.expresswayLinks, 3u);
    EXPECT_EQ(design.slipRoads, 1u) << "slip roads at grade to an island's streets";
    EXPECT_EQ(design.expresswaySpurs, 0u);
    EXPECT_EQ(design.linksUnderBuildings, 1u);
    EXPECT_EQ(design.linksTooShallow, 0u);
    EXPECT_GT(design.tunnelKm, 0.0f);
    EXPECT_LT(design.tunnelKm, 0.512f) << "the tunnel is the stretch under the towers, not the whole link";
    EXPECT_EQ(design.portalsToStreets, 1u);
    EXPECT_EQ(built.design.interchangeCount, 1u);
    EXPECT_EQ(built.design.slipRoads.size(), 5u);
    const CityStructResult& structures = built.structures;
    EXPECT_EQ(structures.interchanges, 1u);
    EXPECT_EQ(structures.motorway.slipRoads, 5u);
    EXPECT_GT(structures.motorway.slipRoadTriangles, 0u);
    EXPECT_GT(structures.motorway.portals, 0u);
    ASSERT_FALSE(structures.trench.empty());
    EXPECT_EQ(structures.trench[0][0], 2.0f) << "the cuts at the tunnel's two ends";
    // No structure stands over the course: every vertex of the city's structures lies beyond
    // the ring's outer wall.
    const double outer = demoDefine("COURSE_OUTER");
    const std::vector<float>& vertices = structures.mesh.vertices;
    size_t over = 0;
    for (size_t v = 0; v + kStructVertexFloats <= vertices.size(); v += kStructVertexFloats)
        over += std::hypot(vertices[v], vertices[v + 2]) <= outer ? 1 : 0;
    EXPECT_GT(vertices.size(), 0u);
    EXPECT_EQ(over, 0u) << "structure vertices over the course";

    EXPECT_TRUE(built.water.built);
    EXPECT_GT(built.water.waterNodes, 0u);
    EXPECT_GT(built.water.sandShoreNodes + built.water.rockShoreNodes, 0u) << "the lake has a shore";
    // The stretch of sea west of the course is the one body that reaches the map's edge, and
    // the largest, so its level is the water's surface, which every other body shares.
    EXPECT_EQ(built.water.seaBodies, 1u);
    EXPECT_GT(built.water.seaNodes, 0u);
    EXPECT_GT(built.water.seaNodes * 2, built.water.waterNodes) << "the sea is most of the water";
    EXPECT_EQ(built.water.bodiesOffLevel, 0u);
    ASSERT_FALSE(built.water.bodies.empty());
    const auto largest = std::max_element(built.water.bodies.begin(), built.water.bodies.end(),
                                          [](const WaterBody& a, const WaterBody& b) { return a.nodes < b.nodes; });
    EXPECT_TRUE(largest->touchesEdge);
    EXPECT_FLOAT_EQ(built.water.surfaceLevel, largest->level);
    EXPECT_TRUE(built.density.built);
    EXPECT_GT(built.density.coverAfter, 0.0) << "the forest's stands";
    EXPECT_FALSE(built.ground->bareMap.empty());
}

// The build bakes the city's design beside the folder's files, from the ground the program's
// load builds: a load as the program asks for it (its city built whole, the design from the
// bake when it matches) takes the plan from the bake, with the island towns' expressways, the
// interchange's slip roads and the one at grade, the tunnel and its cuts.
TEST(DemoWorldFolderTest, TheLoadTakesTheCitysDesignFromTheFoldersBake)
{
    GroundLoadParams params;
    params.build.folder = kGround;
    params.build.tasks = 4;
    params.city = true;
    GroundLoadAnswer answer;
    const GroundBuild built = buildGroundWithCity(params, nullptr, answer);
    ASSERT_TRUE(built.error.empty()) << built.error;
    ASSERT_TRUE(built.design.designed) << built.design.error << built.cityNote;
    EXPECT_TRUE(built.design.baked);
    EXPECT_EQ(built.design.bakeStatus, "baked (city_design.bin)");
    const CityDesignStats& design = built.design.stats;
    EXPECT_EQ(design.expresswayLinks, 3u);
    EXPECT_EQ(design.linksUnderBuildings, 1u);
    EXPECT_EQ(design.slipRoads, 1u);
    EXPECT_GT(design.tunnelKm, 0.0f);
    EXPECT_EQ(built.design.interchangeCount, 1u);
    EXPECT_EQ(built.design.slipRoads.size(), 5u);
    EXPECT_EQ(built.structures.motorway.slipRoads, 5u);
    ASSERT_FALSE(built.structures.trench.empty());
    EXPECT_EQ(built.structures.trench[0][0], 2.0f);
}

// The city is a small town beside the course and three island towns far beyond it: its design
// covers the towns' cells, the bare ground beyond the first that the stadium takes, and the
// outskirts the land use's urban edge takes in about them, not the meadow at large; its
// nearest cell lies three cells off the course.
TEST(DemoWorldFolderTest, TheCityIsTheTownBesideTheCourseNotTheMeadow)
{
    const GroundBuild built = test::buildWithCity(kGround, 4);
    ASSERT_TRUE(built.error.empty()) << built.error;
    ASSERT_TRUE(built.set && built.city && built.design.designed) << built.cityNote;
    const TerrainSet& set = *built.set;
    const CitySet& city = *built.city;
    ASSERT_EQ(city.cellKind.size(), size_t(set.grid_width) * set.grid_height);
    constexpr uint32_t kMeadow = 1, kTown = 3, kBare = 4, kKinds = 14;
    uint32_t byKind[kKinds] = {}, mapped[kKinds] = {};
    double nearest = 1e30;
    for (uint32_t row = 0; row < set.grid_height; ++row)
        for (uint32_t column = 0; column < set.grid_width; ++column) {
            const uint32_t kind = set.mapKind(column, row);
            ASSERT_LT(kind, kKinds);
            ++mapped[kind];
            if (city.cellKind[size_t(row) * set.grid_width + column] < 0)
                continue;
            ++byKind[kind];
            const double x = (double(column) + set.origin_x + 0.5) * set.cell;
            const double z = (double(row) + set.origin_z + 0.5) * set.cell;
            nearest = std::min(nearest, std::max(std::fabs(x), std::fabs(z)));
        }
    EXPECT_EQ(byKind[kTown], mapped[kTown]);
    EXPECT_EQ(byKind[kBare], mapped[kBare]);
    EXPECT_LT(byKind[kMeadow] * 30, mapped[kMeadow]) << "the meadow is open country but for the towns' outskirts";
    EXPECT_LT(built.design.cityCellCount, 400u) << "four towns, not the map";
    EXPECT_GT(nearest, demoDefine("COURSE_OUTER") + 3.0 * set.cell) << "the town keeps off the course";
}

// A tree stands where its placement's share is below the forest map's density at its foot,
// so a texel of density 0 holds none: over the whole of the course as the race lays it (its
// ring of points, each a cosine and sine of 4096 scaled by the inner and the outer radius),
// the ground built as the program builds it holds no tree, and the meadow inside the ring
// keeps its scrub.
TEST(DemoWorldFolderTest, NoTreeStandsOnTheCourse)
{
    const GroundBuild built = test::buildWithCity(kGround, 4, nullptr, nullptr, 16);
    ASSERT_TRUE(built.error.empty()) << built.error;
    ASSERT_TRUE(built.set && built.ground && built.ground->built);
    const TerrainSet& set = *built.set;
    const TerrainGround& g = *built.ground;
    ASSERT_GT(g.forestTexelsPerCell, 1u) << "the program's forest map, finer than a cell";
    ASSERT_EQ(g.forestMap.size(), size_t(g.forestAcross) * g.forestDown * 4);
    const auto density = [&](double x, double z) {
        const auto column = int64_t(std::floor((x / set.cell - set.origin_x) * g.forestTexelsPerCell));
        const auto row = int64_t(std::floor((z / set.cell - set.origin_z) * g.forestTexelsPerCell));
        if (column < 0 || row < 0 || column >= int64_t(g.forestAcross) || row >= int64_t(g.forestDown))
            return -1;
        return int(g.forestMap[(size_t(row) * g.forestAcross + size_t(column)) * 4]);
    };

    const int points = demoDefine("COURSE_POINTS"), inner = demoDefine("COURSE_INNER");
    const int outer = demoDefine("COURSE_OUTER");
    ASSERT_GT(points, 2);
    const auto corner = [&](int point, int radius, int axis) {
        const double angle = 2 * M_PI * (point % points) / points;
        const long unit = std::lround(4096 * (axis == 0 ? std::cos(angle) : std::sin(angle)));
        return double(unit * radius >> 12);
    };
    uint32_t treed = 0, samples = 0;
    for (int point = 0; point < points; ++point)
        for (int a = 0; a <= 32; ++a)
            for (int b = 0; b <= 32; ++b) {
                const double s = a / 32.0, t = b / 32.0;
                double at[2];
                for (int axis = 0; axis < 2; ++axis) {
                    const double near = corner(point, inner, axis) * (1 - s) + corner(point + 1, inner, axis) * s;
                    const double far = corner(point, outer, axis) * (1 - s) + corner(point + 1, outer, axis) * s;
                    at[axis] = near * (1 - t) + far * t;
                }
                const int d = density(at[0], at[1]);
                ASSERT_GE(d, 0) << "the course lies on the map";
                ++samples;
                if (d != 0 && treed++ < 5)
                    ADD_FAILURE() << "density " << d << " at " << at[0] << ", " << at[1];
            }
    EXPECT_EQ(treed, 0u) << "of " << samples << " points on the course";
    EXPECT_GT(density(0, 0), 0) << "the meadow inside the ring keeps its scrub";
}

// The step names a ground build publishes, in order.
class StepNames : public BuildStep {
public:
    void started(const char* name) override
    {
        names.emplace_back(name);
        BuildStep::started(name);
    }
    std::vector<std::string> names;
};

TEST(DemoWorldFolderTest, TheWaterUnderTheTitlesMotorwayBridgeIsLaidAgain)
{
    StepNames steps;
    const GroundBuild built = test::buildWithCity(kGround, 4, nullptr, &steps);
    ASSERT_TRUE(built.error.empty()) << built.error;
    ASSERT_TRUE(built.ground && built.city) << built.cityNote;
    // Each step it published kept its time, the city's too.
    std::vector<std::string> timed;
    for (const auto& [name, seconds] : built.stepSeconds) {
        timed.emplace_back(name);
        EXPECT_GE(seconds, 0.0) << name;
    }
    EXPECT_EQ(timed, steps.names);
    const CityStructResult& s = built.structures;
    ASSERT_GT(s.motorway.lines, 0u) << "the motorway is traced along the title's deck";
    // The deck lies on the lake as the title's ground: the cover under it is urban until the
    // motorway that replaces it gives it back to the water.
    EXPECT_GT(s.waterTexels, 0u);
    ASSERT_GE(steps.names.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(steps.names.end() - 2, steps.names.end()),
              (std::vector<std::string>{"the city", "the water under the motorway's bridges"}));

    // The water the build ends with is that of the edited ground, and more of it than the
    // ground had under the title's deck.
    GroundWater again;
    buildGroundWater(*built.set, *built.ground, built.water.params, again, nullptr);
    EXPECT_EQ(built.water.fields, again.fields);
    EXPECT_EQ(built.water.waterNodes, again.waterNodes);
    GroundBuildParams dry;
    dry.folder = kGround;
    dry.heightsPerCell = dry.texelsPerCell = 8;
    dry.tasks = 4;
    GroundBuild uncut;
    terrainBuildSteps(uncut, dry, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(uncut.water.built);
    EXPECT_GT(built.water.waterNodes, uncut.water.waterNodes);
    EXPECT_LT(built.water.bodies.size(), uncut.water.bodies.size()) << "the lake is whole again";
}

} // namespace
} // namespace qv
