#include "core/sky_record.h"
#include "core/sun_record.h"
#include "temp_folder.h"
#include "world/stage/stage_export.h"
#include "world/stage/stage_frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

StageFrame richStage()
{
    StageFrame stage;
    stage.source = StageSource::gameFrame;
    stage.frame = 1234;
    stage.worldClock = 20.5;
    stage.hasTerrain = true;
    stage.terrainFolder = "terrain/hills";
    stage.terrainName = "hills";
    stage.terrainHash = 99;
    StageFrame::Scenery road;
    road.path = road.name = "props/road";
    road.at[0] = 1.5;
    road.at[2] = -2.25;
    road.unitsPerMetre = 100.0f;
    stage.scenery.push_back(road);
    StageFrame::Scenery lamp;
    lamp.path = "props/lamp";
    lamp.name = "the lamp";
    lamp.console = true;
    lamp.shown = SceneryShown::unlit;
    lamp.keepsPlaceOf = "props/road";
    lamp.replaces.clear();
    lamp.axes[0] = -1.0f;
    stage.scenery.push_back(lamp);
    StageLight light;
    light.position[0] = 10.5;
    light.reach = 30.0f;
    light.colour[0] = 2.5f;
    light.facing[2] = 1.0f;
    light.radius = 0.125f;
    light.dial = 1;
    light.share = 0.5f;
    light.fitting = 2;
    light.side = -1;
    stage.lights.push_back(light);
    stage.lampBeam.assign(StageFrame::lampBeamRows * StageFrame::lampBeamColumns * StageFrame::lampKinds, 0.0f);
    stage.lampBeam[5 * 52 + 3 * 4 + 1] = 0.75f;
    stage.lampBeamTilt = 0.25f;
    stage.groundLevel = -0.5f;
    stage.groundLevelVertices = 12;
    stage.hasRamp = true;
    stage.ramp[0] = -4000;
    stage.ramp[1] = 20000;
    stage.rampH = 256;
    stage.rampFar[1] = 16;
    stage.rampEvents = 7;
    stage.rampShare = 0.5;
    stage.rampDistinct = 2;
    stage.hasHaze = true;
    stage.haze[0] = 200;
    stage.hasFogBand = true;
    stage.fogBand = {100.0f, 900.0f, 1.5f, true, true, false};
    stage.groundReach = 4000.0f;
    stage.projection.present = true;
    stage.projection.h = 256.0f;
    stage.projection.centre[0] = 160.0f;
    stage.projection.centre[1] = 120.0f;
    stage.projection.area[2] = 319;
    stage.projection.area[3] = 239;
    stage.display = {true, 0, 8, 320, 240, true};
    FrameCamera camera;
    camera.hasRotation = true;
    camera.rotation[0] = camera.rotation[4] = camera.rotation[8] = 1.0f;
    camera.hasPosition = true;
    camera.position[1] = 2.5f;
    camera.lensH = 256;
    camera.lensOfx = -65536;
    stage.cameras.push_back(camera);
    stage.environment.present = true;
    stage.hasSky = true;
    stage.sky.name = "dusk";
    stage.sky.hash = 5;
    stage.sky.zenith[2] = 200;
    stage.sky.hasGround = true;
    stage.sky.ground[0] = 30;
    SkyRecord::Layer layer;
    layer.height = 100.0f;
    layer.towardSun[0] = 255;
    layer.turns = true;
    stage.sky.layers = {layer, layer};
    stage.sky.sunAt[1] = 12.5f;
    stage.sky.zenithAt = {{50.0f, {1, 2, 3}}};
    stage.sky.hazeAt = {{10.0f, 0.5f, 0.25f}};
    stage.sky.shape = SkyRecord::Shape::dome;
    stage.sky.domeFade = 0.5f;
    stage.sky.domeCorners.resize(8);
    stage.sky.domeCorners[4].direction[1] = 1.0f;
    stage.sky.domeCorners[4].colour[2] = 9;
    stage.skyMaskStated = true;
    stage.skyMaskRaised = true;
    stage.hasSunLight = true;
    stage.sun.world[0] = 0.6f;
    stage.sun.world[2] = 0.8f;
    stage.sun.colour[1] = 0.5f;
    stage.sun.angle[0] = 0.01f;
    stage.sun.power = 0.25f;
    stage.sun.primitives = 3;
    stage.sun.drawn = true;
    stage.sun.blend = 2;
    stage.sun.blendGiven = true;
    stage.hasSunRecord = true;
    SunRecord& record = stage.sunRecord;
    record.hasLight = true;
    record.lightVector[2] = -4096;
    record.discCorners[3][1] = -12;
    record.measuredAtH = 256;
    record.hasRules = true;
    record.span = 300;
    record.discPage = 0x1F;
    record.glowQuarter = 1;
    record.spriteSize = 16;
    record.elements = {{1, 2, 3, -4, 5}};
    record.greyRect[3] = -1;
    record.skyMul = 7;
    record.glareRules = true;
    record.glare[18] = -9;
    record.countsPerSecond = 60;
    record.turn = 4096;
    record.heldRanges = {{10, 20}, {-5, 5}};
    record.glareBase = true;
    record.hubColour[1] = 8;
    stage.sunRecordProfiles.resize(2);
    stage.sunRecordProfiles[1].fit[2] = 0.5f;
    stage.hasSunCorona = true;
    stage.sunCorona.where[0] = 0x1F;
    stage.sunCorona.fit[1] = 0.1f;
    stage.sunCorona.ok = true;
    stage.sunCorona.points[47].occ = 0.75f;
    stage.sunCorona.outlineSpan = 2;
    stage.sunCorona.outlineLevels = 2;
    stage.sunCorona.levels[1].value = 3.5f;
    stage.sunCorona.levels[1].samples[63] = 0.125f;
    return stage;
}

