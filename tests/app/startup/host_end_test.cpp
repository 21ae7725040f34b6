#include "app/input/host_input.h"
#include "app/startup/host_setup.h"

#include "app/pacing/display_pacer.h"
#include "app/startup/host_fixture.h"
#include "app/startup/registry_catalogue.h"
#include "app/startup/stop_deadline.h"
#include "app/virtual_frame_source.h"
#include "platform/events.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qv::test {
namespace {

class StoppingInput : public HostInput {
public:
    void stopInput() override { ++stops; }
    int stops = 0;
};

TEST(HostEndTest, TheEndTakesTheRendererBackAndStopsWhatRuns)
{
    HostFixture fixture("");
    fixture.host.catalogue = std::make_unique<RegistryCatalogue>(ModelRegistry{}, nullptr);
    fixture.start();
    auto& first = static_cast<FakeRenderer&>(*fixture.host.presentation.renderers[0]);
    ASSERT_EQ(first.lent, fixture.host.catalogue.get());
    ASSERT_EQ(first.lentViews, fixture.host.catalogue.get());
    fixture.log->clear();
    fixture.recalls.clear();
    CallLog expected;
    for (size_t i = 0; i < fixture.host.presentation.renderers.size(); ++i)
        if (fixture.host.presentation.started[i])
            expected.push_back(std::string(fixture.host.presentation.renderers[i]->name()) + " stop");
    ASSERT_FALSE(expected.empty());

    VirtualFrameSource source{1'000'000'000};
    DisplayPacer pacer{source};
    pacer.setWorldMode(true); // the modern pacing sleeps precisely
    ASSERT_TRUE(pacer.clock().state().preciseSleeps);
    StoppingInput input;
    fixture.host.end(pacer, input);
    EXPECT_EQ(fixture.recalls, std::vector<std::string>{"the program's end"});
    EXPECT_FALSE(pacer.clock().state().preciseSleeps);
    EXPECT_EQ(*fixture.log, expected);
    EXPECT_EQ(input.stops, 1);
    // The catalogue and its package views are taken back from every renderer before they go.
    EXPECT_EQ(fixture.host.catalogue, nullptr);
    for (auto& renderer : fixture.host.presentation.renderers) {
        EXPECT_EQ(static_cast<FakeRenderer&>(*renderer).lent, nullptr) << renderer->name();
        EXPECT_EQ(static_cast<FakeRenderer&>(*renderer).lentViews, nullptr) << renderer->name();
    }
}

// The end under its bound: the renderer is asked back from a pictures' thread whose picture
// waits on a device that never finishes its queued work, and the program ends at the bound
// with the run's exit code instead of waiting; an end that comes within it leaves the
// program running, the bound disarmed as it goes.
TEST(HostEndTest, AnEndKeptWaitingByTheDeviceEndsTheProgramAtTheBound)
{
    const auto endUnder = [](bool deviceBusy) {
        HostFixture fixture("");
        fixture.start();
        plat::Event neverDone(plat::Event::Reset::manual, false);
        if (deviceBusy)
            fixture.host.hooks.recall = [&neverDone](const char*) { static_cast<void>(neverDone.wait()); };
        VirtualFrameSource source{1'000'000'000};
        DisplayPacer pacer{source};
        StoppingInput input;
        StopDeadline deadline;
        deadline.arm(deviceBusy ? 0.05 : 600.0, 7);
        fixture.host.end(pacer, input);
        return input.stops;
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(endUnder(true) + 100), testing::ExitedWithCode(7), "");
    EXPECT_EQ(endUnder(false), 1) << "the end ran out and the program goes on";
}

} // namespace
} // namespace qv::test
