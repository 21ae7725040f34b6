#include "atmo_stage_fixture.h"

#include <gtest/gtest.h>

#include <future>

namespace qv {
namespace {

StageEnvironment preparedMedium()
{
    StageEnvironment medium;
    medium.present = true;
    medium.multipleScattering = 0.0f; // keeps the tables quick
    medium.medium.rayleighScale = 1.2f;
    medium.updateDigest();
    return medium;
}

TEST(AtmoAdoptionTest, MediumKeyIgnoresPresentationValues)
{
    const StageEnvironment base = preparedMedium();
    const uint64_t key = AtmoStage::mediumKey(base);
    using Change = void (*)(StageEnvironment&);
    const Change same[] = {
        [](StageEnvironment& e) { e.exposure = 3.0f; },
        [](StageEnvironment& e) { e.grade[1] = 0.5f; },
        [](StageEnvironment& e) { e.whiteBalance = 40.0f; },
        [](StageEnvironment& e) { e.lampDial[2] = 4.0f; },
        [](StageEnvironment& e) { e.metering = 1.0f; },
        [](StageEnvironment& e) { e.meteringHighPercent = 90.0f; },
        [](StageEnvironment& e) { e.sunElevation = -999.5f; }, // still unstated
    };
    for (Change change : same) {
        StageEnvironment e = base;
        change(e);
        EXPECT_EQ(AtmoStage::mediumKey(e), key);
    }
    const Change differ[] = {
        [](StageEnvironment& e) { e.medium.rayleighScale = 1.3f; },
        [](StageEnvironment& e) { e.paletteFidelity = 0.9f; },
        [](StageEnvironment& e) { e.mistExtinction = 0.001f; },
        [](StageEnvironment& e) { e.sunElevation = 12.0f; },
    };
    for (Change change : differ) {
        StageEnvironment e = base;
        change(e);
        EXPECT_NE(AtmoStage::mediumKey(e), key);
    }
}

TEST(AtmoAdoptionTest, PreparedMediumIsAdoptedUnchanged)
{
    AtmoStage::FitRequest request;
    request.record = twoLayerSky();
    request.altitudeUnits = 40.0f;
    request.metresPerUnit = 0.25f;
    request.sunElevation = 18.0f;
    request.sunColour = {1.0f, 0.9f, 0.8f};
    request.medium = preparedMedium();
    request.medium.mistExtinction = 0.001f;
    request.mistStrength = 0.5f;
    request.mistFloor = 7.0f;
    request.altitudeFromGame = true;
    const AtmoStage::FitResult result = AtmoStage::runFit(request);
    EXPECT_TRUE(result.fit.ok);
    EXPECT_FALSE(result.fit.sunFitted);
    EXPECT_EQ(result.fit.why, "prepared stage environment");
    EXPECT_EQ(result.fit.params.rayleighScale, 1.2f);
    EXPECT_EQ(result.fit.params.sunElevation, 18.0f);
    EXPECT_FLOAT_EQ(result.fit.params.mistExtinction, 0.0005f);
    EXPECT_EQ(result.fit.params.mistFloor, 7.0f);
    EXPECT_EQ(result.fit.params.mistHeight, request.medium.mistHeight);
    EXPECT_TRUE(result.fit.hasSunColour);
    EXPECT_EQ(result.fit.sunColour, request.sunColour);
    EXPECT_EQ(result.fit.recordHash, request.record.hash);
    EXPECT_FALSE(result.fit.samples.empty());
    EXPECT_TRUE(result.fit.modelLevels.empty()); // no residuals for a prepared medium
    EXPECT_EQ(result.model.transmittanceTable.size(), 98304u);
    EXPECT_EQ(result.model.multiScatteringTable.size(), 4096u);
    EXPECT_TRUE(result.altitudeFromGame);
    EXPECT_EQ(result.mediumHash, AtmoStage::mediumKey(request.medium));
    for (float t : result.fit.sunTransmittance) {
        EXPECT_GT(t, 0.0f);
        EXPECT_LT(t, 1.0f);
    }
}

TEST(AtmoAdoptionTest, AFittedSunIsRaisedToTheFloor)
{
    AtmoStage::FitRequest request;
    request.record = twoLayerSky();
    request.record.zenithAt.clear();
    request.altitudeUnits = 400.0f; // above every layer: few nodes, a quick fit
    request.metresPerUnit = 0.25f;
    request.sunElevation = 10.0f;
    request.sunGiven = true;
    request.sunFloor = 30.0f;
    const AtmoStage::FitResult result = AtmoStage::runFit(request);
    EXPECT_TRUE(result.fit.ok);
    EXPECT_FALSE(result.fit.sunFitted);
    EXPECT_EQ(result.fit.params.sunElevation, 30.0f);
    EXPECT_EQ(result.model.params.sunElevation, 30.0f);
    EXPECT_EQ(result.fit.recordHash, request.record.hash);
    EXPECT_EQ(result.model.transmittanceTable.size(), 98304u);
    EXPECT_EQ(result.mediumHash, AtmoStage::mediumKey(StageEnvironment{}));
}

TEST(AtmoAdoptionTest, AFitForAnotherMediumOrRecordIsRefused)
{
    AtmoStage stage;
    stage.record = twoLayerSky();
    stage.setMedium(preparedMedium());
    EXPECT_TRUE(stage.environmentPresent);

    struct Case {
        bool sameMedium;
        bool sameRecord;
        bool adopted;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        AtmoStage::FitResult result;
        result.fit.ok = true;
        result.fit.recordHash = c.sameRecord ? stage.record.hash : stage.record.hash + 1;
        result.mediumHash = c.sameMedium ? AtmoStage::mediumKey(stage.medium) : 1;
        std::promise<AtmoStage::FitResult> done;
        done.set_value(result);
        stage.task = done.get_future();
        stage.fitting = true;
        stage.newRecord = false;
        const int adopted = stage.fitsAdopted;
        stage.takeFitResult();
        EXPECT_FALSE(stage.fitting);
        EXPECT_EQ(stage.fitsAdopted - adopted, c.adopted ? 1 : 0);
        EXPECT_EQ(stage.newRecord, !c.adopted);
    }
    EXPECT_TRUE(stage.fitReady);
}

TEST(AtmoAdoptionTest, PresenceChangeClearsTheHeldSkyAndSun)
{
    AtmoStage stage;
    stage.hasRecord = stage.hasCamera = stage.sunMeasured = stage.sunColourSeen = true;
    stage.metering.exposure = 3.0f;
    StageEnvironment medium = preparedMedium();
    stage.setMedium(medium);
    EXPECT_FALSE(stage.hasRecord || stage.hasCamera || stage.sunMeasured || stage.sunColourSeen);
    EXPECT_EQ(stage.metering.exposure, -1.0f);

    // The same medium again changes nothing; a presentation change keeps the metering.
    stage.hasRecord = true;
    stage.metering.exposure = 3.0f;
    stage.setMedium(medium);
    medium.exposure = 2.0f;
    medium.updateDigest();
    stage.setMedium(medium);
    EXPECT_TRUE(stage.hasRecord);
    EXPECT_EQ(stage.metering.exposure, 3.0f);
    // Metering switched on starts it afresh.
    medium.metering = 1.0f;
    medium.updateDigest();
    stage.setMedium(medium);
    EXPECT_EQ(stage.metering.exposure, -1.0f);
}

TEST(AtmoAdoptionTest, CalibrationDifferencesWithoutAMedium)
{
    AtmoStage stage;
    prepareStage(stage);
    stage.applyFit(true);
    EXPECT_EQ(stage.fitSamplesAltitude, 40.0f);
    EXPECT_EQ(stage.fitLevels.size(), stage.fitSamples.size());
    EXPECT_EQ(stage.correction.rows, 13);
    EXPECT_EQ(stage.correction.table.size(), 13u * 96u);
    EXPECT_GT(stage.correction.worst, 0.0f);
    EXPECT_EQ(stage.sampleSets, 1);
    // Node 4 lies on the upper layer: its difference at heading 0 is the sample's own.
    for (size_t i = 0; i < stage.fitSamples.size(); ++i) {
        const SkySample& s = stage.fitSamples[i];
        if (s.node == 4 && s.azimuth == 0.0f) {
            EXPECT_FLOAT_EQ(stage.correction.cell(4, 0)[1], s.colour[1] - stage.fitLevels[i][1]);
        }
    }
    stage.applyFit(false); // not rendered: nothing changes
    EXPECT_EQ(stage.sampleSets, 1);
}

// With the stage's own medium the table holds ratios of recorded to modelled light,
// within 0 to 16; a fidelity of 0 makes every ratio 1.
TEST(AtmoAdoptionTest, CalibrationRatiosAreBounded)
{
    AtmoStage stage;
    prepareStage(stage);
    stage.medium = preparedMedium();
    stage.medium.paletteFidelity = 1.0f;
    stage.model.buildTransmittance();
    stage.applyFit(true);
    ASSERT_EQ(stage.correction.rows, 13);
    for (float ratio : stage.correction.table) {
        EXPECT_GE(ratio, 0.0f);
        EXPECT_LE(ratio, 16.0f);
    }
    EXPECT_GT(stage.correction.mean, 0.0f);
    EXPECT_LE(stage.correction.mean, stage.correction.worst);
    EXPECT_LE(stage.correction.worst, 16.0f);

    stage.medium.paletteFidelity = 0.0f;
    stage.applyFit(true);
    for (float ratio : stage.correction.table)
        ASSERT_EQ(ratio, 1.0f);
    EXPECT_EQ(stage.correction.mean, 1.0f);
}

} // namespace
} // namespace qv
