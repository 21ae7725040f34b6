// The structure list each kind of city pass draws: the near list for the near colour pass
// and the near depth pass, the far list for the far passes, a cascade's own list up to the
// third cascade's.
#include "render/pass_prep/city_steps.h"

#include "world/ground/city_frame.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(CityStepsTest, EachKindDrawsItsOwnStructureList)
{
    struct Case {
        uint32_t kind, cascade;
        size_t list;
    };
    const Case cases[] = {{0, 0, kStructuresNear},         {5, 0, kStructuresNear},
                          {2, 0, kStructuresFar},          {3, 0, kStructuresFar},
                          {4, 0, kStructuresCascade0},     {4, 1, kStructuresCascade0 + 1},
                          {4, 2, kStructuresCascade0 + 2}, {4, 9, kStructuresCascade0 + 2}};
    for (const Case& c : cases)
        EXPECT_EQ(cityStructureList(c.kind, c.cascade), c.list) << c.kind << " " << c.cascade;
}

} // namespace
} // namespace qv::test
