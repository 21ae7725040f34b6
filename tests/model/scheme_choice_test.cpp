#include "model/scheme_choice.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(SchemeChoiceTest, SchemesAreChosenByThePalettesTheyHold)
{
    const std::vector<uint64_t> a = {1, 2, 3}, b = {2, 3}, c = {9};
    const std::vector<uint64_t> empty;
    const std::vector<const std::vector<uint64_t>*> lists = {&a, nullptr, &b, &empty, &c};
    EXPECT_EQ(schemesHolding(lists, {2, 3}), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(schemesHolding(lists, {}), (std::vector<int32_t>{0, 2, 4}));

    struct Case {
        std::vector<uint64_t> sampled;
        int32_t current;
        int32_t picked;
        const char* status;
    };
    const std::vector<Case> cases = {
        {{1}, -1, 0, "the one scheme whose palettes hold the 1 it sampled"},
        {{7}, -1, 0, "no scheme's palettes hold the 1 it sampled: the first"},
        {{7, 8}, 4, 4, "no scheme's palettes hold the 2 it sampled: the one it was drawn as"},
        {{7}, 5, 0, "no scheme's palettes hold the 1 it sampled: the first"},
        {{2, 3}, 2, 2, "2 schemes' palettes hold the 2 it sampled: the one it was drawn as"},
        {{2, 3}, 4, 0, "2 schemes' palettes hold the 2 it sampled: the first of them"},
    };
    for (const Case& c : cases) {
        std::string status;
        EXPECT_EQ(pickScheme(lists, c.sampled, c.current, status), c.picked) << c.status;
        EXPECT_EQ(status, c.status);
    }
}

TEST(SchemeChoiceTest, NoLiveryTextsAndSelectNames)
{
    EXPECT_EQ(noLiveryText("", {}), "the title names no livery, and it sampled no palette; instead: ");
    EXPECT_EQ(noLiveryText("red", {0xAB, 1, 2, 3, 4}),
              "no livery of its package is named red, and none holds its 5 palettes: 00000000000000AB "
              "0000000000000001 0000000000000002 0000000000000003; instead: ");

    AircraftDescription description;
    AircraftDescription::Livery file, first, second;
    file.name = "file";
    file.select = {"blue"};
    first.name = "first";
    first.isFolder = true;
    first.select = {"red", "blue"};
    second = first;
    second.name = "second";
    description.liveries = {file, first, second};
    const AircraftDescription::Livery* found = findLiveryBySelect(description, "blue");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "first");
    EXPECT_EQ(findLiveryBySelect(description, ""), nullptr);
    EXPECT_EQ(findLiveryBySelect(description, "Blue"), nullptr);
}

} // namespace
} // namespace qv
