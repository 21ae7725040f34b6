#include "render/d3d12/device/d3d12_frame_choices.h"

#include "world/render_settings/map_settings.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace qv::test
