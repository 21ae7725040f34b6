#include "render/model_pass/show_kind_filter.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ShowKindFilterTest, EachLookDropsTheOtherLooksAlternatesInPlace)
{
    const ModelAssetView asset;
    std::vector<PlacedModelView> models(4);
    const uint8_t kinds[4] = {0, 1, 2, 3};
    for (size_t i = 0; i < models.size(); ++i) {
        models[i].asset = &asset;
        models[i].showKind = kinds[i];
    }
    struct Case {
        uint8_t keep;
        bool kept[4];
    };
    for (const Case& c : std::vector<Case>{{1, {true, true, false, false}},
                                           {2, {true, false, true, true}},
                                           {0, {true, true, true, true}}}) {
        std::vector<PlacedModelView> scratch;
        const std::vector<PlacedModelView>& drawn = withoutShowKind(models, c.keep, scratch);
        ASSERT_EQ(drawn.size(), 4u) << "dropped models keep their places";
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(drawn[i].asset != nullptr, c.kept[i]) << "keep " << int(c.keep) << " model " << i;
        EXPECT_EQ(&drawn == &models, c.keep == 0) << "the list itself only when nothing is dropped";
    }
    for (const PlacedModelView& model : models)
        EXPECT_EQ(model.asset, &asset) << "the list given is never changed";
    const std::vector<PlacedModelView> steady(2);
    std::vector<PlacedModelView> scratch;
    EXPECT_EQ(&withoutShowKind(steady, 1, scratch), &steady);
    EXPECT_TRUE(scratch.empty());
    // The list filtered in place, as an inset filters its own list.
    std::vector<PlacedModelView> own = models;
    EXPECT_EQ(&withoutShowKind(own, 1, own), &own);
    EXPECT_EQ(own[2].asset, nullptr);
    EXPECT_EQ(own[1].asset, &asset);
}

} // namespace
} // namespace qv
