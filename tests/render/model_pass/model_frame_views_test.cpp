#include "render/model_pass/model_frame_views.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// A placed model of an asset of the levels given, drawn at the level given.
PlacedModelView placedAt(const ModelAssetView& asset, int32_t level, int32_t shadowLevel)
{
    PlacedModelView view;
    view.asset = &asset;
    view.level = level;
    view.shadowLevel = shadowLevel;
    return view;
}

// The floor's map and reflection draw a placed model one level coarser than the world does,
// or at its shadow level when that is coarser, never past its asset's last level.
TEST(ModelFrameViewsTest, CoarsePassesDrawOneLevelCoarserOrTheShadowLevel)
{
    struct Case {
        int32_t levels, level, shadowLevel, limit;
    };
    for (const Case& c : std::vector<Case>{{4, 0, -1, 1},
                                           {4, 3, -1, 3},
                                           {4, 0, 2, 2},
                                           {4, 3, 1, 3},
                                           {4, 1, 7, 3},
                                           {1, 0, -1, 0},
                                           {1, 0, 2, 0}}) {
        ModelAssetView asset;
        asset.levels = c.levels;
        const PlacedModelView view = placedAt(asset, c.level, c.shadowLevel);
        EXPECT_EQ(view.lodLimit(), c.limit) << c.levels << " levels at " << c.level << " shadow " << c.shadowLevel;
    }
    EXPECT_EQ(PlacedModelView{}.lodLimit(), 0) << "no asset: one level";
}

// A self-shadow is drawn from the model's shadow level, never past its asset's last level,
// else from the level it draws; the report names the level only when one is given.
TEST(ModelFrameViewsTest, ASelfShadowIsDrawnFromTheShadowLevelWhenOneIsGiven)
{
    struct Case {
        int32_t levels, level, shadowLevel, drawn;
        const char* note;
    };
    for (const Case& c : std::vector<Case>{{4, 2, -1, 2, ""},
                                           {4, 0, 3, 3, " (from level 3)"},
                                           {4, 3, 1, 1, " (from level 1)"},
                                           {2, 0, 6, 1, " (from level 1)"},
                                           {1, 0, 2, 0, " (from level 0)"}}) {
        ModelAssetView asset;
        asset.levels = c.levels;
        const PlacedModelView view = placedAt(asset, c.level, c.shadowLevel);
        EXPECT_EQ(view.shadowDrawLevel(), c.drawn)
            << c.levels << " levels at " << c.level << " shadow " << c.shadowLevel;
        EXPECT_EQ(shadowLevelNote(view), c.note);
    }
}

} // namespace
} // namespace qv