TEST(StageExportTest, AnExportedStageReadsBackAsTheSameStage)
{
    test::TempFolder folder("stage_export");
    const std::string out = folder / "out";
    const StageFrame stage = richStage();
    const SunRecord& record = stage.sunRecord;
    std::string reason;
    ASSERT_TRUE(exportStage(out, stage, reason)) << reason;
    const std::string text = fileText(out + "/stage.txt");
    EXPECT_NE(text.find("from game_frame\nframe 1234\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("scenery_replaces terrain_ground"), std::string::npos) << "the stage's own ground alone";
    EXPECT_NE(text.find("scenery_replaces none   # the title's classes it stands in for\n"), std::string::npos);
    EXPECT_NE(text.find("scenery_shown unlit props/road   # drawn only where the world is not lit by its own air, or "
                        "where what it keeps the place of did not read\n"),
              std::string::npos);
    EXPECT_NE(text.find("lamp_beam 1 20"), std::string::npos);
    EXPECT_EQ(text.find("lamp_beam 0 "), std::string::npos) << "a dial of nothing but 0 writes no line";
    EXPECT_NE(text.find("light 10.5 0.0 0.0 30 2.5 0 0 0.0000 0.0000 1.0000 0.125 0.0000 0.0000 0.0000 0.0000 1 0.5000 "
                        "2 -1\n"),
              std::string::npos);

    StageFrame back;
    ASSERT_TRUE(StageFrame::readStageTxt(out, back, &reason, nullptr)) << reason;
    EXPECT_EQ(back.frame, 1234u);
    EXPECT_EQ(back.worldClock, 20.5);
    EXPECT_EQ(back.terrainFolder, "terrain/hills");
    EXPECT_EQ(back.terrainHash, 99u);
    ASSERT_EQ(back.scenery.size(), 2u);
    EXPECT_EQ(back.scenery[0].replaces, std::vector<uint8_t>{8});
    EXPECT_EQ(back.scenery[1].name, "the lamp");
    EXPECT_TRUE(back.scenery[1].replaces.empty());
    EXPECT_EQ(back.scenery[1].shown, SceneryShown::unlit);
    EXPECT_EQ(back.scenery[1].keepsPlaceOf, "props/road");
    EXPECT_EQ(back.scenery[1].axes[0], -1.0f);
    ASSERT_EQ(back.lights.size(), 1u);
    EXPECT_EQ(back.lights[0].side, -1);
    EXPECT_EQ(back.lights[0].fitting, 2);
    EXPECT_EQ(back.lampBeam, stage.lampBeam);
    EXPECT_EQ(back.ramp[0], -4000);
    EXPECT_EQ(back.rampFar[1], 16);
    EXPECT_TRUE(back.hasHaze);
    EXPECT_TRUE(back.fogBand.radial);
    EXPECT_EQ(back.groundReach, 4000.0f);
    EXPECT_EQ(back.projection.centre[0], 160.0f);
    EXPECT_EQ(back.projection.area[3], 239);
    EXPECT_TRUE(back.display.depth24);
    ASSERT_EQ(back.cameras.size(), 1u);
    EXPECT_EQ(back.cameras[0].lensOfx, -65536);
    EXPECT_TRUE(back.environment.present);
    ASSERT_TRUE(back.hasSky);
    EXPECT_EQ(back.sky.name, "dusk");
    EXPECT_EQ(back.sky.hash, 5u);
    EXPECT_TRUE(back.sky.hasGround);
    ASSERT_EQ(back.sky.layers.size(), 2u);
    EXPECT_TRUE(back.sky.layers[1].turns);
    EXPECT_EQ(back.sky.sunAt[1], 12.5f);
    EXPECT_EQ(back.sky.hazeAt.size(), 1u);
    EXPECT_EQ(back.sky.shape, SkyRecord::Shape::dome);
    // Eight corners make two whole triangles; the rest is not written.
    ASSERT_EQ(back.sky.domeCorners.size(), 6u);
    EXPECT_EQ(back.sky.domeCorners[4].colour[2], 9);
    EXPECT_EQ(SkyRecord::hashOf(back.sky), [&] {
        SkyRecord six = stage.sky;
        six.domeCorners.resize(6);
        return SkyRecord::hashOf(six);
    }());
    EXPECT_TRUE(back.skyMaskRaised);
    ASSERT_TRUE(back.hasSunLight);
    EXPECT_EQ(back.sun.world[0], 0.6f);
    EXPECT_EQ(back.sun.colour[1], 0.5f);
    EXPECT_EQ(back.sun.angle[0], 0.01f);
    EXPECT_EQ(back.sun.primitives, 3u);
    EXPECT_EQ(back.sun.blend, 2);
    ASSERT_TRUE(back.hasSunRecord);
    EXPECT_TRUE(back.sunRecord.hasRules);
    EXPECT_TRUE(back.sunRecord.glareRules);
    EXPECT_EQ(back.sunRecord.discCorners[3][1], -12);
    EXPECT_EQ(back.sunRecord.elements.size(), 1u);
    EXPECT_EQ(back.sunRecord.glare[18], -9);
    EXPECT_EQ(back.sunRecord.heldRanges, record.heldRanges);
    EXPECT_EQ(back.sunRecord.hubColour[1], 8);
    ASSERT_EQ(back.sunRecordProfiles.size(), 2u);
    EXPECT_EQ(back.sunRecordProfiles[1].fit[2], 0.5f);
    EXPECT_FALSE(back.hasSunCore);
    ASSERT_TRUE(back.hasSunCorona);
    EXPECT_EQ(back.sunCorona.hash(), stage.sunCorona.hash());
    EXPECT_EQ(back.sunCorona.levels[1].samples[63], 0.125f);

    // The stage read back writes the same folder again, save that it now comes from one.
    const std::string again = folder / "again";
    ASSERT_TRUE(exportStage(again, back, reason)) << reason;
    std::string first = text;
    first.replace(first.find("from game_frame"), 15, "from stage_folder");
    EXPECT_EQ(fileText(again + "/stage.txt"), first);
    EXPECT_EQ(fileText(again + "/environment.txt"), fileText(out + "/environment.txt"));

    // Without a prepared atmosphere the environment an earlier export left is removed.
    StageFrame bare = stage;
    bare.environment.present = false;
    ASSERT_TRUE(exportStage(out, bare, reason)) << reason;
    EXPECT_FALSE(fs::exists(out + "/environment.txt"));
    ASSERT_TRUE(exportStage(out, bare, reason)) << "a missing file is no fault";

    // A prepared atmosphere with a value past its range is refused by name, the stage's own
    // file already written and no environment beside it.
    StageFrame wild = stage;
    wild.environment.medium.mieAsymmetry = 0.99f;
    EXPECT_FALSE(exportStage(out, wild, reason));
    EXPECT_EQ(reason, "environment value mie_asymmetry is outside its supported range");
    EXPECT_TRUE(fs::exists(out + "/stage.txt"));
    EXPECT_FALSE(fs::exists(out + "/environment.txt"));

    std::ofstream(folder / "file") << "x";
    EXPECT_FALSE(exportStage(folder / "file", stage, reason));
    EXPECT_EQ(reason, "cannot make " + (folder / "file"));

    // A write that fails leaves what was at the name and no part of the new file beside it.
    const fs::path blocked = folder / "blocked";
    fs::create_directories(blocked / "stage.txt");
    EXPECT_FALSE(exportStage(blocked.string(), stage, reason));
    EXPECT_EQ(reason.rfind("cannot write " + (blocked / "stage.txt").string() + ": ", 0), 0u) << reason;
    EXPECT_TRUE(fs::is_directory(blocked / "stage.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(blocked), fs::directory_iterator()), 1);
}

} // namespace
} // namespace qv
