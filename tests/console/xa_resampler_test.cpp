#include <gtest/gtest.h>

#include <vector>

#include "console/xa_resampler.h"

namespace {

// Feeds an impulse of -32,768 at one input position and zeros elsewhere; each output then
// shows the negated tap that met the impulse.
std::vector<int16_t> impulseResponse(size_t impulseAt, size_t inputs)
{
    qv::XaResampler resampler;
    std::vector<int16_t> out;
    for (size_t i = 0; i < inputs; ++i) {
        const int16_t v = i == impulseAt ? int16_t(-32768) : int16_t(0);
        if (!resampler.push(v, int16_t(-v / 2)))
            continue;
        for (uint32_t k = 0; k < 7; ++k) {
            int16_t l, r;
            resampler.output(k, l, r);
            out.push_back(l);
        }
    }
    return out;
}

TEST(XaResamplerTest, SixInputsGiveSevenOutputsThroughTheTaps)
{
    const std::vector<int16_t> out = impulseResponse(0, 30);
    ASSERT_EQ(out.size(), 35u);
    // After 6 inputs the impulse is the 6th newest (tap 6), then taps 12, 18 and 24.
    const std::vector<int16_t> expected = {
        -10, 19, -31, 27, -107, 235, -347, 266, 67, -1272, 4532, -26516, -15367, 5882, -3021, 1471, -689, 227,
        -52, 23, -43, 16, -6,   2,   0,    0,   0,  0,     0,    0,      0,      0,    0,     0,    0,
    };
    EXPECT_EQ(out, expected);
}

TEST(XaResamplerTest, TapZeroMeetsTheInputThirtyTwoBack)
{
    const std::vector<int16_t> out = impulseResponse(4, 36);
    ASSERT_EQ(out.size(), 42u);
    const std::vector<int16_t> first = {0, 0, 1, -3, 8, -16, 35}; // tap 2
    const std::vector<int16_t> last = {0, 0, 0, 0, 1, -2, 5};     // tap 0
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 7), first);
    EXPECT_EQ(std::vector<int16_t>(out.end() - 7, out.end()), last);
}

TEST(XaResamplerTest, ClearEmptiesTheRingsAndRestartsThePhase)
{
    qv::XaResampler resampler;
    for (int i = 0; i < 4; ++i)
        resampler.push(12345, 12345);
    resampler.clear();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(resampler.push(0, 0));
    EXPECT_TRUE(resampler.push(0, 0));
    int16_t l, r;
    resampler.output(3, l, r);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0);
}

} // namespace
