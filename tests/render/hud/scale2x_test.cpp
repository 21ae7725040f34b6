#include "render/hud/scale2x.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr uint32_t X = 0xFF0000FFu;
constexpr uint32_t Y = 0xFF00FF00u;
constexpr uint32_t Z = 0x80FFFFFFu;

TEST(Scale2xTest, DiagonalEdgesStaySharp)
{
    struct Case {
        const char* name;
        uint32_t width, height;
        std::vector<uint32_t> pixels;
        std::vector<uint32_t> out;
    };
    const std::vector<Case> cases = {
        {"one pixel", 1, 1, {X}, {X, X, X, X}},
        {"two different pixels side by side", 2, 1, {X, Y}, {X, X, Y, Y, X, X, Y, Y}},
        {"a checkerboard", 2, 2, {X, Y, Y, X}, {X, X, Y, Y, X, Y, X, Y, Y, X, Y, X, Y, Y, X, X}},
        {"a diagonal through a plain field", 3, 3, {X, Z, Z, Z, X, Z, Z, Z, X}, {X, X, Z, Z, Z, Z, X, Z, X, Z, Z, Z,
                                                                                 Z, X, X, X, Z, Z, Z, Z, X, X, X, Z,
                                                                                 Z, Z, Z, X, Z, X, Z, Z, Z, Z, X, X}},
        {"a plain column", 1, 3, {Y, Y, Y}, {Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> out{1, 2, 3};
        scale2x(c.pixels.data(), c.width, c.height, out);
        EXPECT_EQ(out, c.out) << c.name;
    }
}

} // namespace
} // namespace qv
