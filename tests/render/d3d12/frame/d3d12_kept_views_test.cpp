#include "render/d3d12/frame/d3d12_kept_views.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

KeptPictureViews::ViewRecord viewOf(uint8_t first)
{
    KeptPictureViews::ViewRecord view{};
    view[0] = first;
    return view;
}

TEST(KeptPictureViewsTest, EightAreKeptTheOldestDroppedAndARepeatUpdatedInPlace)
{
    KeptPictureViews kept;
    for (uint64_t picture = 1; picture <= 8; ++picture)
        kept.keep(picture, viewOf(uint8_t(picture)));
    ASSERT_EQ(kept.entries().size(), 8u);
    kept.keep(3, viewOf(33));
    ASSERT_EQ(kept.entries().size(), 8u);
    EXPECT_EQ(kept.entries()[2].picture, 3u) << "in place";
    EXPECT_EQ((*kept.find(3))[0], 33);

    kept.keep(9, viewOf(9));
    ASSERT_EQ(kept.entries().size(), 8u);
    EXPECT_EQ(kept.find(1), nullptr) << "the oldest dropped";
    EXPECT_EQ(kept.entries().front().picture, 2u);
    EXPECT_EQ(kept.entries().back().picture, 9u);
    EXPECT_EQ((*kept.find(9))[0], 9);
    EXPECT_EQ(kept.find(10), nullptr);
}

} // namespace
} // namespace qv::test
