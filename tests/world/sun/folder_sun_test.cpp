#include "world/sun/folder_sun.h"

#include "sun_fixtures.h"
#include "temp_folder.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/stage_frame.h"
#include "world/sun/sun_glare.h"
#include "world/sun/sun_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace qv {
namespace {

// A folder frame holding the known record (and the known glare) on a straight camera 550
// above the water, a lens of 500 and a 320-wide picture: the straight camera of the tests.
StageFrame folderFrame()
{
    StageFrame stage;
    stage.sunRecord = test::knownRecord();
    stage.hasSunRecord = stage.sunRecordUsable = true;
    FrameCamera camera;
    camera.hasRotation = true;
    camera.rotation[0] = camera.rotation[4] = camera.rotation[8] = 1.0f;
    camera.hasPosition = true;
    camera.position[1] = -550.0f;
    stage.cameras.push_back(camera);
    stage.projection.present = true;
    stage.projection.h = 500.0f;
    stage.projection.area[2] = 319;
    stage.projection.area[3] = 239;
    // The disc's sprite: page 0x12 is 128,256 and palette 0x11 is 272,0; its texels hold
    // the disc's first corner (1, 2).
    SunProfile disc;
    disc.ok = true;
    const uint16_t where[8] = {128, 256, 272, 0, 0, 0, 16, 16};
    std::copy(where, where + 8, disc.where);
    stage.sunRecordProfiles.push_back(disc);
    return stage;
}

RendererOptions modernSun()
{
    RendererOptions options;
    options.sunMode = SunMode::modern;
    return options;
}

TEST(FolderSunTest, TheRecordOnTheFoldersCamera)
{
    const StageFrame stage = folderFrame();
    const RendererOptions options = modernSun();
    SunRecords store;
    FolderSun sun;
    sun.build(&options, stage, store);
    EXPECT_EQ(sun.text, "the sun from the folder's record on this camera (H 500, half-width 160; the record measured "
                        "at H 0): at 50,25 (S 75), 2 sprites, 10 with no profile in the folder (not drawn); the chain "
                        "at the law's own 4 (no random, no height); no glare in the record");
    // The disc with its sprite from the store, and the grey with none; the rays and the
    // chain have no sprite in the folder.
    ASSERT_EQ(sun.prims.size(), 2u);
    EXPECT_EQ(sun.prims[0].part, SunPrim::sunBody);
    EXPECT_EQ(sun.prims[0].x[0], 45);
    ASSERT_NE(sun.sprites[0], nullptr);
    EXPECT_EQ(sun.sprites[0], store.find(stage.sunRecordProfiles[0]));
    EXPECT_EQ(sun.prims[1].rect, 1);
    EXPECT_EQ(sun.sprites[1], nullptr);

    // A profile that was not fitted, or whose texels miss the corner, draws nothing.
    for (int change = 0; change < 2; ++change) {
        StageFrame unfit = folderFrame();
        if (change == 0)
            unfit.sunRecordProfiles[0].ok = false;
        else
            unfit.sunRecordProfiles[0].where[4] = 2;
        sun.build(&options, unfit, store);
        EXPECT_EQ(sun.prims.size(), 1u) << change;
    }
}

TEST(FolderSunTest, TheGlareOverWater)
{
    StageFrame stage = folderFrame();
    const SunRecord glare = test::glareRecord();
    SunRecord& r = stage.sunRecord;
    r.glareBase = r.glareRules = r.hubColourKnown = true;
    r.hubColour[0] = r.hubColour[1] = r.hubColour[2] = 200;
    std::copy(std::begin(glare.glare), std::end(glare.glare), r.glare);
    r.turn = glare.turn;
    r.countsPerSecond = 30;
    r.maskTest = true;
    stage.worldClock = 2.51;
    const RendererOptions options = modernSun();
    SunRecords store;
    FolderSun sun;
    sun.build(&options, stage, store);
    const std::string note = sun.text.substr(sun.text.find(';', sun.text.find("no height")));
    EXPECT_EQ(note, "; the glare at 50,250 (the camera 550 high, mirrored 500), axes 500 x 500, roll 0 (estimated), "
                    "counter 75, 2 quads under the mask test");
    ASSERT_EQ(sun.glare.size(), 2u);
    EXPECT_EQ(sun.glare[0].vertexColour[1][0], 193) << "200 cued by 500 >> 2: 200 - 200 x 125 / 4096, truncated";

    // The roll is the middle of the folder's compositions.
    FolderSun rolled;
    SunCamera camera;
    camera.rt[0][0] = camera.rt[1][1] = camera.rt[2][2] = 4096;
    camera.h = 500;
    EXPECT_NE(rolled.glareNote(stage, camera, {1, 0, 3}).find("roll 0 (one of several compositions)"),
              std::string::npos);
    EXPECT_NE(rolled.glareNote(stage, camera, {7}).find("roll 7 (the one composition)"), std::string::npos);

    // Too high above the water: the glare's own reason.
    stage.cameras[0].position[1] = -1200.5f;
    EXPECT_EQ(rolled.glareNote(stage, camera, {}), "; no glare at a height of 1201: the camera is above the glare's "
                                                   "ceiling");
}

TEST(FolderSunTest, WhyNothingIsDrawn)
{
    const RendererOptions options = modernSun();
    SunRecords store;
    const struct {
        const char* name;
        void (*change)(StageFrame&);
        const char* text;
    } cases[] = {
        {"no rules", [](StageFrame& s) { s.sunRecord.hasRules = false; }, "the folder's sun record cannot be run"},
        {"the reader's reason",
         [](StageFrame& s) {
             s.sunRecord.hasRules = false;
             s.missing(StagePart::sunRecord) = "the folder carries the sun's light but not all of its rules";
         },
         "the folder carries the sun's light but not all of its rules"},
        {"no projection", [](StageFrame& s) { s.projection.present = false; },
         "no camera with a rotation, or no projection, to run it on"},
        {"no rotation", [](StageFrame& s) { s.cameras[0].hasRotation = false; },
         "no camera with a rotation, or no projection, to run it on"},
        {"outside the window", [](StageFrame& s) { s.projection.area[2] = 59; },
         "outside the window the title draws its sun in; no glare in the record"},
        {"no glare rules",
         [](StageFrame& s) {
             s.sunRecord.glareBase = true;
             s.sunRecord.afterGrey = 0;
         },
         nullptr},
    };
    for (const auto& c : cases) {
        StageFrame stage = folderFrame();
        c.change(stage);
        FolderSun sun;
        sun.build(&options, stage, store);
        if (c.text) {
            EXPECT_EQ(sun.text, c.text) << c.name;
            EXPECT_TRUE(sun.prims.empty()) << c.name;
        } else {
            EXPECT_NE(sun.text.find("; the glare's rules are not in the folder"), std::string::npos) << sun.text;
        }
    }

    // Only the modern sun draws the folder's.
    RendererOptions console;
    FolderSun sun;
    sun.text = "stale";
    sun.build(&console, folderFrame(), store);
    EXPECT_TRUE(sun.text.empty());
}

TEST(FolderSunTest, ACraftedStageFileRunsClean)
{
    // Shift counts far outside 0 to 31, products past 32 bits, a camera higher than 32 bits
    // can say and a clock past any counter, all read from a stage file: the console's
    // arithmetic wraps and its shifter keeps the low five bits of a count.
    test::TempFolder folder{"crafted glare"};
    folder.write("stage.txt", "version 1\ntime 1e300\nprojection 500 160 120 0 0 319 239\n"
                              "camera_r 1 0 0 0 1 0 0 0 1\ncamera_pos 0 -3e9 0\ncamera_end\n"
                              "sun_record_light 100 50 1000 90 40 1000 110 40 1000 90 60 1000 110 60 1000\n"
                              "sun_record_word 1 2 300\n"
                              "sun_record_window 10 100 -2147483648\n"
                              "sun_record_disc 1 2 3 4 5 6 7\n"
                              "sun_record_glow 1 2 3 4 5 6 2147483647 -5 2147483647 99 2147483647 -2147483648 40\n"
                              "sun_record_chain 1 -2147483648 2147483647 2147483647 -2147483648 -7 2147483647 "
                              "2147483647 0 255 255 255 255 255 255 255 255\n"
                              "sun_record_element 1 0 3 -32768 -32768\n"
                              "sun_record_grey -2147483648 2147483647 -77 0 0 320 240 1\n"
                              "sun_record_sky 2147483647\n"
                              "sun_record_glare_base 1 200 200 200\n"
                              "sun_record_glare 2147483647 -2147483648 2147483647 2147483647 99 -2147483648 "
                              "2147483647 2147483647 -1 7 2147483647 -2147483648 77 -3 -1 2147483647 -1 2147483647 "
                              "40 1 2 3 85 1 2147483647\n"
                              "sun_record_roll 4096 100-200\n");
    StageFrame stage;
    std::string reason;
    ASSERT_TRUE(StageFrame::readStageTxt(folder.root().string(), stage, &reason, nullptr)) << reason;
    ASSERT_TRUE(stage.sunRecord.hasRules && stage.sunRecord.glareRules);
    const RendererOptions options = modernSun();
    SunRecords store;
    FolderSun sun;
    sun.build(&options, stage, store);
    EXPECT_NE(sun.text.find("; the glare at "), std::string::npos) << sun.text;
    EXPECT_NE(sun.text.find("(the camera 2147483647 high"), std::string::npos) << sun.text;
    EXPECT_NE(sun.text.find("counter 0, 3 quads under the mask test"), std::string::npos) << sun.text;
    EXPECT_EQ(sun.glare.size(), 3u) << "seven points: the fan stops short of the first";

    // The glare again from a given mirrored vector, and from a height the camera gives.
    SunCamera camera = test::straightCamera();
    camera.vectorGiven = true;
    camera.mirroredHeight = 0;
    camera.mirroredVector[0] = 100;
    camera.mirroredVector[2] = 1000;
    camera.roll = INT32_MIN;
    camera.counter = INT32_MAX;
    SunLawDraw draw;
    EXPECT_TRUE(buildSunGlare(stage.sunRecord, camera, draw, nullptr)) << draw.reason;
    camera.vectorGiven = false;
    camera.mirroredHeight = -1;
    camera.height = INT32_MIN;
    draw.reason.clear();
    const bool built = buildSunGlare(stage.sunRecord, camera, draw, nullptr);
    EXPECT_TRUE(built || !draw.reason.empty()) << "a failure says why";

    // A drawing area whose corners lie 32 bits apart: its spans wrap.
    folder.write("stage.txt", "version 1\nprojection 500 160 120 -2147483647 -2147483648 7 2147483647\n");
    StageFrame wide;
    ASSERT_TRUE(StageFrame::readStageTxt(folder.root().string(), wide, &reason, nullptr)) << reason;
    EXPECT_EQ(wide.projection.area[2], -2147483642);
    EXPECT_EQ(wide.projection.area[3], -1);
}

} // namespace
} // namespace qv
