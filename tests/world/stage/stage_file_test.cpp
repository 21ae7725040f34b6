#include "fixture_files.h"
#include "temp_folder.h"
#include "world/stage/stage_frame.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv {
namespace {

// Reads a stage folder holding the given stage.txt (and environment.txt when not empty).
struct StageCase {
    test::TempFolder folder{"stage"};
    StageFrame frame;
    std::string reason;

    bool read(const std::string& stage, const std::string& environment = "", const SceneryReader* models = nullptr)
    {
        folder.write("stage.txt", stage);
        if (!environment.empty())
            folder.write("environment.txt", environment);
        return StageFrame::readStageTxt(folder.root().string(), frame, &reason, models);
    }
};

const char* kEverything = R"(# A stage of the modern world.
# written by hand for the reader's test
# third header line
version 1
from game_frame
frame 1234
time 12.5
terrain ground
terrain_name Hill Town   
terrain_hash 987654321
scenery pkg/tower
scenery_name Tower	
scenery_at 10 20 30
scenery_axes 0 1 0 -1 0 0 0 0 1
scenery_units_per_metre 100
scenery_colour_scale 0.5
scenery_console 1
scenery_shown lit old tower
scenery_replaces terrain_ground, none, no_such_part
light 1 2 3 50 0.5 0.6 0.7 0 1 0 0.25 1 0 0 2 1 0.5 3 -1
lamp_beam_tilt 0.125
lamp_beam 2 20 1 2 3
ground_level -5.5 42
ramp 10 -20 30
ramp_far 1 2 3
ramp_events 99
ramp_share 0.75 4 1
haze 300 10 20
fog_band 10 200 1 radial own
ground_reach 1500
projection 256 160 120 32 16 352 256
display 0 8 320 240 1
camera_r 1 0 0 0 1 0 0 0 1
camera_lens 300 -65536 131072
camera_end
camera_r 0 0 1 0 1 0 -1 0 0
camera_pos 1 2 3
sky_name dusk
sky_zenith 10 20 30
sky_layer -100 0 0 1 2 3 4 5 6 1 0
sky_sun 45 30 1
sky_mask 1
sun_world 0 -1 0
sun_colour 1 0.9 0.8
sun_size 4 8 16
sun_angle 0.01 0.02 0.03
sun_power 2 3 1
sun_present 0
sun_blend 2
sun_core_fit 1 2 3
sun_corona_texels 10 5 4 1 9
sun_record_light 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15
)";

