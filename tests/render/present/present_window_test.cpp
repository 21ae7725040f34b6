#include "render/present/present_window.h"

#include "platform/child_windows_fake.h"
#include "platform/window_fake.h"

#include <gtest/gtest.h>

#include <thread>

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

TEST_F(PresentWindowTest, ShowsHidesAndSizesItsChild)
{
    PresentWindow surface;
    ASSERT_TRUE(surface.create(parent, nullptr));
    plat::FakeWindow& child = *desktop.children[0].window;
    EXPECT_FALSE(surface.visible());
    surface.show();
    EXPECT_TRUE(child.shown);
    EXPECT_TRUE(surface.visible());
    surface.hide();
    EXPECT_FALSE(child.shown);
    EXPECT_FALSE(surface.visible());
    EXPECT_FALSE(child.raised);

    surface.setClientSize(1280, 720);
    int32_t width = 0, height = 0;
    surface.clientSize(width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_FALSE(child.raised);
}

TEST_F(PresentWindowTest, TheChainFollowsTheParentOnTheMakingThreadAndTheWindowsOwnSizeElsewhere)
{
    PresentWindow surface;
    int32_t width = -1, height = -1;
    EXPECT_FALSE(surface.followParent(width, height)) << "no window";
    ASSERT_TRUE(surface.create(parent, nullptr));
    plat::FakeWindow& child = *desktop.children[0].window;
    parent.clientWidth = 800;
    parent.clientHeight = 600;
    ASSERT_TRUE(surface.followParent(width, height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(child.clientWidth, 800) << "the window takes the parent's size";
    EXPECT_EQ(child.clientHeight, 600);

    parent.clientWidth = 1024;
    parent.clientHeight = 768;
    bool followed = false;
    std::thread other([&] { followed = surface.followParent(width, height); });
    other.join();
    EXPECT_TRUE(followed);
    EXPECT_EQ(width, 800) << "another thread follows the window's own size";
    EXPECT_EQ(child.clientWidth, 800) << "and does not size it";

    parent.clientWidth = 0;
    EXPECT_FALSE(surface.followParent(width, height)) << "a parent with no client area";
    EXPECT_EQ(child.clientWidth, 800);
}

TEST_F(PresentWindowTest, OnlyTheThreadThatMadeItOwnsIt)
{
    PresentWindow surface;
    EXPECT_FALSE(surface.ownedByCallingThread());
    ASSERT_TRUE(surface.create(parent, nullptr));
    EXPECT_TRUE(surface.ownedByCallingThread());
    bool ownedElsewhere = true;
    std::thread other([&] { ownedElsewhere = surface.ownedByCallingThread(); });
    other.join();
    EXPECT_FALSE(ownedElsewhere);
    surface.destroy();
    EXPECT_FALSE(surface.ownedByCallingThread());
}

TEST_F(PresentWindowTest, WithoutAWindowItDoesNothing)
{
    PresentWindow surface;
    EXPECT_FALSE(surface);
    surface.show();
    surface.hide();
    surface.setClientSize(100, 100);
    int32_t width = -1, height = -1;
    surface.clientSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(surface.visible());
    surface.destroy();
    EXPECT_EQ(desktop.destroyed, 0u);
}

TEST(PresentWindowDesktopTest, TheDesktopsChildIsAWindowOfItsOwnOverTheParent)
{
    plat::FakeWindow parent;
    parent.clientWidth = 640;
    parent.clientHeight = 480;
    PresentWindow surface;
    std::string error;
    ASSERT_TRUE(surface.create(parent, &error)) << error;
    ASSERT_NE(surface.window(), nullptr);
    EXPECT_NE(surface.window(), &parent);
    EXPECT_TRUE(surface);
    EXPECT_EQ(&*surface, surface.window());
    int32_t width = 0, height = 0;
    surface.clientSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    surface.show();
    surface.hide();
    EXPECT_FALSE(surface.visible());
    surface.destroy();
    EXPECT_EQ(surface.window(), nullptr);
}

} // namespace
} // namespace qv
