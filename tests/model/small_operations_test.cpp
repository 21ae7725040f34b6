#include "model/gltf_failure.h"
#include "model/matrix4d.h"
#include "model/model_pose.h"
#include "model/package_item_order.h"
#include "registry_fixture.h"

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

TEST(ModelParameterTest, ThePlacementHoldsEachValueToTheFirstControlOfItsName)
{
    AircraftDescription description;
    description.controls = {{"flap", 0, 1, 0.5f}, {"gear", -1, 1, 0.5f}, {"flap", 5, 6, 5.5f}};
    ModelRegistry::Entry entry;
    entry.stills = {{"flap", 3}, {"gear", -4}, {"rudder", 9}};
    ModelRegistry::Bind bind;
    bind.control = "gear";
    bind.channels.push_back({ModelRegistry::First, "speed", {0, 1}, {0, 10}});
    entry.binds = {bind};

    // The title's values are not live: the bound gear goes back to its rest, then the stills
    // hold; a name no control has changes nothing.
    std::vector<float> values;
    applyRegistryControls(description, entry, nullptr, values);
    EXPECT_EQ(values, (std::vector<float>{1, -1, 5.5f}));

    // Live: the bind's 10 is held to the gear's highest, and the stills are not the title's.
    values = {0.5f, 0.5f, 5.5f};
    const std::vector<NamedValue> title = {test::named("speed", 1)};
    applyRegistryControls(description, entry, &title, values);
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1, 5.5f}));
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