TEST(StageFileTest, ReadsEveryPartOfAFolder)
{
    StageCase c;
    c.folder.write("ground/terrain.txt", "terrain 1\n");
    ASSERT_TRUE(c.read(kEverything, "version 2\nexposure 2\nsun_elevation 12\n")) << c.reason;
    const StageFrame& f = c.frame;
    const std::string root = c.folder.root().string();
    EXPECT_EQ(f.source, StageSource::stageFolder);
    EXPECT_EQ(f.frame, 1234u);
    EXPECT_EQ(f.worldClock, 12.5);
    EXPECT_TRUE(f.hasTerrain);
    EXPECT_EQ(f.terrainFolder, root + "/ground");
    EXPECT_EQ(f.terrainName, "Hill Town");
    EXPECT_EQ(f.terrainHash, 987654321u);

    ASSERT_EQ(f.scenery.size(), 1u);
    const StageFrame::Scenery& s = f.scenery[0];
    EXPECT_EQ(s.path, "pkg/tower");
    EXPECT_EQ(s.name, "Tower");
    EXPECT_EQ(s.at[2], 30.0);
    EXPECT_EQ(s.axes[3], -1.0f);
    EXPECT_EQ(s.unitsPerMetre, 100.0f);
    EXPECT_EQ(s.colourScale, 0.5f);
    EXPECT_TRUE(s.console);
    EXPECT_EQ(s.shown, SceneryShown::lit);
    EXPECT_EQ(s.keepsPlaceOf, "old tower");
    EXPECT_EQ(s.replaces, std::vector<uint8_t>{8});
    EXPECT_EQ(s.resolvedPath, "") << "no packages are read without a scenery reader";

    ASSERT_EQ(f.lights.size(), 1u);
    const StageLight& l = f.lights[0];
    EXPECT_EQ(l.position[1], 2.0);
    EXPECT_EQ(l.reach, 50.0f);
    EXPECT_EQ(l.colour[2], 0.7f);
    EXPECT_EQ(l.facing[1], 1.0f);
    EXPECT_EQ(l.radius, 0.25f);
    EXPECT_EQ(l.glowU[0], 1.0f);
    EXPECT_EQ(l.glowV, 2.0f);
    EXPECT_EQ(l.dial, 1);
    EXPECT_EQ(l.share, 0.5f);
    EXPECT_EQ(l.fitting, 3);
    EXPECT_EQ(l.side, -1);
    EXPECT_EQ(f.lampBeamTilt, 0.125f);
    ASSERT_EQ(f.lampBeam.size(), 21u * 13 * 4);
    EXPECT_EQ(f.lampBeam[20 * 52 + 0 * 4 + 2], 1.0f);
    EXPECT_EQ(f.lampBeam[20 * 52 + 2 * 4 + 2], 3.0f);
    EXPECT_EQ(f.lampBeam[20 * 52 + 3 * 4 + 2], 0.0f);

    EXPECT_EQ(f.groundLevel, -5.5f);
    EXPECT_EQ(f.groundLevelVertices, 42u);
    EXPECT_TRUE(f.hasRamp);
    EXPECT_EQ(f.ramp[1], -20);
    EXPECT_EQ(f.rampH, 30u);
    EXPECT_EQ(f.rampFar[2], 3);
    EXPECT_EQ(f.rampEvents, 99u);
    EXPECT_EQ(f.rampShare, 0.75);
    EXPECT_EQ(f.rampDistinct, 4u);
    EXPECT_TRUE(f.rampOverflow);
    EXPECT_TRUE(f.hasHaze);
    EXPECT_EQ(f.haze[0], 44);
    EXPECT_TRUE(f.hasFogBand);
    EXPECT_TRUE(f.fogBand.radial);
    EXPECT_TRUE(f.fogBand.metricStated);
    EXPECT_TRUE(f.fogBand.ownColour);
    EXPECT_EQ(f.fogBand.end, 200.0f);
    EXPECT_EQ(f.groundReach, 1500.0f);

    EXPECT_TRUE(f.projection.present);
    EXPECT_EQ(f.projection.h, 256.0f);
    EXPECT_EQ(f.projection.yStretch, 1.0f);
    EXPECT_EQ(f.projection.centre[0], 128.0f);
    EXPECT_EQ(f.projection.centre[1], 104.0f);
    EXPECT_EQ(f.projection.area[0], 0);
    EXPECT_EQ(f.projection.area[1], 0);
    EXPECT_EQ(f.projection.area[2], 320);
    EXPECT_EQ(f.projection.area[3], 240);
    EXPECT_TRUE(f.display.present);
    EXPECT_EQ(f.display.y, 8);
    EXPECT_EQ(f.display.height, 240u);
    EXPECT_TRUE(f.display.depth24);

    ASSERT_EQ(f.cameras.size(), 2u);
    EXPECT_EQ(f.cameras[0].lensH, 300);
    EXPECT_EQ(f.cameras[0].lensOfx, -65536);
    EXPECT_EQ(f.cameras[0].lensOfy, 131072);
    EXPECT_FALSE(f.cameras[0].hasPosition);
    EXPECT_STREQ(f.cameras[0].status, "not attempted");
    EXPECT_EQ(f.cameras[0].lensEstimate[0], -1.0f);
    EXPECT_EQ(f.firstCamera(), &f.cameras[0]);
    EXPECT_EQ(f.firstPlacedCamera(), &f.cameras[1]);
    EXPECT_EQ(f.cameras[1].position[2], 3.0f);

    EXPECT_TRUE(f.hasSky);
    EXPECT_EQ(f.sky.name, "dusk");
    EXPECT_EQ(f.sky.zenith[2], 30);
    ASSERT_EQ(f.sky.layers.size(), 1u);
    EXPECT_TRUE(f.sky.layers[0].turns);
    EXPECT_FALSE(f.sky.layers[0].glows);
    EXPECT_EQ(f.sky.sunAt[0], 45.0f);
    EXPECT_EQ(f.sky.sunAt[1], 12.0f) << "the environment's elevation stands for the record's";
    EXPECT_TRUE(f.skyMaskStated);
    EXPECT_TRUE(f.skyMaskRaised);

    EXPECT_TRUE(f.hasSunLight);
    EXPECT_TRUE(f.sun.worldGiven);
    EXPECT_EQ(f.sun.world[1], -1.0f);
    EXPECT_EQ(f.sun.colour[2], 0.8f);
    EXPECT_EQ(f.sun.angle[1], 0.02f);
    EXPECT_EQ(f.sun.power, 2.0f);
    EXPECT_EQ(f.sun.opacity, 3.0f);
    EXPECT_EQ(f.sun.primitives, 1u);
    EXPECT_FALSE(f.sun.drawn) << "sun_present 0 overrides the power's count";
    EXPECT_EQ(f.sun.blend, 2);
    EXPECT_TRUE(f.hasSunCore);
    EXPECT_EQ(f.sunCore.fit[2], 3.0f);
    EXPECT_TRUE(f.hasSunCorona);
    EXPECT_EQ(f.sunCorona.whyNot, 6) << "9 is no why-not code";
    EXPECT_TRUE(f.sunCorona.ok);

    EXPECT_TRUE(f.sunRecord.hasLight);
    EXPECT_EQ(f.sunRecord.discCorners[3][2], 15);
    EXPECT_TRUE(f.hasSunRecord);
    EXPECT_TRUE(f.sunRecordUsable);
    EXPECT_FALSE(f.sunRecord.hasRules);

    EXPECT_TRUE(f.environment.present);
    EXPECT_EQ(f.environment.exposure, 2.0f);

    const char* present[] = {nullptr};
    for (StagePart part : {StagePart::cameras, StagePart::projection, StagePart::display, StagePart::ramp,
                           StagePart::hazeColour, StagePart::fogBand, StagePart::skyRecord, StagePart::sun,
                           StagePart::sunProfiles, StagePart::ground, StagePart::models})
        EXPECT_EQ(f.missing(part), present[0]) << int(part);
    EXPECT_STREQ(f.missing(StagePart::sunRecord), "the folder carries the sun's light but not all of its rules");
    EXPECT_STREQ(f.missing(StagePart::skyElements),
                 "a folder cannot yet carry the sky's own elements: they are screen positions of the frame that "
                 "drew them, and need re-deriving as world directions first");
}

