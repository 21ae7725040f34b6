#include "model/gltf_failure.h"
#include "model/matrix4d.h"
#include "model/model_parameters.h"
#include "model/package_item_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv {
namespace {

TEST(Matrix4dTest, ProductTakesTheOtherOnTheLeft)
{
    Matrix4d scale, shift;
    for (int i = 0; i < 4; ++i) {
        scale.m[i][i] = i < 3 ? 2 : 1;
        shift.m[i][i] = 1;
    }
    shift.m[0][3] = 5;
    // shift.product(scale) = scale x shift: the shift is scaled too.
    EXPECT_EQ(shift.product(scale).m[0][3], 10);
    EXPECT_EQ(scale.product(shift).m[0][3], 5);
    EXPECT_EQ(scale.product(shift).m[0][0], 2);
}

TEST(ModelParameterTest, ValuesAreClampedToTheFirstOfTheirName)
{
    const std::vector<ModelParameter> parameters = {{"flap", 0, 1}, {"gear", -1, 1}, {"flap", 5, 6}};
    std::vector<float> values(3, 0.5f);
    setModelParameter(parameters, values, "flap", 3);
    setModelParameter(parameters, values, "gear", -4);
    setModelParameter(parameters, values, "rudder", 9);
    EXPECT_EQ(values, (std::vector<float>{1, -1, 0.5f}));
}

TEST(PackageItemOrderTest, GroupVisibilityPartAndFlags)
{
    struct Item {
        PackageItemRank rank;
        int name;
    };
    std::vector<Item> items = {
        {{1, false, 0}, 0},
        {{0, true, 0}, 1},
        {{0, false, 2}, 2},
        {{0, false, 1, true}, 3},
        {{0, false, 1, false, true}, 4},
        {{0, false, 1}, 5},
        {{0, false, 1}, 6},
    };
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return packageItemBefore(a.rank, b.rank); });
    std::vector<int> order;
    for (const Item& item : items)
        order.push_back(item.name);
    EXPECT_EQ(order, (std::vector<int>{5, 6, 4, 3, 2, 1, 0}));
}

TEST(GltfFailureTest, TheReasonNamesTheFile)
{
    std::string reason;
    EXPECT_FALSE((GltfFailure{&reason, "car.gltf"}.prefixMessage("no scene")));
    EXPECT_EQ(reason, "car.gltf: no scene");
    EXPECT_FALSE((GltfFailure{nullptr, "car.gltf"}.prefixMessage("no scene")));
}

} // namespace
} // namespace qv
