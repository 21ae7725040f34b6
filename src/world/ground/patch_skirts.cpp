#include "world/ground/patch_skirts.h"

#include "world/ground/ground_patch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace qv {

void PatchHeights::at(float x, float z, float& low, float& high) const
{
    low = high = base;
    if (!codes || across == 0 || down == 0)
        return;
    // As the programs place the node, (xz - origin) / cell * perCell, and round it: halfway to
    // the even node. A point a rounding short of halfway may go either way on the device.
    const float nx = (x - originX) / cell * perCell, nz = (z - originZ) / cell * perCell;
    const auto nodes = [](float n, uint32_t count) {
        const float half = std::floor(n) + 0.5f;
        const bool either = n != half && std::fabs(n - half) <= 1e-5f * std::max(1.0f, std::fabs(n));
        const auto first = int64_t(either ? std::floor(n) : std::nearbyint(n));
        const int64_t last = either ? first + 1 : first;
        return std::array<int64_t, 2>{std::clamp<int64_t>(first, 0, int64_t(count) - 1),
                                      std::clamp<int64_t>(last, 0, int64_t(count) - 1)};
    };
    const std::array<int64_t, 2> columns = nodes(nx, across), rows = nodes(nz, down);
    uint16_t least = 0xFFFF, most = 0;
    for (int64_t j = rows[0]; j <= rows[1]; ++j)
        for (int64_t i = columns[0]; i <= columns[1]; ++i) {
            const uint16_t code = codes[size_t(j) * across + size_t(i)];
            least = std::min(least, code);
            most = std::max(most, code);
        }
    low = float(least) * step + base;
    high = float(most) * step + base;
}

uint8_t skirtCodeFor(float depth, float size, bool hangs)
{
    if (!(depth > 0) && !hangs)
        return 0;
    // A little over the depth: the programs' power of two is not exact to the last bit.
    const float wanted = depth * 1.001f;
    for (uint8_t code = 1; code < GroundPatch::kLongestSkirt; ++code)
        if (skirtHang(code, size) >= wanted)
            return code;
    return GroundPatch::kLongestSkirt;
}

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

float spacingOf(const GroundPatch& p)
{
    return p.size / float(p.quads > 0 ? p.quads : 1);
}

