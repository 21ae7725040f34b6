#include "formats/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

uint32_t crcOf(const std::string& text, uint32_t start = 0xFFFFFFFFu)
{
    return crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size(), start);
}

TEST(Crc32Test, CheckValuesOfTheReflectedPolynomial)
{
    const struct {
        std::string text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000},
        {"a", 0xE8B7BE43},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    for (const auto& c : cases)
        EXPECT_EQ(~crcOf(c.text), c.crc) << c.text;
}

// Eight bytes are taken at a time: a sum continued from any split point, and from any
// alignment of the bytes, is the sum of the whole.
TEST(Crc32Test, ContinuesAcrossEverySplit)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text.push_back(char(i * 37 + 11));
    const uint32_t whole = crcOf(text);
    for (size_t split = 0; split <= text.size(); ++split)
        EXPECT_EQ(crcOf(text.substr(split), crcOf(text.substr(0, split))), whole) << split;
}

} // namespace
} // namespace qv
