#include "d3d12_gpu_rig.h"

#include "render/d3d12/device/d3d12_frame_choices.h"
#include "world/options/map_settings.h"

namespace qv::test {
namespace {

TEST(D3D12FrameChoicesTest, FramesInFlightFollowTheWordOrTheHostInterface)
{
    struct Case {
        const char* word; // null: no settings
        bool single;
        int frames;
        bool valid;
    };
    const Case cases[] = {
        {nullptr, false, 2, true}, {nullptr, true, 1, true}, {"auto", true, 1, true},  {"1", false, 1, true},
        {"2", true, 2, true},      {"3", false, 2, false},   {"Auto", true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word ? c.word : "no settings");
        const MapSettings settings(
            std::map<std::string, std::string>{{"renderer.frames_in_flight", c.word ? c.word : ""}});
        bool valid = false;
        EXPECT_EQ(framesInFlight(c.word ? &settings : nullptr, c.single, &valid), c.frames);
        EXPECT_EQ(valid, c.valid);
    }
    EXPECT_STREQ(featureLevelName(0xC200), "12_2");
    EXPECT_STREQ(featureLevelName(0xC000), "12_0");
    EXPECT_STREQ(featureLevelName(0xB100), "below 12_0");
}

TEST(D3D12FrameChoicesTest, TheShadingRateImageIsAskedForOnlyWhereTheTierTakesIt)
{
    for (const uint32_t tier : {0u, 1u, 2u})
        for (const bool on : {false, true}) {
            SCOPED_TRACE("tier " + std::to_string(tier) + (on ? ", on" : ", off"));
            plat::gfx::D3d12Config config = deviceConfig(tier != 0);
            config.shadingRateTier = tier;
            D3D12GpuRig rig(config, false);
            std::string error;
            ASSERT_TRUE(rig.gpu.checkFloor(&error)) << error;
            useShadingRateImage(rig.gpu, on);
            // The software device refuses any rate on tier 0 and combiners on tier 1.
            EXPECT_FALSE(rig.saidSomething("RSSetShadingRate"));
            EXPECT_EQ(rig.gpu.listOpen(), tier != 0) << "a tier-0 device's list is not even opened";
        }
}

} // namespace
} // namespace qv::test
