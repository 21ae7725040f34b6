#include "atmo_stage_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace qv {
namespace {

constexpr float kQuarterTurn = 3.14159265f / 4.0f;

RendererOptions physicalSky()
{
    RendererOptions options;
    options.skyMode = SkyMode::physical;
    return options;
}

// A stage whose fit in use was made for its record, medium and sun floor: a frame asks for
// no fit unless a case changes something.
void settledStage(AtmoStage& stage, const RendererOptions& options)
{
    prepareStage(stage);
    stage.options = &options;
    stage.fitMediumHash = AtmoStage::mediumKey(stage.medium);
    stage.fitSunFloor = options.sunElevation;
    stage.fitMistStrength = options.skyMist;
    stage.fit.hasSunColour = false;
    stage.camera.hasPosition = false;
}

// A level camera looking along +z: rows right, up (y down in the world), forward.
void levelCamera(AtmoStage& stage)
{
    const float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(rotation, rotation + 9, stage.camera.rotation);
    stage.camera.hasRotation = true;
    stage.hasCamera = true;
}

// Vertices where the level camera sees the two layers' boundaries from an altitude: a pair
// 300 pixels apart per layer, in the colour the layer has at heading 30 (the sun at
// azimuth 30) with no glow.
std::vector<AtmoStage::DrawnSkyVertex> boundaryVertices(const SkyRecord& sky, float altitude, float apart = 300.0f)
{
    std::vector<AtmoStage::DrawnSkyVertex> out;
    for (const SkyRecord::Layer& layer : sky.layers) {
        const float tanE = (layer.height - altitude) / layer.distance;
        float colour[3];
        SkyRecord::bandColour(layer, 30.0f, colour, 0.0f);
        for (float x : {10.0f, 10.0f + apart}) {
            AtmoStage::DrawnSkyVertex v;
            v.x = x;
            v.y = 120.0f - 300.0f * tanE;
            v.centreX = 160.0f;
            v.centreY = 120.0f;
            v.focal = 300.0f;
            for (int c = 0; c < 3; ++c)
                v.colour[c] = uint8_t(colour[c] + 0.5f);
            out.push_back(v);
        }
    }
    return out;
}

TEST(AtmoFrameTest, RefitNamesTheFirstReasonThatHolds)
{
    struct Case {
        const char* name;
        std::function<void(AtmoStage&, RendererOptions&)> change;
        bool paintsSun;
        const char* reason; // empty: no fit asked for
    };
    const Case cases[] = {
        {"settled", [](AtmoStage&, RendererOptions&) {}, false, ""},
        {"new record", [](AtmoStage& s, RendererOptions&) { s.newRecord = true; }, false, "a new sky record"},
        {"no fit", [](AtmoStage& s, RendererOptions&) { s.fit.ok = false; }, false, "no fit yet"},
        {"identity", [](AtmoStage& s, RendererOptions&) { s.fit.recordHash ^= 1; }, false,
         "the record's identity moved"},
        {"medium", [](AtmoStage& s, RendererOptions&) { s.fitMediumHash ^= 1; }, false, "a new medium"},
        {"sun shown", [](AtmoStage& s, RendererOptions&) { s.fit.sunFitted = true; }, false,
         "the game has since shown where its sun is"},
        {"floor", [](AtmoStage&, RendererOptions& o) { o.sunElevation = 10.0f; }, false,
         "the sun's floor changed (modern.sun_elevation)"},
        {"painted", [](AtmoStage&, RendererOptions&) {}, true, "the game has since painted its sun"},
        {"painted and held", [](AtmoStage& s, RendererOptions&) { s.fit.hasSunColour = true; }, true, ""},
        {"game altitude",
         [](AtmoStage& s, RendererOptions&) {
             s.camera.hasPosition = true;
             s.camera.position[1] = -40.0f;
             s.gameAltitude = 5000.0f;
         },
         false, "the game's own sky has since stated the altitude"},
        {"altitude moved, held",
         [](AtmoStage& s, RendererOptions&) {
             s.fitAltitudeFromGame = true;
             s.camera.hasPosition = true;
             s.camera.position[1] = -100.0f;
         },
         false, ""},
        {"altitude moved, exact",
         [](AtmoStage& s, RendererOptions& o) {
             o.skyRefit = true;
             s.fitAltitudeFromGame = true;
             s.camera.hasPosition = true;
             s.camera.position[1] = -100.0f;
         },
         false, "the altitude moved and this host asks for a fit at the one it is at"},
        {"altitude within half a unit, exact",
         [](AtmoStage& s, RendererOptions& o) {
             o.skyRefit = true;
             s.fitAltitudeFromGame = true;
             s.camera.hasPosition = true;
             s.camera.position[1] = -40.4f;
         },
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RendererOptions options = physicalSky();
        AtmoStage stage;
        settledStage(stage, options);
        c.change(stage, options);
        stage.fitting = true; // a fit in flight: refit names its reason and starts nothing
        stage.reason = "-";
        const Rgb painted{1.0f, 0.8f, 0.5f};
        stage.refit(nullptr, c.paintsSun ? &painted : nullptr, 600);
        EXPECT_EQ(stage.reason, *c.reason ? c.reason : "-");
        EXPECT_FALSE(stage.newRecord);
        EXPECT_EQ(stage.frame, 600);
    }
}

TEST(AtmoFrameTest, PreparedMediumAsksOnlyWhenItsMistMoves)
{
    RendererOptions options = physicalSky();
    AtmoStage stage;
    settledStage(stage, options);
    StageEnvironment medium;
    medium.present = true;
    medium.sunElevation = 30.0f;
    medium.updateDigest();
    stage.setMedium(medium);
    stage.hasRecord = true;
    stage.hasCamera = true;
    stage.fitMediumHash = AtmoStage::mediumKey(medium);
    stage.fitSunFloor = -90.0f; // the medium states its sun, so modern.sun_elevation is not the floor
    options.sunElevation = 12.0f;
    stage.fitting = true;
    stage.refit(nullptr, nullptr, 1);
    EXPECT_EQ(stage.reason, "");
    EXPECT_EQ(stage.sunFloor(), -90.0f);

    stage.mistFloor = 3.0f;
    stage.refit(nullptr, nullptr, 2);
    EXPECT_EQ(stage.reason, "the mist's floor or its strength moved under the prepared medium");
    stage.reason.clear();
    stage.mistFloor = 0.0f;
    options.skyMist = 0.5f;
    stage.refit(nullptr, nullptr, 3);
    EXPECT_EQ(stage.reason, "the mist's floor or its strength moved under the prepared medium");
}

TEST(AtmoFrameTest, ANewRecordIsTakenOnItsSecondSight)
{
    RendererOptions options = physicalSky();
    AtmoStage stage;
    stage.options = &options;
    const SkyRecord first = twoLayerSky();
    SkyRecord second = first;
    second.zenith[0] = 61;
    second.hash = SkyRecord::hashOf(second);

    stage.takeSkyRecord(&first);
    EXPECT_TRUE(stage.hasRecord);
    EXPECT_TRUE(stage.newRecord);
    stage.newRecord = false;
    stage.takeSkyRecord(&second);
    EXPECT_EQ(stage.record.hash, first.hash);
    EXPECT_FALSE(stage.newRecord);
    EXPECT_EQ(stage.pendingHash, second.hash);
    // Not twice running: the record in use came between.
    stage.takeSkyRecord(&first);
    stage.takeSkyRecord(&second);
    EXPECT_EQ(stage.record.hash, first.hash);
    stage.takeSkyRecord(&second);
    EXPECT_EQ(stage.record.hash, second.hash);
    EXPECT_TRUE(stage.newRecord);

    // A record the fit in use was made for, taken while none is held, asks for nothing.
    AtmoStage fitted;
    fitted.options = &options;
    fitted.fit.ok = true;
    fitted.fit.recordHash = first.hash;
    fitted.fitMediumHash = AtmoStage::mediumKey(fitted.medium);
    fitted.takeSkyRecord(&first);
    EXPECT_TRUE(fitted.hasRecord);
    EXPECT_FALSE(fitted.newRecord);

    // Without the advanced sky no record is held.
    RendererOptions game;
    fitted.options = &game;
    fitted.takeSkyRecord(&first);
    EXPECT_FALSE(fitted.hasRecord);
}

TEST(AtmoFrameTest, ARecordIsDroppedAfterSeventeenBareFrames)
{
    RendererOptions options = physicalSky();
    AtmoStage stage;
    stage.options = &options;
    const SkyRecord sky = twoLayerSky();
    stage.takeSkyRecord(&sky);
    stage.hasCamera = true;
    for (int i = 0; i < 16; ++i)
        stage.takeSkyRecord(nullptr);
    EXPECT_TRUE(stage.hasRecord);
    // Drawn vertices keep it: the count starts again.
    stage.drawnSky.resize(3);
    stage.takeSkyRecord(nullptr);
    EXPECT_EQ(stage.drawnVertexCount, 3);
    EXPECT_EQ(stage.framesWithoutRecord, 0);
    for (int i = 0; i < 16; ++i)
        stage.takeSkyRecord(nullptr);
    EXPECT_TRUE(stage.hasRecord);
    stage.takeSkyRecord(nullptr);
    EXPECT_FALSE(stage.hasRecord);
    EXPECT_FALSE(stage.hasCamera);
}

TEST(AtmoFrameTest, TheDrawnSkyGivesTheAltitude)
{
    RendererOptions options = physicalSky();
    AtmoStage stage;
    stage.options = &options;
    stage.record = twoLayerSky();
    stage.hasRecord = true;
    levelCamera(stage);

    stage.drawnSky = boundaryVertices(stage.record, 40.0f);
    ASSERT_TRUE(stage.measureAltitude()) << stage.altitudeWhy;
    EXPECT_NEAR(stage.gameAltitude, 40.0f, 0.05f);
    EXPECT_EQ(stage.altitudeEstimates, 2);
    EXPECT_NEAR(stage.gameAltitudeSpread, 0.0f, 0.05f);
    EXPECT_EQ(stage.altitudeWhy, "");

    // Jumps: the first two are refused, the third is taken.
    stage.drawnSky = boundaryVertices(stage.record, 5000.0f);
    EXPECT_FALSE(stage.measureAltitude());
    EXPECT_EQ(stage.altitudeWhy, "5000.0 units rejected as a jump from 40.0");
    EXPECT_FALSE(stage.measureAltitude());
    EXPECT_EQ(stage.altitudeWhy, "5000.0 units rejected as a jump from 40.0");
    EXPECT_TRUE(stage.measureAltitude());
    EXPECT_NEAR(stage.gameAltitude, 5000.0f, 0.5f);
    EXPECT_EQ(stage.rejectedJumps, 0);

    // Boundaries too narrow to read, and colours nobody has.
    stage.drawnSky = boundaryVertices(stage.record, 5000.0f, 20.0f);
    EXPECT_FALSE(stage.measureAltitude());
    EXPECT_EQ(stage.altitudeWhy, "of 4 drawn vertices none carried a boundary's colour at heading 30 deg from the sun "
                                 "(2 boundaries matched, 2 of them on too narrow an edge)");
    for (AtmoStage::DrawnSkyVertex& v : stage.drawnSky)
        v.colour[1] = 0;
    EXPECT_FALSE(stage.measureAltitude());
    EXPECT_EQ(stage.altitudeWhy, "of 4 drawn vertices none carried a boundary's colour at heading 30 deg from the sun "
                                 "(0 boundaries matched, 0 of them on too narrow an edge)");

    // A camera rolled by 45 degrees measures nothing.
    const float c = std::cos(kQuarterTurn);
    const float rolled[9] = {c, c, 0, -c, c, 0, 0, 0, 1};
    std::copy(rolled, rolled + 9, stage.camera.rotation);
    stage.drawnSky = boundaryVertices(stage.record, 40.0f);
    EXPECT_FALSE(stage.measureAltitude());
    EXPECT_EQ(stage.altitudeWhy, "rolled 45.0 deg");
}

TEST(AtmoFrameTest, TheAltitudeFallsBackInOrder)
{
    RendererOptions options = physicalSky();
    AtmoStage stage;
    settledStage(stage, options);
    levelCamera(stage);
    stage.fitting = true;

    stage.drawnSky = boundaryVertices(stage.record, 40.0f);
    stage.refit(nullptr, nullptr, 1);
    EXPECT_STREQ(stage.altitudeSource, "the game's own sky boundaries");
    EXPECT_NEAR(stage.altitudeUnits, 40.0f, 0.05f);
    EXPECT_TRUE(stage.altitudeFromGame);
    EXPECT_EQ(stage.audit.vertices, 4);
    // The block is taken at the measured altitude.
    EXPECT_NEAR(stage.constants.atmoCam[0], 40.0f * 0.25f, 0.02f);

    stage.takeSkyRecord(&stage.record);
    stage.refit(nullptr, nullptr, 2);
    EXPECT_STREQ(stage.altitudeSource, "the game's own sky boundaries, held");
    stage.framesSinceAltitude = AtmoStage::heldAltitudeFrames;
    stage.takeSkyRecord(&stage.record);
    stage.refit(nullptr, nullptr, 3);
    EXPECT_STREQ(stage.altitudeSource, "unknown, taken as sea level");
    EXPECT_EQ(stage.altitudeUnits, 0.0f);
    EXPECT_FALSE(stage.altitudeFromGame);
    // The camera's estimate of the far geometry: its height over it when the camera stands
    // above it; a middle above the camera says nothing of the altitude.
    struct FarCase {
        float farHeight;
        const char* source;
        float altitude;
    };
    for (const FarCase& c : {FarCase{120.0f, "the height above the far geometry in view", 120.0f},
                             FarCase{-30.0f, "unknown, taken as sea level", 0.0f}}) {
        stage.camera.knowsFarHeight = true;
        stage.camera.farHeight = c.farHeight;
        stage.takeSkyRecord(&stage.record);
        stage.refit(nullptr, nullptr, 3);
        EXPECT_STREQ(stage.altitudeSource, c.source) << c.farHeight;
        EXPECT_EQ(stage.altitudeUnits, c.altitude) << c.farHeight;
        EXPECT_FALSE(stage.altitudeFromGame) << c.farHeight;
        EXPECT_EQ(stage.gameSkyOverCamera, -1e9f) << c.farHeight;
    }
    stage.camera.knowsFarHeight = false;

    stage.camera.hasPosition = true;
    stage.camera.position[1] = -55.0f;
    stage.drawnSky = boundaryVertices(stage.record, 40.0f);
    stage.refit(nullptr, nullptr, 4);
    EXPECT_STREQ(stage.altitudeSource, "the title's own camera");
    EXPECT_EQ(stage.altitudeUnits, 55.0f);
    EXPECT_NEAR(stage.gameSkyOverCamera, 40.0f - 55.0f, 0.05f);

    // A sun direction given measures the sun's elevation (y points down).
    const float sun[3] = {0.0f, -0.5f, 0.8660254f};
    stage.refit(sun, nullptr, 5);
    EXPECT_TRUE(stage.sunMeasured);
    EXPECT_NEAR(stage.measuredSunElevation, 30.0f, 1e-3f);
}

TEST(AtmoFrameTest, AScriptedFramesBlockAndAudit)
{
    RendererOptions options = physicalSky();
    AtmoStage stage;
    settledStage(stage, options);
    levelCamera(stage);
    stage.surfaceHeight = 2.0f;
    stage.mistFloor = 5.0f;
    stage.takeSkyRecord(&stage.record);
    stage.drawnSky = boundaryVertices(stage.record, 40.0f);
    stage.refit(nullptr, nullptr, 700);
    EXPECT_EQ(stage.reason, "");
    EXPECT_EQ(blockText(stage.constants), R"(atmoR0 1 0 0 0
atmoR1 0 1 0 0
atmoR2 0 0 1 0
atmoSun 0.453154 -0.422618 0.784886 24
atmoCam 10 0.25 6.36e+06 100000
atmoRay 7.5426e-06 1.76254e-05 4.303e-05 8000
atmoMie 3.996e-06 1200 0.76 1.11
atmoOzone 6.5e-07 1.881e-06 8.5e-08 0.5
atmoAmb 0.02 0.02 0.02 30
atmoGround 0.27451 0.313726 0.196078 1
atmoMisc 0 2.2 32 13
atmoExtra -1000 25000 15000 0
atmoVeil 3.31551e-06 38.2899 11.3099 0
atmoMist 0.0002 150 5 0.9
atmoTransport 1 0.25 1 0
atmoSolar 14721.5 0.00465 1 0
atmoOptics 0.01 0.0001 0 0
atmoGrade 1 1 1 24
atmoMist2 0 0 0 0
atmoSurface 2 -0.090877 -0.0454385 0
atmoCamera 0 0 0 0
atmoLook0 1 0 0 0
atmoLook1 0 1 0 0
atmoLook2 0 0 1 0
atmoLookInv0 1 0 0 0
atmoLookInv1 0 1 0 0
atmoLookInv2 0 0 1 0
atmoNodes 90 70.051 50.102 30.153
atmoNodes 10.204 7.65298 5.10199 2.55099
atmoNodes 0 -1 -2 -3
atmoNodes -4 -1000 -1000 -1000
atmoNodes -1000 -1000 -1000 -1000
atmoNodes -1000 -1000 -1000 -1000
atmoNodes -1000 -1000 -1000 -1000
atmoNodes -1000 -1000 -1000 -1000
)");
    char audit[160];
    std::snprintf(audit, sizeof audit,
                  "%d vertices: own heading mean %.2f worst %.2f, frame heading mean %.2f worst %.2f",
                  stage.audit.vertices, double(stage.audit.meanOwn), double(stage.audit.worstOwn),
                  double(stage.audit.meanFrame), double(stage.audit.worstFrame));
    EXPECT_STREQ(audit, "4 vertices: own heading mean 44.12 worst 77.79, frame heading mean 41.73 worst 65.77");
    EXPECT_EQ(stage.audit.worstEverFrame, 700);
}

// Runs frames of the stage until its fit in flight has been taken, waiting for the worker.
void frameUntilTaken(AtmoStage& stage, int32_t frame)
{
    ASSERT_TRUE(stage.fitting);
    ASSERT_EQ(stage.task.wait_for(std::chrono::seconds(120)), std::future_status::ready);
    stage.takeSkyRecord(&stage.record);
    stage.refit(nullptr, nullptr, frame);
}

TEST(AtmoFrameTest, AFitIsAdoptedAfterItsWorkerEnds)
{
    RendererOptions options = physicalSky();
    AtmoStage stage;
    stage.options = &options;
    const SkyRecord sky = twoLayerSky();
    stage.takeSkyRecord(&sky);
    levelCamera(stage);
    stage.refit(nullptr, nullptr, 10);
    EXPECT_EQ(stage.reason, "a new sky record");
    EXPECT_TRUE(stage.fitting);
    EXPECT_EQ(stage.fitStartFrame, 10);
    std::string why;
    EXPECT_TRUE(stage.isPending(&why));
    EXPECT_EQ(why, "the atmosphere is being fitted on a worker thread (a new sky record)");
    EXPECT_EQ(stage.fitsAdopted, 0);

    frameUntilTaken(stage, 11);
    EXPECT_FALSE(stage.fitting);
    EXPECT_EQ(stage.fitsAdopted, 1);
    EXPECT_EQ(stage.lastAdoptionFrame, 11);
    EXPECT_TRUE(stage.fit.ok) << stage.fit.why;
    EXPECT_EQ(stage.fit.recordHash, sky.hash);
    EXPECT_FALSE(stage.fit.sunFitted); // the record states its sun
    EXPECT_EQ(stage.fitSunFloor, options.sunElevation);
    EXPECT_EQ(stage.model.transmittanceTable.size(), 98304u);
    stage.drawEnabled = true;
    EXPECT_TRUE(stage.drawsFit());

    // The next frame has nothing to ask.
    stage.reason.clear();
    stage.takeSkyRecord(&sky);
    stage.refit(nullptr, nullptr, 12);
    EXPECT_EQ(stage.reason, "");
    EXPECT_FALSE(stage.fitting);
}

TEST(AtmoFrameTest, AFitMadeForAnotherRecordIsNotAdopted)
{
    RendererOptions options = physicalSky();
    AtmoStage stage;
    stage.options = &options;
    SkyRecord sky = twoLayerSky();
    stage.takeSkyRecord(&sky);
    levelCamera(stage);
    stage.refit(nullptr, nullptr, 1);
    ASSERT_TRUE(stage.fitting);
    sky.zenith[2] = 90;
    sky.hash = SkyRecord::hashOf(sky);
    stage.takeSkyRecord(&sky);
    stage.takeSkyRecord(&sky);
    ASSERT_EQ(stage.record.hash, sky.hash);
    frameUntilTaken(stage, 3);
    EXPECT_EQ(stage.fitsAdopted, 0);
    // Refused, so the frame asked again for the record now held.
    EXPECT_EQ(stage.reason, "a new sky record");
    EXPECT_TRUE(stage.fitting);
    frameUntilTaken(stage, 4);
    EXPECT_EQ(stage.fitsAdopted, 1);
    EXPECT_EQ(stage.fit.recordHash, sky.hash);
}

TEST(AtmoFrameTest, AFitThatThrowsGivesAFailedResult)
{
    RendererOptions options = physicalSky();
    AtmoStage stage;
    stage.options = &options;
    stage.fitBody = [](const AtmoStage::FitRequest&) -> AtmoStage::FitResult {
        throw std::runtime_error("no memory for the samples");
    };
    const SkyRecord sky = twoLayerSky();
    stage.takeSkyRecord(&sky);
    levelCamera(stage);
    stage.refit(nullptr, nullptr, 1);
    frameUntilTaken(stage, 2);
    EXPECT_EQ(stage.fitsAdopted, 1);
    EXPECT_FALSE(stage.fit.ok);
    EXPECT_EQ(stage.fit.why, "the atmosphere's fit stopped: no memory for the samples");
    // A failed fit is asked for again.
    EXPECT_EQ(stage.reason, "no fit yet");
    EXPECT_TRUE(stage.fitting);
    stage.task.wait();
}

TEST(AtmoFrameTest, AReadingWaitsFiveFrames)
{
    RendererOptions options = physicalSky();
    AtmoStage stage;
    settledStage(stage, options);
    StageEnvironment medium;
    medium.present = true;
    medium.metering = 1.0f;
    medium.updateDigest();
    stage.setMedium(medium);
    stage.fitMediumHash = AtmoStage::mediumKey(medium);
    stage.fitSunFloor = options.sunElevation;
    stage.hasRecord = true;
    stage.hasCamera = true;
    stage.fitting = true;
    ASSERT_TRUE(stage.metered());
    stage.metering.pending.push_back({20, -3.0f, 0});
    for (int frame = 20; frame < 25; ++frame) {
        stage.frameTime = float(frame) / 60.0f;
        stage.refit(nullptr, nullptr, frame);
        EXPECT_EQ(stage.metering.applied, 0u);
    }
    stage.refit(nullptr, nullptr, 25);
    EXPECT_EQ(stage.metering.applied, 1u);
    EXPECT_TRUE(stage.metering.pending.empty());
    EXPECT_FLOAT_EQ(stage.metering.lastTime, 20.0f / 60.0f); // the clock of the reading's frame
    EXPECT_EQ(stage.metering.firstFrame, 20);
    // The exposure on the frame is the metered one.
    stage.refit(nullptr, nullptr, 26);
    EXPECT_FLOAT_EQ(stage.constants.atmoSun[3], stage.metering.exposure);
}

// Each readiness switch stands for one thing the stage holds: the fit in use, a sun the
// record, the measure or the medium places, the title's record, the model's tables.
TEST(AtmoFrameTest, TheReadinessSwitchesSayWhatTheStageHolds)
{
    const RendererOptions options = physicalSky();
    struct Case {
        const char* name;
        std::function<void(AtmoStage&)> change;
        std::array<bool, 4> expected;
    };
    const Case cases[] = {
        {"a settled stage", [](AtmoStage&) {}, {true, true, true, true}},
        {"no fit in use", [](AtmoStage& s) { s.fit.ok = false; }, {false, true, true, true}},
        {"no sun anywhere",
         [](AtmoStage& s) { s.record.sunAt[1] = SkyRecord::sunUnstated; },
         {true, false, true, true}},
        {"the game showed its sun",
         [](AtmoStage& s) {
             s.record.sunAt[1] = SkyRecord::sunUnstated;
             s.sunMeasured = true;
         },
         {true, true, true, true}},
        {"the medium places the sun",
         [](AtmoStage& s) {
             s.record.sunAt[1] = SkyRecord::sunUnstated;
             s.medium.present = true;
             s.medium.sunElevation = 30.0f;
         },
         {true, true, true, true}},
        {"no record", [](AtmoStage& s) { s.hasRecord = false; }, {true, true, false, true}},
        {"no tables", [](AtmoStage& s) { s.model.multiScatteringTable.clear(); }, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        AtmoStage stage;
        settledStage(stage, options);
        stage.record.sunAt[1] = 25.0f;
        stage.model.multiScatteringTable.assign(4, 0.0f); // the fit's tables, as runFit builds them
        c.change(stage);
        stage.noteReadiness();
        EXPECT_EQ(stage.switches, c.expected) << c.name;
        EXPECT_EQ(stage.ready(), c.expected == (std::array<bool, 4>{true, true, true, true})) << c.name;
    }
}

} // namespace
} // namespace qv
