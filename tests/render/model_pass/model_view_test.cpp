#include "render/model_pass/model_view.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ModelViewTest, WordsAndTheirViews)
{
    int32_t view = -1;
    EXPECT_TRUE(parseModelView("levels", view));
    EXPECT_EQ(view, 8);
    EXPECT_TRUE(parseModelView("normal_map", view));
    EXPECT_EQ(view, 24);
    EXPECT_TRUE(parseModelView("decal_density", view));
    EXPECT_EQ(view, 14);
    view = 3;
    EXPECT_FALSE(parseModelView("check", view));
    EXPECT_FALSE(parseModelView("Level", view));
    EXPECT_EQ(view, 3);
}

} // namespace
} // namespace qv
