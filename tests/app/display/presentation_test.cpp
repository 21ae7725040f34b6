#include "app/display/presentation.h"

#include "fake_renderer.h"

#include <gtest/gtest.h>

using qv::Presentation;
using qv::test::CallLog;
using qv::test::FakeRenderer;

namespace {

struct Set {
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    Presentation set;
    int hookCalls = 0;

    // Names ending in '!' refuse to start.
    explicit Set(std::initializer_list<std::string> names)
    {
        for (std::string name : names) {
            std::string refusal;
            if (name.ends_with("!")) {
                name.pop_back();
                refusal = "no device";
            }
            set.add(std::make_unique<FakeRenderer>(name, log, std::set<std::string>{}, refusal));
        }
        set.setAccessHook([this] { ++hookCalls; });
    }
};

} // namespace

TEST(PresentationTest, ABackendThatCannotStartLeavesTheSetAndIsReportedOnce)
{
    Set s({"classic", "canvas", "d3d11!", "d3d12!"});
    s.set.currentIndex = 1;
    EXPECT_TRUE(s.set.ensureStarted(1));
    EXPECT_TRUE(s.set.ensureStarted(1)); // started once only
    EXPECT_FALSE(s.set.ensureStarted(2));
    EXPECT_FALSE(s.set.ensureStarted(2));
    EXPECT_EQ(s.set.names(), "classic, canvas");
    EXPECT_EQ(s.set.lastError, "d3d12 could not start: no device");
    EXPECT_EQ(s.set.notStarted, "d3d11: no device; d3d12: no device");
    EXPECT_EQ(*s.log, (CallLog{"canvas start", "d3d11 start", "d3d11 destroyed", "d3d12 start", "d3d12 destroyed"}));
}

TEST(PresentationTest, RemovingABackendBeforeTheCurrentKeepsTheCurrent)
{
    Set s({"classic!", "canvas", "d3d11"});
    s.set.currentIndex = 2;
    EXPECT_FALSE(s.set.ensureStarted(0));
    EXPECT_EQ(s.set.currentIndex, 1u);
    EXPECT_STREQ(s.set.current()->name(), "d3d11");
}

TEST(PresentationTest, SelectingByName)
{
    Set s({"classic", "canvas", "d3d11!"});
    ASSERT_TRUE(s.set.ensureStarted(0));
    s.log->clear();

    std::string error;
    EXPECT_TRUE(s.set.selectByName("canvas", &error));
    EXPECT_EQ(*s.log, (CallLog{"canvas start", "classic hide", "canvas show"}));
    s.log->clear();
    EXPECT_TRUE(s.set.selectByName("canvas", &error)); // already current: nothing happens
    EXPECT_TRUE(s.log->empty());

    EXPECT_FALSE(s.set.selectByName("d3d11", &error));
    EXPECT_EQ(error, "d3d11 could not start: no device");
    EXPECT_FALSE(s.set.selectByName("d3d11", &error));
    EXPECT_EQ(error, "no renderer named 'd3d11'; have classic, canvas");
    EXPECT_FALSE(s.set.selectByName("Canvas", &error));
    EXPECT_EQ(error, "no renderer named 'Canvas'; have classic, canvas");
    EXPECT_STREQ(s.set.current()->name(), "canvas");
    EXPECT_GT(s.hookCalls, 0);
}

TEST(PresentationTest, ANewAccessHookReplacesTheOneHeldAndAnEmptyOneLeavesNone)
{
    Set s({"classic"});
    int second = 0;
    s.set.setAccessHook([&second] { ++second; });
    s.set.touch();
    EXPECT_EQ(s.hookCalls, 0);
    EXPECT_EQ(second, 1);
    s.set.setAccessHook(nullptr);
    s.set.touch();
    EXPECT_NE(s.set.current(), nullptr);
    EXPECT_EQ(second, 1);
}

TEST(PresentationTest, TheSetGoesInItsOwnOrder)
{
    auto log = std::make_shared<CallLog>();
    {
        Presentation set;
        for (const char* name : {"classic", "canvas", "d3d11"})
            set.add(std::make_unique<FakeRenderer>(name, log));
    }
    EXPECT_EQ(*log, (CallLog{"classic destroyed", "canvas destroyed", "d3d11 destroyed"}));
}
