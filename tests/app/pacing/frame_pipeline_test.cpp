#include "app/pacing/frame_pipeline.h"

#include "app/display/presentation.h"
#include "app/pace_fakes.h"
#include "app/pacing/present_log.h"
#include "app/pacing/vblank_host.h"
#include "app/virtual_frame_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

// A host whose world, driver and window answer as the test says; what the pipeline tells
// it is kept.
struct TellingHost : VblankHost {
    bool world = false;
    VrrState driver = VrrState::Unanswered;
    bool covers = false;
    std::vector<std::string> told;

    bool worldByEngine(IRenderer&) override { return world; }
    VrrState askVrr() override
    {
        told.push_back("asked the driver");
        return driver;
    }
    bool coversItsMonitor() override
    {
        told.push_back("asked the window");
        return covers;
    }
    void noteSound(bool paced) override { told.push_back(paced ? "sound paced" : "sound unpaced"); }
    std::string driverWordText() override { return "the driver's word"; }
    std::string timingsText() override { return "the world's timings"; }
    void notePerfState(const std::string& threadNote, bool driverAsked) override
    {
        noted.push_back(threadNote + (driverAsked ? ", the driver asked" : ""));
    }
    // The run's notes asked for once a vblank: the pictures' thread's, and whether the driver
    // was asked.
    std::vector<std::string> noted;
};

struct Pipeline {
    test::VirtualFrameSource source{1'000'000'000};
    FramePipeline pipeline{source};
    Presentation set;
    std::shared_ptr<test::CallLog> calls = std::make_shared<test::CallLog>();
    test::RecordedPace record;
    TellingHost host;

    Pipeline()
    {
        // No swap chain: the host's clock paces each vblank.
        set.add(std::make_unique<test::PacedRenderer>("d3d11", calls));
        pipeline.attach(host, set, &record);
    }

    PublishedFrame frame(uint64_t number) const
    {
        PublishedFrame published;
        published.frame = number;
        published.vsync = true;
        published.hasCommands = number % 2 == 0;
        published.displayLine = int32_t(number % 3) * 240;
        return published;
    }

    void vblank(const PublishedFrame& published)
    {
        pipeline.markFrame(published.frame, 0.0);
        pipeline.paceVblank(published);
    }
};

TEST(FramePipelineTest, EachPacedVblanksSampleCarriesItsPublishedFrame)
{
    Pipeline p;
    for (uint64_t n = 1; n <= 4; ++n)
        p.vblank(p.frame(n));
    // The first tick has none before it to measure against.
    const FramePace& pace = p.pipeline.framePace();
    ASSERT_EQ(pace.count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const FramePace::Sample& s = pace.held(i);
        EXPECT_EQ(s.frame, uint64_t(i + 2));
        EXPECT_EQ(s.hasCommands, (i + 2) % 2 == 0);
        EXPECT_EQ(s.displayLine, (i + 2) % 3 * 240);
        EXPECT_NEAR(s.intervalMs, 16.667, 1e-9);
    }
    EXPECT_EQ(p.pipeline.pacedMs(), double(p.source.now()) / 1e6);
    EXPECT_EQ(p.record.times.size(), 4u);
    EXPECT_EQ(p.record.times.back().frame, 4u);
    EXPECT_EQ(p.calls->back(), "d3d11 present 0");
}

TEST(FramePipelineTest, ASlowPresentThatPosedTheWorldReportsTheHostsWorldTimings)
{
    Pipeline p;
    PresentLog& log = p.pipeline.pacer().presentLog();
    ASSERT_TRUE(log.asksPosing());
    const PresentStats stats;
    log.slowPresent(stats, 1, 2.0, 0.0, 0.0);
    log.slowPresent(stats, 2, 30.0, 1.5, 40.0);
    ASSERT_FALSE(p.record.events.empty());
    EXPECT_EQ(p.record.events[0], "the slow present's posing: the world's timings");
}

TEST(FramePipelineTest, TheDriverIsAskedOnlyForTheEnginesWorldWithVsyncAndVariableRefreshAuto)
{
    struct Case {
        bool world;
        bool vsync;
        int32_t vrr;
        VrrState driver;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {false, true, 0, VrrState::Active, {"sound paced"}},
        {true, false, 0, VrrState::Active, {"sound paced"}},
        {true, true, 1, VrrState::Active, {"sound paced"}},
        {true, true, 0, VrrState::Active, {"asked the driver", "sound paced"}},
        {true, true, 0, VrrState::OnUnsaid, {"asked the driver", "asked the window", "sound paced"}},
    };
    for (const Case& c : cases) {
        Pipeline p;
        p.host.world = c.world;
        p.host.driver = c.driver;
        PublishedFrame published = p.frame(1);
        published.vsync = c.vsync;
        published.vrr = c.vrr;
        p.vblank(published);
        EXPECT_EQ(p.host.told, c.told) << c.world << c.vsync << c.vrr;
        EXPECT_EQ(p.pipeline.driverAsked(), c.told.size() > 1);
        // Without a pictures' thread the note says it is off.
        EXPECT_EQ(p.host.noted, (std::vector<std::string>{c.told.size() > 1 ? "off, the driver asked" : "off"}));
        EXPECT_EQ(p.pipeline.pacer().state().vrrState, c.told.size() > 1 ? c.driver : VrrState::Unanswered);
    }
}

} // namespace
} // namespace qv
