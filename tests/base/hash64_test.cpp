#include "base/hash64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qv {
namespace {

TEST(Hash64Test, FixedVectors)
{
    std::vector<uint8_t> counting(40);
    for (size_t i = 0; i < counting.size(); ++i)
        counting[i] = uint8_t(i);
    const struct {
        const void* bytes;
        size_t length;
        uint64_t expected;
    } cases[] = {
        {"", 0, 0xC4873FE507FFE799ull},
        {"abc", 3, 0xFA2F2082D043EB8Dull},
        {counting.data(), counting.size(), 0xE3392DA6BDAFEFFEull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hash64(c.bytes, c.length, 0), c.expected) << c.length << " bytes";
}

TEST(Hash64Test, SeedAndEveryByteCount)
{
    std::vector<uint8_t> bytes(100, 0x5A);
    EXPECT_NE(hash64(bytes.data(), bytes.size(), 0), hash64(bytes.data(), bytes.size(), 1));
    // A flipped byte anywhere, in a block or in the tail, changes the hash.
    const uint64_t whole = hash64(bytes.data(), bytes.size(), 7);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] ^= 1;
        EXPECT_NE(hash64(bytes.data(), bytes.size(), 7), whole) << "byte " << i;
        bytes[i] ^= 1;
    }
}

} // namespace
} // namespace qv
