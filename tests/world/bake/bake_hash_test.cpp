#include "world/bake/bake_hash.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace qv {
namespace {

std::vector<uint8_t> counting(size_t length)
{
    std::vector<uint8_t> bytes(length);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    return bytes;
}

std::vector<uint8_t> textBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// The digests below were worked out apart from this code, by following the hash's definition
// step by step in exact integer arithmetic masked to 64 bits: the lanes start at
// PRIME1 + PRIME2, PRIME2, 0 and -PRIME1; each whole 32-byte stripe folds its four
// little-endian words as L = rotl(L + W * PRIME2, 31) * PRIME1; the digest merges the four
// lanes whatever the length, adds the total, folds each left-over byte as
// h = rotl(h ^ b * PRIME5, 11) * PRIME1 and ends with the shifts by 33, 29 and 32.
TEST(BakeHashTest, DigestsMatchTheDefinitionWorkedByHand)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t digest;
    };
    const Case cases[] = {
        {"nothing, the lanes merged all the same", {}, 0x3fdf455f9dcf1e62ull},
        {"one byte", textBytes("a"), 0x722f437eb72ecc23ull},
        {"three bytes, all left over", textBytes("abc"), 0xc6286258a8ea2c6aull},
        {"one whole stripe", counting(32), 0xcbf59c5116ff32b4ull},
        {"a stripe and a byte", counting(33), 0x0c535d1acafb8eadull},
        {"three stripes and four bytes", counting(100), 0xf345880713d697dfull},
    };
    for (const Case& c : cases) {
        BakeHash hash;
        hash.update(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(hash.digest(), c.digest) << c.name;
    }
}

TEST(BakeHashTest, IsNotThePublishedDigest)
{
    // The published XXH64 of no bytes with seed 0; stored bakes carry the program's own.
    EXPECT_NE(BakeHash().digest(), 0xEF46DB3751D8E999ull);
}

TEST(BakeHashTest, PiecesGiveTheDigestOfTheWhole)
{
    const std::vector<uint8_t> bytes = counting(200);
    BakeHash whole;
    whole.update(bytes.data(), bytes.size());
    const size_t pieceSizes[] = {1, 3, 7, 31, 32, 33, 64, 65};
    for (size_t piece : pieceSizes) {
        BakeHash pieces;
        for (size_t at = 0; at < bytes.size(); at += piece)
            pieces.update(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(pieces.digest(), whole.digest()) << "pieces of " << piece;
    }
}

TEST(BakeHashTest, DigestLeavesTheStateAlone)
{
    const std::vector<uint8_t> bytes = counting(40);
    BakeHash hash;
    hash.update(bytes.data(), 20);
    const uint64_t first = hash.digest();
    EXPECT_EQ(hash.digest(), first);
    hash.update(bytes.data() + 20, 20);
    BakeHash whole;
    whole.update(bytes.data(), bytes.size());
    EXPECT_EQ(hash.digest(), whole.digest());
}

} // namespace
} // namespace qv
