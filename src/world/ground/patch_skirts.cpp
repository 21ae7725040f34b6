#include "world/ground/patch_skirts.h"

#include "world/ground/ground_patch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace qv {

namespace {

// A square of the patches' quadtree: its side and its corner in sides from the origin.
struct Square {
    float size = 0;
    int64_t x = 0, z = 0;
    bool operator==(const Square& o) const { return size == o.size && x == o.x && z == o.z; }
};

struct SquareHash {
    size_t operator()(const Square& s) const
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &s.size, sizeof bits);
        const uint64_t mixed = (uint64_t(s.x) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(s.z) * 0xC2B2AE3D27D4EB4Full) ^ bits;
        return size_t(mixed ^ (mixed >> 29));
    }
};

int64_t halfDown(int64_t v)
{
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

float spacingOf(const GroundPatch& p)
{
    return p.size / float(p.quads > 0 ? p.quads : 1);
}

class PatchSquares {
public:
    explicit PatchSquares(const std::vector<GroundPatch>& patches) : patches_(patches)
    {
        squares_.reserve(patches.size() * 2);
        for (size_t i = 0; i < patches.size(); ++i) {
            const GroundPatch& p = patches[i];
            if (!(p.size > 0))
                continue;
            squares_.emplace(squareOf(p), i);
            largest_ = std::max(largest_, p.size);
        }
    }

    static Square squareOf(const GroundPatch& p)
    {
        return {p.size, std::llround(double(p.x0) / p.size), std::llround(double(p.z0) / p.size)};
    }

    // Whether every patch across the side of `from` lies in its ring with its spacing, the side
    // wholly covered. The square beside it across side `side` is looked up, then (for the first
    // square) the larger squares holding it, then its two halves along the side, down to
    // halves no finer than the spacing.
    bool matches(const GroundPatch& from, int side) const
    {
        Square beside = squareOf(from);
        beside.x += side == 2 ? -1 : side == 3 ? 1 : 0;
        beside.z += side == 0 ? -1 : side == 1 ? 1 : 0;
        if (const GroundPatch* p = find(beside))
            return alike(*p, from);
        for (Square up = beside; up.size < largest_;) {
            up = {up.size * 2, halfDown(up.x), halfDown(up.z)};
            if (const GroundPatch* p = find(up))
                return alike(*p, from);
        }
        return halvesMatch(beside, from, side);
    }

private:
    const GroundPatch* find(const Square& s) const
    {
        const auto it = squares_.find(s);
        return it == squares_.end() ? nullptr : &patches_[it->second];
    }

    static bool alike(const GroundPatch& a, const GroundPatch& b)
    {
        return a.far == b.far && spacingOf(a) == spacingOf(b);
    }

    // The halves of `square` that touch the side of `from` (which faces its side opposite).
    bool halvesMatch(const Square& square, const GroundPatch& from, int side) const
    {
        const float half = square.size * 0.5f;
        if (half < spacingOf(from))
            return false; // a grid inside it is finer, or nothing lies there
        for (int k = 0; k < 2; ++k) {
            // Across side 0 the halves at the larger z face it, across side 2 those at the
            // larger x, and so on.
            const int64_t along = k;
            const int64_t facing = side == 0 || side == 2 ? 1 : 0;
            const bool acrossZ = side < 2;
            const Square child{half, square.x * 2 + (acrossZ ? along : facing),
                               square.z * 2 + (acrossZ ? facing : along)};
            const GroundPatch* p = find(child);
            if (p ? !alike(*p, from) : !halvesMatch(child, from, side))
                return false;
        }
        return true;
    }

    const std::vector<GroundPatch>& patches_;
    std::unordered_map<Square, size_t, SquareHash> squares_;
    float largest_ = 0;
};

} // namespace

void markPatchSkirts(std::vector<GroundPatch>& patches)
{
    const PatchSquares squares(patches);
    for (GroundPatch& p : patches) {
        p.skirts = 0;
        for (int side = 0; side < 4; ++side)
            if (!(p.size > 0) || !squares.matches(p, side))
                p.skirts = uint8_t(p.skirts | 1u << side);
    }
}

} // namespace qv
