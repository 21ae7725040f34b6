// The presenting window's line of the reports.
#include "platform/child_windows_fake.h"
#include "platform/window_fake.h"
#include "render/present/present_window.h"
#include "render/reports/display_lines.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qv {
namespace {

TEST(SurfaceReportTest, NoneOrTheWindowItsStateSizeAndHost)
{
    plat::FakeChildWindows desktop;
    plat::ScopedChildWindows installed{desktop};
    plat::FakeWindow parent;
    parent.clientWidth = 640;
    parent.clientHeight = 360;
    PresentWindow surface;
    EXPECT_EQ(surfaceReport(surface), "surface: none");
    ASSERT_TRUE(surface.create(parent, nullptr));
    char handles[2][32];
    std::snprintf(handles[0], sizeof handles[0], "%p", static_cast<const void*>(surface.window()));
    std::snprintf(handles[1], sizeof handles[1], "%p", static_cast<const void*>(&parent));
    surface.hide();
    EXPECT_EQ(surfaceReport(surface),
              std::string("surface: ") + handles[0] + " hidden 640x360 over host " + handles[1]);
    surface.show();
    EXPECT_EQ(surfaceReport(surface), std::string("surface: ") + handles[0] + " shown 640x360 over host " + handles[1]);
}

} // namespace
} // namespace qv
