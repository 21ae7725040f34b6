#include "world/terrain/tile_kinds.h"

#include "base/bytes.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr size_t kHeaderBytes = 12;
constexpr size_t kKindHeaderBytes = 12;
constexpr size_t kVertexBytes = 6;
constexpr size_t kQuadBytes = 32;

int16_t signed16(const uint8_t* p)
{
    return int16_t(le16(p));
}

TerrainQuad quadAt(const uint8_t* p)
{
    TerrainQuad quad;
    std::memcpy(quad.corners.data(), p, 4);
    std::memcpy(quad.uv.data(), p + 4, 8);
    quad.page = p[12];
    quad.pageY = p[13];
    quad.paletteRow = le16(p + 14);
    quad.colourMode = p[16];
    quad.flags = p[17];
    std::memcpy(quad.colours.data(), p + 18, 12);
    return quad;
}

} // namespace

bool readKindsTable(TerrainSet& set, const std::string& folder, std::span<const uint8_t> bytes, std::string& reason)
{
    set.kinds.clear();
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), "TERK", 4) != 0) {
        reason = folder + "/kinds.bin is not a tile-kind table";
        return false;
    }
    const uint32_t version = le32(bytes.data() + 4);
    if (version != 1) {
        reason = "kinds.bin version " + std::to_string(version) + " is not one this build reads";
        return false;
    }
    const uint32_t count = le32(bytes.data() + 8);
    // Every kind takes at least its header, so a count the file cannot hold sizes nothing.
    set.kinds.reserve(std::min<size_t>(count, (bytes.size() - kHeaderBytes) / kKindHeaderBytes));
    size_t at = kHeaderBytes;
    for (uint32_t n = 1; n <= count; ++n) {
        const size_t left = bytes.size() - at;
        const uint8_t* p = bytes.data() + at;
        const uint64_t vertexCount = left >= kKindHeaderBytes ? le32(p) : 0;
        const uint64_t quadCount = left >= kKindHeaderBytes ? le32(p + 4) : 0;
        const uint64_t kindBytes = kKindHeaderBytes + kVertexBytes * vertexCount + kQuadBytes * quadCount;
        if (left < kKindHeaderBytes || left < kindBytes) {
            reason = "kinds.bin ends inside kind " + std::to_string(n);
            return false;
        }
        TerrainKind& kind = set.kinds.emplace_back();
        kind.headerWords = {signed16(p + 8), signed16(p + 10)};
        const uint8_t* vertex = p + kKindHeaderBytes;
        kind.vertices.resize(size_t(vertexCount));
        for (auto& v : kind.vertices) {
            v = {signed16(vertex), signed16(vertex + 2), signed16(vertex + 4)};
            vertex += kVertexBytes;
        }
        kind.quads.resize(size_t(quadCount));
        for (TerrainQuad& quad : kind.quads) {
            quad = quadAt(vertex);
            vertex += kQuadBytes;
            for (uint8_t corner : quad.corners)
                if (corner >= vertexCount) {
                    reason = "kind " + std::to_string(n) + " indexes a vertex it does not have";
                    return false;
                }
        }
        at += size_t(kindBytes);
        float low = 1e30f, high = -1e30f;
        for (const auto& v : kind.vertices) {
            const float y = set.ydown ? -float(v[1]) : float(v[1]);
            low = std::min(low, y);
            high = std::max(high, y);
        }
        kind.minY = kind.vertices.empty() ? 0 : low;
        kind.maxY = kind.vertices.empty() ? 0 : high;
        classifyKind(set, kind);
    }
    return true;
}

} // namespace qv
