#include "base/mix_hash64.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(MixHash64Test, WholeWordsAndAZeroExtendedTail)
{
    struct Case {
        std::string bytes;
        uint64_t a, b;
    };
    const Case cases[] = {
        {"", mixHashStartA, mixHashStartB},
        {"abc", 0x9958392F9B2B31C0ull, 0x42D461003689A6EAull},
        {"abcdefgh", 0x87F73C0FE25318C4ull, 0x77EEDD1660FCDEC6ull},
        {"abcdefghij", 0x8EEB14F1823E939Eull, 0x8BBF0F0B233DA495ull},
        // The tail is padded with zero bytes, so these two mix the same word.
        {std::string("abc\0\0\0\0\0", 8), 0x9958392F9B2B31C0ull, 0x42D461003689A6EAull},
    };
    for (const Case& c : cases) {
        uint64_t a = mixHashStartA;
        uint64_t b = mixHashStartB;
        mixHash64(a, b, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(a, c.a) << c.bytes.size();
        EXPECT_EQ(b, c.b) << c.bytes.size();
    }
}

TEST(MixHash64Test, MixingInPiecesOfWholeWordsIsMixingAtOnce)
{
    const std::string text = "0123456789abcdefXYZ";
    uint64_t a1 = 1, b1 = 2, a2 = 1, b2 = 2;
    mixHash64(a1, b1, text.data(), text.size());
    mixHash64(a2, b2, text.data(), 8);
    mixHash64(a2, b2, text.data() + 8, text.size() - 8);
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(b1, b2);
}

} // namespace
} // namespace qv