int64_t halfDown(int64_t v)
{
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

Square squareOf(const GroundPatch& p)
{
    return {p.size, std::llround(double(p.x0) / p.size), std::llround(double(p.z0) / p.size)};
}

// The patches of the quadtree by their squares, and the squares that hold smaller patches.
class PatchSquares {
public:
    explicit PatchSquares(const std::vector<GroundPatch>& patches) : patches_(patches)
    {
        squares_.reserve(patches.size() * 2);
        for (size_t i = 0; i < patches.size(); ++i)
            if (patches[i].size > 0) {
                squares_.emplace(squareOf(patches[i]), i);
                largest_ = std::max(largest_, patches[i].size);
            }
        for (const auto& [square, index] : squares_)
            for (Square up = square; up.size < largest_;) {
                up = {up.size * 2, halfDown(up.x), halfDown(up.z)};
                if (!holders_.insert(up).second)
                    break;
            }
    }

    // Calls `visit` with each patch across side `side` of `from` (in no order), or null for a
    // part of it no patch borders.
    template <typename Visit>
    void across(const GroundPatch& from, int side, const Visit& visit) const
    {
        Square beside = squareOf(from);
        beside.x += side == 2 ? -1 : side == 3 ? 1 : 0;
        beside.z += side == 0 ? -1 : side == 1 ? 1 : 0;
        if (const GroundPatch* p = find(beside))
            return visit(p);
        for (Square up = beside; up.size < largest_;) {
            up = {up.size * 2, halfDown(up.x), halfDown(up.z)};
            if (const GroundPatch* p = find(up))
                return visit(p);
        }
        below(beside, side, visit);
    }

private:
    const GroundPatch* find(const Square& s) const
    {
        const auto it = squares_.find(s);
        return it == squares_.end() ? nullptr : &patches_[it->second];
    }

    // The patches inside `square` along its side facing side `side` of the patch beside it.
    template <typename Visit>
    void below(const Square& square, int side, const Visit& visit) const
    {
        if (const GroundPatch* p = find(square))
            return visit(p);
        if (holders_.count(square) == 0)
            return visit(nullptr);
        // Across side 0 the halves at the larger z face it, across side 2 those at the larger
        // x, and so on.
        const int64_t facing = side == 0 || side == 2 ? 1 : 0;
        const bool acrossZ = side < 2;
        for (int64_t along = 0; along < 2; ++along)
            below(Square{square.size * 0.5f, square.x * 2 + (acrossZ ? along : facing),
                         square.z * 2 + (acrossZ ? facing : along)},
                  side, visit);
    }

    const std::vector<GroundPatch>& patches_;
    std::unordered_map<Square, size_t, SquareHash> squares_;
    std::unordered_set<Square, SquareHash> holders_;
    float largest_ = 0;
};

// One edge of a patch as its program draws it: the vertices along the side with the lowest
// and highest heights they may take, straight between them.
class Edge {
public:
    // `across` 0 for the side at the patch's lower coordinate, 1 for the higher; `alongX` for
    // the sides at z0 and z0 + size.
    Edge(const GroundPatch& patch, bool alongX, float across, const PatchHeights& heights)
        : start_(alongX ? patch.x0 : patch.z0), size_(patch.size), quads_(std::clamp(patch.quads, 1u, kMostQuads))
    {
        for (uint32_t k = 0; k <= quads_; ++k) {
            const float along = float(k) / float(quads_);
            // As the programs place it: the record's corner plus the unit corner times the side.
            const float x = patch.x0 + (alongX ? along : across) * patch.size;
            const float z = patch.z0 + (alongX ? across : along) * patch.size;
            heights.at(x, z, low_[k], high_[k]);
        }
    }

    // The edge's lowest or highest height at `u` along it.
    float height(double u, bool high) const
    {
        const double s = std::clamp((u - double(start_)) / double(size_ / float(quads_)), 0.0, double(quads_));
        const auto k0 = uint32_t(std::min(std::floor(s), double(quads_ - 1)));
        const double f = s - double(k0);
        const std::array<float, kMostQuads + 1>& h = high ? high_ : low_;
        return float((1 - f) * h[k0] + f * h[k0 + 1]);
    }

private:
    static constexpr uint32_t kMostQuads = 64;
    float start_ = 0, size_ = 0;
    uint32_t quads_ = 1;
    std::array<float, kMostQuads + 1> low_{}, high_{};
};

// The code of the skirt on `side` of `p`.
uint8_t sideSkirt(const GroundPatch& p, int side, const PatchSquares& squares, const PatchHeights& heights)
{
    if (!(p.size > 0))
        return GroundPatch::kFullSkirt;
    const bool alongX = side < 2;
    const float across = side == 1 || side == 3 ? 1.0f : 0.0f;
    // The side's own edge, read once a patch across it lays its vertices elsewhere.
    std::optional<Edge> own;
    const double first = alongX ? p.x0 : p.z0, last = first + p.size;
    bool open = false, differs = false;
    float depth = 0;
    squares.across(p, side, [&](const GroundPatch* q) {
        if (!q) {
            open = true;
            return;
        }
        if (q->far == p.far && spacingOf(*q) == spacingOf(p))
            return; // the same vertices
        differs = true;
        if (!own)
            own.emplace(p, alongX, across, heights);
        const Edge theirs(*q, alongX, 1.0f - across, heights);
        // Both edges bend only at their vertices, all on the finer grid's, over the part of
        // the side they share.
        const double from = std::max(first, double(alongX ? q->x0 : q->z0));
        const double to = std::min(last, double(alongX ? q->x0 : q->z0) + q->size);
        const double step = std::min(spacingOf(p), spacingOf(*q));
        for (double at = from; at <= to; at += step)
            depth = std::max(depth, own->height(at, true) - theirs.height(at, false));
    });
    if (open)
        depth = std::max(depth, p.size * 0.05f);
    return skirtCodeFor(depth, p.size, differs || open);
}

} // namespace

void markPatchSkirts(std::vector<GroundPatch>& patches, const PatchHeights& heights)
{
    const PatchSquares squares(patches);
    for (GroundPatch& p : patches)
        for (int side = 0; side < 4; ++side)
            p.skirts[size_t(side)] = sideSkirt(p, side, squares, heights);
}

} // namespace qv
