#include "platform/child_window.h"
#include "platform/child_windows.h"
#include "platform/surface.h"
#include "platform/window_fake.h"

#include <gtest/gtest.h>

namespace qv::plat {
namespace {

class ChildWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.clientWidth = 800;
        parent.clientHeight = 450;
    }

    ChildWindows& desktop = currentChildWindows();
    FakeWindow parent;
};

TEST_F(ChildWindowsTest, TheDesktopMakesAHiddenChildOverTheParentsClientArea)
{
    uint32_t error = 99;
    ASSERT_TRUE(desktop.registerClass("Surface", error));
    EXPECT_EQ(error, 0u);
    Window* child = desktop.createChild("Surface", parent, error);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(error, 0u);
    EXPECT_NE(child, &parent);
    auto* own = dynamic_cast<ChildWindow*>(child);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(&own->parent(), &parent);
    EXPECT_FALSE(child->visible());
    int32_t width = 0, height = 0;
    child->clientSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 450);
    desktop.destroyChild(*child);
}

TEST_F(ChildWindowsTest, EachChildIsItsOwnAndHidingOneLeavesTheOther)
{
    uint32_t error = 0;
    Window* first = desktop.createChild("Surface", parent, error);
    Window* second = desktop.createChild("Surface", parent, error);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    first->show();
    second->show();
    desktop.hideChild(*first);
    EXPECT_FALSE(first->visible());
    EXPECT_TRUE(second->visible());
    desktop.destroyChild(*first);
    EXPECT_TRUE(second->visible());
    desktop.destroyChild(*second);
}

TEST_F(ChildWindowsTest, AWindowNotMadeHereIsLeftAlone)
{
    parent.show();
    desktop.hideChild(parent);
    desktop.destroyChild(parent);
    EXPECT_TRUE(parent.visible());
}

TEST_F(ChildWindowsTest, AChildSizesItselfAndPresentsOnlyWhileShown)
{
    uint32_t error = 0;
    Window* child = desktop.createChild("Surface", parent, error);
    ASSERT_NE(child, nullptr);
    const struct {
        int32_t width, height;
        int32_t wantWidth, wantHeight;
    } sizes[] = {{320, 240, 320, 240}, {-5, 100, 0, 100}, {1920, 0, 1920, 0}};
    for (const auto& s : sizes) {
        child->setRect(Rect{0, 0, s.width, s.height}, false);
        int32_t width = -1, height = -1;
        child->clientSize(width, height);
        EXPECT_EQ(width, s.wantWidth);
        EXPECT_EQ(height, s.wantHeight);
    }
    Surface picture;
    child->present(picture);
    const auto hiddenPresents = parent.presents;
    child->show();
    child->present(picture);
    EXPECT_EQ(parent.presents, hiddenPresents + 1);
    desktop.destroyChild(*child);
}

TEST_F(ChildWindowsTest, AShownChildLendsItsParentsPixelsAndAHiddenOneNone)
{
    uint32_t error = 0;
    Window* child = desktop.createChild("Surface", parent, error);
    ASSERT_NE(child, nullptr);
    parent.lends = true;
    LentPicture lent;
    EXPECT_FALSE(child->lendPicture(lent));
    child->show();
    ASSERT_TRUE(child->lendPicture(lent));
    EXPECT_EQ(lent.pixels, parent.shownPicture.row(0));
    EXPECT_EQ(lent.width, 800);
    child->showLentPicture();
    EXPECT_EQ(parent.lentShows, 1u);
    desktop.destroyChild(*child);
}

} // namespace
} // namespace qv::plat
