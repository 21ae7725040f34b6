#include "render/present_window.h"

#include "platform/child_windows_fake.h"
#include "platform/window_fake.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

class PresentWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.clientWidth = 640;
        parent.clientHeight = 360;
    }

    plat::FakeChildWindows desktop;
    plat::ScopedChildWindows installed{desktop};
    plat::FakeWindow parent;
};

TEST_F(PresentWindowTest, MakesAChildOverTheParentsClientArea)
{
    PresentWindow surface;
    std::string error;
    ASSERT_TRUE(surface.create(parent, &error)) << error;
    EXPECT_EQ(surface.parent(), &parent);
    ASSERT_EQ(desktop.children.size(), 1u);
    EXPECT_EQ(surface.window(), desktop.children[0].window.get());
    EXPECT_EQ(desktop.children[0].className, "QVPresentSurface");
    EXPECT_EQ(desktop.children[0].parent, &parent);
    EXPECT_EQ(desktop.children[0].window->clientWidth, 640);
    EXPECT_EQ(desktop.children[0].window->clientHeight, 360);
}

TEST_F(PresentWindowTest, MakingItAgainLetsTheOldOneGoAndFindsTheClassRegistered)
{
    PresentWindow surface;
    ASSERT_TRUE(surface.create(parent, nullptr));
    desktop.refuseRegistration = 5; // only a class not yet registered could be refused
    ASSERT_TRUE(surface.create(parent, nullptr));
    EXPECT_EQ(desktop.children.size(), 1u);
    EXPECT_EQ(desktop.destroyed, 1u);
    EXPECT_EQ(desktop.registrations, 2u);
    EXPECT_EQ(surface.window(), desktop.children[0].window.get());
}

TEST_F(PresentWindowTest, FailuresNameTheStepAndTheDesktopsError)
{
    const struct {
        uint32_t refuseRegistration;
        uint32_t refuseCreation;
        const char* error;
    } cases[] = {
        {1410, 0, "cannot register the presenting window's class (error 1410)"},
        {0, 8, "cannot create the window the swap chain presents to (error 8)"},
    };
    for (const auto& c : cases) {
        plat::FakeChildWindows fresh;
        plat::ScopedChildWindows scoped{fresh};
        fresh.refuseRegistration = c.refuseRegistration;
        fresh.refuseCreation = c.refuseCreation;
        PresentWindow surface;
        std::string error;
        EXPECT_FALSE(surface.create(parent, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(surface.window(), nullptr);
        EXPECT_EQ(surface.parent(), nullptr);
    }
}

TEST_F(PresentWindowTest, AFailedRemakeLeavesNoWindowAndTheWindowGoesWithItsOwner)
{
    {
        PresentWindow surface;
        ASSERT_TRUE(surface.create(parent, nullptr));
        desktop.refuseCreation = 8;
        EXPECT_FALSE(surface.create(parent, nullptr));
        EXPECT_EQ(surface.window(), nullptr);
        EXPECT_TRUE(desktop.children.empty());
        ASSERT_TRUE(surface.create(parent, nullptr));
    }
    EXPECT_TRUE(desktop.children.empty());
    EXPECT_EQ(desktop.destroyed, 2u);
}

TEST(PresentWindowDesktopTest, TheDesktopsChildIsTheParentsClientArea)
{
    plat::FakeWindow parent;
    PresentWindow surface;
    std::string error;
    ASSERT_TRUE(surface.create(parent, &error)) << error;
    EXPECT_EQ(surface.window(), &parent);
}

} // namespace
} // namespace qv