TEST(StageFileTest, AnEmptyStageNotesEverythingItLacks)
{
    StageCase c;
    ASSERT_TRUE(c.read("version 1\n")) << c.reason;
    const StageFrame& f = c.frame;
    EXPECT_EQ(f.source, StageSource::stageFolder);
    EXPECT_FALSE(f.environment.present);
    EXPECT_EQ(f.sky.hash, 0u);
    const std::pair<StagePart, const char*> notes[] = {
        {StagePart::cameras, "the folder names no viewpoint"},
        {StagePart::projection, "the folder states no projection"},
        {StagePart::display, "the folder states no display rectangle"},
        {StagePart::ramp, "the folder states no depth-cue ramp"},
        {StagePart::hazeColour, "the folder names no haze colour"},
        {StagePart::fogBand, "the folder carries no band for the fog"},
        {StagePart::skyRecord, "the folder holds no sky record"},
        {StagePart::sun, "the folder holds no sun"},
        {StagePart::sunProfiles, "the folder holds no sun, so there is nothing for a curve to shape"},
        {StagePart::sunRecord,
         "the folder carries no record of the sun (written before it existed, or by a title with none)"},
        {StagePart::ground, "the folder names no ground"},
    };
    for (const auto& [part, text] : notes)
        EXPECT_STREQ(f.missing(part), text) << int(part);
    EXPECT_EQ(f.missing(StagePart::models), nullptr);
}

TEST(StageFileTest, RefusedFolders)
{
    struct Case {
        const char* stage; // null: no stage.txt at all
        const char* environment;
        std::string reason; // after the folder's path
    } cases[] = {
        {nullptr, "", "cannot open {}/stage.txt"},
        {"haze 1 2 3\n", "",
         "{}/stage.txt names no version, so this build cannot tell what it is (a stage written by this engine "
         "says `version 1`)"},
        {"version one\n", "",
         "{}/stage.txt names no version, so this build cannot tell what it is (a stage written by this engine "
         "says `version 1`)"},
        {"version 2\n", "", "{}/stage.txt says version 2, which this build does not read"},
        {"version 1\nversion 3\n", "", "{}/stage.txt says version 3, which this build does not read"},
        {"version 1\n", "version 2\ngamma 9\n", "{}/environment.txt:2: invalid environment directive gamma"},
        {"version 1\n", "gamma 2\n", "{}/environment.txt: missing version 2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reason);
        test::TempFolder folder("stage_refused");
        const std::string root = folder.root().string();
        if (k.stage)
            folder.write("stage.txt", k.stage);
        if (*k.environment)
            folder.write("environment.txt", k.environment);
        StageFrame frame;
        frame.frame = 5;
        std::string reason;
        EXPECT_FALSE(StageFrame::readStageTxt(root, frame, &reason, nullptr));
        std::string expected = k.reason;
        expected.replace(expected.find("{}"), 2, root);
        EXPECT_EQ(reason, expected);
        EXPECT_EQ(frame.frame, 0u);
        EXPECT_EQ(frame.source, StageSource::stageFolder);
    }
    StageCase c;
    EXPECT_FALSE(c.read("haze 1 2 3\ntime 4\n"));
    EXPECT_TRUE(c.frame.hasHaze) << "a frame without a version is still read whole";
    EXPECT_EQ(c.frame.worldClock, 4.0);
}

// One stage.txt after its version line, and what the frame must show for it.
struct LineCase {
    const char* lines;
    std::function<void(const StageFrame&)> check;
};

void runLineCases(const std::vector<LineCase>& cases)
{
    for (const LineCase& k : cases) {
        SCOPED_TRACE(k.lines);
        StageCase c;
        ASSERT_TRUE(c.read(std::string("version 1\n") + k.lines)) << c.reason;
        k.check(c.frame);
    }
}

TEST(StageFileTest, ToleratedAndMalformedLines)
{
    runLineCases({
        {"fog_band 10 200 1 Radial own\n",
         [](const StageFrame& f) {
             EXPECT_TRUE(f.fogBand.metricStated);
             EXPECT_FALSE(f.fogBand.radial);
         }},
        {"fog_band 10 200 1 unsaid hardware\n",
         [](const StageFrame& f) {
             EXPECT_TRUE(f.hasFogBand);
             EXPECT_FALSE(f.fogBand.metricStated);
             EXPECT_FALSE(f.fogBand.ownColour);
         }},
        {"fog_band 10 200 1 radial\n", [](const StageFrame& f) { EXPECT_FALSE(f.hasFogBand); }},
        {"light 0 0 0 5 1 1 1\n",
         [](const StageFrame& f) {
             ASSERT_EQ(f.lights.size(), 1u);
             EXPECT_EQ(f.lights[0].radius, 0.0f);
             EXPECT_EQ(f.lights[0].glowV, 0.0f);
             EXPECT_EQ(f.lights[0].dial, 0);
             EXPECT_EQ(f.lights[0].fitting, -1);
             EXPECT_EQ(f.lights[0].side, 1);
         }},
        {"light 0 0 0 0 1 1 1\nlight 0 0 0 5 1 1\n", [](const StageFrame& f) { EXPECT_TRUE(f.lights.empty()); }},
        {"light 0 0 0 5 1 1 1 0 1 0 2 9 9 9\n",
         [](const StageFrame& f) {
             ASSERT_EQ(f.lights.size(), 1u);
             EXPECT_EQ(f.lights[0].radius, 2.0f);
             EXPECT_EQ(f.lights[0].glowU[0], 0.0f) << "an incomplete rectangle is not taken";
         }},
        {"light 0 0 0 5 1 1 1 0 1 0 2 1 0 0 3 1 0.5 7 4\n",
         [](const StageFrame& f) {
             ASSERT_EQ(f.lights.size(), 1u);
             EXPECT_EQ(f.lights[0].fitting, 7);
             EXPECT_EQ(f.lights[0].side, 1);
         }},
        {"projection 256 160 120 0 0 320 240\n",
         [](const StageFrame& f) {
             EXPECT_EQ(f.projection.centre[0], 160.0f);
             EXPECT_EQ(f.projection.centre[1], 120.0f);
             EXPECT_EQ(f.projection.area[2], 320);
         }},
        {"projection 256 160 120 0 0 320\n", [](const StageFrame& f) { EXPECT_FALSE(f.projection.present); }},
        {"scenery_at 1 2 3\nscenery_name x\n", [](const StageFrame& f) { EXPECT_TRUE(f.scenery.empty()); }},
        {"scenery  \nscenery a\nscenery_at 4 5 x\nscenery_axes 1 2 3 4 5 6 7 8\nscenery_shown Lit\n",
         [](const StageFrame& f) {
             ASSERT_EQ(f.scenery.size(), 1u);
             EXPECT_EQ(f.scenery[0].at[0], 4.0);
             EXPECT_EQ(f.scenery[0].at[1], 5.0);
             EXPECT_EQ(f.scenery[0].at[2], 0.0);
             EXPECT_EQ(f.scenery[0].axes[0], 1.0f);
             EXPECT_EQ(f.scenery[0].axes[1], 0.0f);
             EXPECT_EQ(f.scenery[0].shown, SceneryShown::always);
             EXPECT_EQ(f.scenery[0].keepsPlaceOf, "");
         }},
        {"scenery a\nscenery_replaces none\n", [](const StageFrame& f) { EXPECT_TRUE(f.scenery[0].replaces.empty()); }},
        {"camera_pos 1 2 3\ncamera_lens 1 2 3\n", [](const StageFrame& f) { EXPECT_TRUE(f.cameras.empty()); }},
        {"camera_r 1 0 0 0 1 0 0 0 1\ncamera_r 1 0 0 0 1 0 0 0 1\ncamera_pos 1 2\n",
         [](const StageFrame& f) {
             ASSERT_EQ(f.cameras.size(), 2u);
             EXPECT_FALSE(f.cameras[1].hasPosition);
             EXPECT_EQ(f.firstPlacedCamera(), nullptr);
         }},
        {"camera_r 1 0 0 0 1 0 0 0\n", [](const StageFrame& f) { EXPECT_TRUE(f.cameras.empty()); }},
        {"lamp_beam 4 0 1\nlamp_beam 0 21 1\n", [](const StageFrame& f) { EXPECT_TRUE(f.lampBeam.empty()); }},
        {"lamp_beam 1 3 0.5\n",
         [](const StageFrame& f) {
             ASSERT_EQ(f.lampBeam.size(), 1092u);
             for (size_t i = 0; i < f.lampBeam.size(); ++i)
                 EXPECT_EQ(f.lampBeam[i], i == 3 * 52 + 1 ? 0.5f : 0.0f) << i;
         }},
        {"sun_blend 5\n", [](const StageFrame& f) { EXPECT_FALSE(f.sun.blendGiven); }},
        {"sun_world 0 1 0\nsun_power 1 1 1\n", [](const StageFrame& f) { EXPECT_TRUE(f.sun.drawn); }},
        {"sun_power 1 1 1\nsun_present 0\n",
         [](const StageFrame& f) { EXPECT_TRUE(f.sun.drawn) << "sun_present applies only to a given sun"; }},
        {"sun_world 0 1 0\nsun_core_fit 1 1 1\n",
         [](const StageFrame& f) {
             EXPECT_STREQ(f.missing(StagePart::sunProfiles),
                          "the folder carries the sun's light but not both of its curves");
         }},
        {"terrain none\n",
         [](const StageFrame& f) {
             EXPECT_TRUE(f.noTerrain);
             EXPECT_STREQ(f.missing(StagePart::ground), "the folder says this world has no ground (`terrain none`)");
         }},
        {"terrain   \n", [](const StageFrame& f) { EXPECT_FALSE(f.hasTerrain); }},
        {"terrain elsewhere/ground\n",
         [](const StageFrame& f) {
             EXPECT_TRUE(f.hasTerrain);
             EXPECT_EQ(f.terrainFolder, "elsewhere/ground") << "kept as written when the folder has no such ground";
         }},
        {"terrain /abs/ground\n", [](const StageFrame& f) { EXPECT_EQ(f.terrainFolder, "/abs/ground"); }},
        {"terrain ../../ground\n",
         [](const StageFrame& f) {
             EXPECT_FALSE(f.hasTerrain);
             EXPECT_STREQ(f.missing(StagePart::ground), "the folder names a ground outside itself, which is not read");
         }},
        {"haze#1 1 2 3\nhaze 1 2 3 # a note\n",
         [](const StageFrame& f) {
             EXPECT_TRUE(f.hasHaze);
             EXPECT_EQ(f.haze[2], 3);
         }},
        {"#haze 1 2 3\n\thaze 4 5 6\r\n", [](const StageFrame& f) { EXPECT_EQ(f.haze[0], 4); }},
        {"frame many\nframe 7\nframe x\nramp_events nine\n",
         [](const StageFrame& f) {
             EXPECT_EQ(f.frame, 0u);
             EXPECT_EQ(f.rampEvents, 0u);
         }},
        {"ground_reach -3\n", [](const StageFrame& f) { EXPECT_EQ(f.groundReach, -1.0f); }},
        {"no_such_directive 1 2 3\nfrom stage_folder\n",
         [](const StageFrame& f) { EXPECT_EQ(f.source, StageSource::stageFolder); }},
    });
}

TEST(StageFileTest, LinesOfNoKnownDirectiveAreCountedWithTheFirst)
{
    struct Case {
        std::string lines;
        uint32_t count;
        std::string first;
    };
    const Case cases[] = {
        {"# a note\n\n   \nhaze 1 2 3\n", 0, ""},
        // A known directive whose numbers do not parse is tolerated, not unknown.
        {"haze x y z\nframe many\nsky_nothing 1\ncamera_end\n", 0, ""},
        {"no_such_directive 1 2 3\nfrom stage_folder\n", 1, "line 2: `no_such_directive`"},
        // A file with a byte flipped here and there.
        {"haze 1 2 3\nbamp_far 256 192 512\nsamera_r 0 0 1\nskyOname x\n", 3, "line 3: `bamp_far`"},
        {"ter\x01rain ground\r\n", 1, "line 2: `ter\\x01rain`"},
        {"haze#1 1 2 3\n", 1, "line 2: `haze#1`"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines);
        StageCase c;
        ASSERT_TRUE(c.read("version 1\n" + k.lines)) << c.reason;
        EXPECT_EQ(c.frame.unknownLines, k.count);
        EXPECT_EQ(c.frame.firstUnknownLine, k.first);
    }
}

TEST(StageFileTest, SkyLines)
{
    runLineCases({
        {"sky_zenith 256 0 0\n",
         [](const StageFrame& f) {
             EXPECT_TRUE(f.hasSky);
             EXPECT_EQ(f.sky.zenith[0], 0);
         }},
        {"sky_zenith 1 2\n", [](const StageFrame& f) { EXPECT_FALSE(f.hasSky); }},
        {"sky_mask 0\n",
         [](const StageFrame& f) {
             EXPECT_FALSE(f.hasSky);
             EXPECT_TRUE(f.skyMaskStated);
             EXPECT_FALSE(f.skyMaskRaised);
         }},
        {"sky_shape domed\n",
         [](const StageFrame& f) {
             EXPECT_TRUE(f.hasSky);
             EXPECT_EQ(f.sky.shape, SkyRecord::Shape::dome);
         }},
        {"sky_shape layers\n",
         [](const StageFrame& f) {
             EXPECT_TRUE(f.hasSky);
             EXPECT_EQ(f.sky.shape, SkyRecord::Shape::layers);
         }},
        {"sky_hash banana\n",
         [](const StageFrame& f) {
             EXPECT_TRUE(f.hasSky);
             EXPECT_EQ(f.sky.hash, 0u);
         }},
        {"sky_hash 18446744073709551615\n", [](const StageFrame& f) { EXPECT_EQ(f.sky.hash, ~0ull); }},
        {"sky_dome_fade 2\n", [](const StageFrame& f) { EXPECT_EQ(f.sky.domeFade, 1.0f); }},
        {"sky_dome_fade -1\n", [](const StageFrame& f) { EXPECT_EQ(f.sky.domeFade, 0.0f); }},
        {"sky_dome 1 0 0 300 2 3 0 1 0 4 5 6 0 0 1 7 8 9\n",
         [](const StageFrame& f) {
             ASSERT_EQ(f.sky.domeCorners.size(), 3u);
             EXPECT_EQ(f.sky.domeCorners[0].colour[0], 255);
             EXPECT_EQ(f.sky.domeCorners[2].direction[2], 1.0f);
             EXPECT_EQ(f.sky.domeCorners[2].colour[2], 9);
         }},
        {"sky_dome 1 0 0 3 2 3 0 1 0 4 5 6 0 0 1 7 8\n",
         [](const StageFrame& f) { EXPECT_TRUE(f.sky.domeCorners.empty()); }},
        {"sky_ground 1 2 3\nsky_glow 4 5 6\nsky_zenith_at 10 1 2 3\nsky_haze_at 1 2 3\nsky_metres_per_unit 0.25\n",
         [](const StageFrame& f) {
             EXPECT_TRUE(f.sky.hasGround);
             EXPECT_EQ(f.sky.glow[2], 6.0f);
             ASSERT_EQ(f.sky.zenithAt.size(), 1u);
             EXPECT_EQ(f.sky.zenithAt[0].colour[1], 2);
             ASSERT_EQ(f.sky.hazeAt.size(), 1u);
             EXPECT_EQ(f.sky.hazeAt[0].weight, 3.0f);
             EXPECT_EQ(f.sky.metresPerUnit, 0.25f);
         }},
        {"sky_sun 10 20 0\n", [](const StageFrame& f) { EXPECT_EQ(f.sky.sunAt[1], 20.0f); }},
    });
}

TEST(StageFileTest, SpriteProfileLines)
{
    std::string level3 = "sun_core_level 3 0.5";
    for (int i = 0; i < 64; ++i)
        level3 += " " + std::to_string(i);
    runLineCases({
        {"sun_core_centre top edge\n",
         [](const StageFrame& f) {
             EXPECT_STREQ(f.sunCore.centre, "top edge");
             EXPECT_EQ(f.sunCore.centreAt[0], 0.5f);
             EXPECT_EQ(f.sunCore.centreAt[1], 0.0f);
         }},
        {"sun_core_centre somewhere\n",
         [](const StageFrame& f) {
             EXPECT_TRUE(f.hasSunCore);
             EXPECT_STREQ(f.sunCore.centre, "a centre this build does not name");
         }},
        {"sun_core_pt 48 1 1 1 1 1\n", [](const StageFrame& f) { EXPECT_FALSE(f.hasSunCore); }},
        {"sun_core_pt 47 1 2 3 4 5\n",
         [](const StageFrame& f) {
             EXPECT_EQ(f.sunCore.points[47].b, 3.0f);
             EXPECT_EQ(f.sunCore.points[47].occ, 5.0f);
         }},
        {"sun_core_outline 5 3 0.1\n", [](const StageFrame& f) { EXPECT_EQ(f.sunCore.outlineLevels, 0); }},
        {"sun_core_outline 4 15 0.1\n",
         [](const StageFrame& f) {
             EXPECT_EQ(f.sunCore.outlineSpan, 4);
             EXPECT_EQ(f.sunCore.outlineLevels, 15);
         }},
        {"sun_core_outline 2 3 0.1\nsun_core_level 3 1 2 3\n",
         [](const StageFrame& f) {
             EXPECT_EQ(f.sunCore.outlineSpan, 0);
             EXPECT_EQ(f.sunCore.levels[3].value, 0.0f);
         }},
        {(level3 + "\n").c_str(),
         [](const StageFrame& f) {
             EXPECT_EQ(f.sunCore.levels[3].value, 0.5f);
             EXPECT_EQ(f.sunCore.levels[3].samples[63], 63.0f);
         }},
        {"sun_corona_where 1 2 3 4 5 6 7 65537\nsun_corona_quality 0.5 0.25 7 8\n",
         [](const StageFrame& f) {
             EXPECT_EQ(f.sunCorona.where[7], 1);
             EXPECT_EQ(f.sunCorona.qualityCounts[1], 8u);
         }},
        {"sun_corona_unknown 1\n", [](const StageFrame& f) { EXPECT_FALSE(f.hasSunCorona); }},
    });
}

TEST(StageFileTest, SunRecordLines)
{
    const std::string six = "sun_record_window 1 2 3\nsun_record_disc 1 2 3 4 5 6 7\n"
                            "sun_record_glow 1 2 3 4 5 6 7 8 9 10 11 12 13\n"
                            "sun_record_chain 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n"
                            "sun_record_grey 1 2 3 4 5 6 7 8\nsun_record_sky 9\n";
    runLineCases({
        {"sun_record_roll 3 1-2 4-5 x 7-8\n",
         [](const StageFrame& f) {
             EXPECT_EQ(f.sunRecord.turn, 3);
             ASSERT_EQ(f.sunRecord.heldRanges.size(), 2u);
             EXPECT_EQ(f.sunRecord.heldRanges[1], std::make_pair(4, 5));
             EXPECT_FALSE(f.hasSunRecord);
         }},
        {(six + "sun_record_glare 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 1 -4\n"
                "sun_record_roll 4096\n")
             .c_str(),
         [](const StageFrame& f) {
             EXPECT_TRUE(f.hasSunRecord);
             EXPECT_TRUE(f.sunRecord.hasRules);
             EXPECT_TRUE(f.sunRecord.glareRules);
             EXPECT_EQ(f.missing(StagePart::sunRecord), nullptr);
             EXPECT_EQ(f.sunRecord.spriteSize, 17);
             EXPECT_EQ(f.sunRecord.glowQuarter, 13);
             EXPECT_EQ(f.sunRecord.greyRect[3], 7);
             EXPECT_EQ(f.sunRecord.glarePage, 23);
             EXPECT_TRUE(f.sunRecord.maskTest);
             EXPECT_EQ(f.sunRecord.countsPerSecond, -4);
         }},
        {"sun_record_window 1 2 3\nsun_record_disc 1 2 3 4 5 6 7\nsun_record_glow 1 2 3 4 5 6 7 8 9 10 11 12 13\n"
         "sun_record_chain 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\nsun_record_grey 1 2 3 4 5 6 7 8\n",
         [](const StageFrame& f) {
             EXPECT_FALSE(f.hasSunRecord);
             EXPECT_STREQ(f.missing(StagePart::sunRecord),
                          "the folder carries no record of the sun (written before it existed, or by a title with "
                          "none)");
         }},
        {"sun_record_element 1 2 3 -4 -5\nsun_record_element 1 2\nsun_record_glare_base 1 9 8 7\n"
         "sun_record_word 1 2 300\n",
         [](const StageFrame& f) {
             ASSERT_EQ(f.sunRecord.elements.size(), 1u);
             EXPECT_EQ(f.sunRecord.elements[0].place, -5);
             EXPECT_TRUE(f.sunRecord.glareBase);
             EXPECT_TRUE(f.sunRecord.hubColourKnown);
             EXPECT_EQ(f.sunRecord.hubColour[2], 7);
             EXPECT_TRUE(f.sunRecord.drawsDisc);
             EXPECT_EQ(f.sunRecord.measuredAtH, 300);
         }},
        {"sun_sprite07_where 1 2 3 4 5 6 7 8\nsun_sprite64_where 1 2 3 4 5 6 7 8\nsun_sprite_x 1\n"
         "sun_spriteA_where 1 2 3 4 5 6 7 8\n",
         [](const StageFrame& f) {
             ASSERT_EQ(f.sunRecordProfiles.size(), 8u);
             EXPECT_EQ(f.sunRecordProfiles[7].where[7], 8);
             EXPECT_EQ(f.sunRecordProfiles[0].where[7], 0);
         }},
    });
}

// Packages read by path: every path it was asked for, and a failure for names with "bad".
class FakeScenery : public SceneryReader {
public:
    mutable std::vector<std::string> asked;
    bool readPackage(const std::string& path, std::shared_ptr<const ModelPackage>&, std::vector<std::string>& files,
                     std::string& reason) const override
    {
        asked.push_back(path);
        if (path.find("bad") != std::string::npos) {
            reason = path.find("quiet") != std::string::npos ? "" : "it is damaged";
            return false;
        }
        files.push_back("model.gltf");
        return true;
    }
};

TEST(StageFileTest, SceneryPackagesResolveUnderTheFolder)
{
    StageCase c;
    const std::string root = c.folder.root().string();
    c.folder.write("pkg/tower/aircraft.txt", "aircraft 1\n");
    test::writeBytes(c.folder / "boxes.model", test::buildZip({{"aircraft.txt", {'a'}, false}}).bytes);
    FakeScenery models;
    ASSERT_TRUE(c.read("version 1\nscenery pkg/tower\nscenery boxes\nscenery elsewhere/thing\n"
                       "scenery /abs/thing\nscenery ../../../etc\nscenery bad_one\nscenery quiet_bad\n",
                       "", &models))
        << c.reason;
    const auto& s = c.frame.scenery;
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s[0].resolvedPath, root + "/pkg/tower");
    EXPECT_EQ(s[0].files, std::vector<std::string>{"model.gltf"});
    EXPECT_EQ(s[1].resolvedPath, root + "/boxes") << "an archive beside the name stands for it";
    EXPECT_EQ(s[2].resolvedPath, "elsewhere/thing");
    EXPECT_EQ(s[3].resolvedPath, "/abs/thing");
    EXPECT_EQ(s[4].why, "../../../etc lies outside the stage folder, which is not read");
    EXPECT_EQ(s[5].why, "it is damaged");
    EXPECT_EQ(s[6].why, "cannot read quiet_bad");
    EXPECT_EQ(models.asked.size(), 6u) << "the path that climbs out is never asked for";
}

TEST(SceneryShownTest, Words)
{
    constexpr auto untouched = SceneryShown(9); // a value no word gives
    const std::pair<const char*, SceneryShown> cases[] = {{"always", SceneryShown::always},
                                                          {"lit", SceneryShown::lit},
                                                          {"unlit", SceneryShown::unlit},
                                                          {"Lit", untouched},
                                                          {"", untouched},
                                                          {"lit ", untouched}};
    for (const auto& [word, expected] : cases) {
        SceneryShown shown = untouched;
        EXPECT_EQ(parseSceneryShown(word, shown), expected != untouched) << word;
        EXPECT_EQ(shown, expected) << word;
    }
}

} // namespace
} // namespace qv
