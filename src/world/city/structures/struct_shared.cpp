#include "world/city/structures/struct_shared.h"

#include "world/city/structures/struct_mesh.h"

#include <array>
#include <cstring>
#include <unordered_map>

namespace qv {

namespace {

using StructVertexBits = std::array<uint32_t, kStructVertexFloats>;

struct StructVertexBitsHash {
    size_t operator()(const StructVertexBits& bits) const
    {
        uint64_t h = 1469598103934665603ull;
        for (const uint32_t word : bits)
            h = (h ^ word) * 1099511628211ull;
        return size_t(h ^ (h >> 29));
    }
};

} // namespace

StructSharedMesh shareStructVertices(const std::vector<float>& flat)
{
    StructSharedMesh shared;
    const size_t count = flat.size() / kStructVertexFloats;
    shared.indices.reserve(count);
    std::unordered_map<StructVertexBits, uint32_t, StructVertexBitsHash> kept;
    kept.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        StructVertexBits bits;
        std::memcpy(bits.data(), &flat[i * kStructVertexFloats], sizeof bits);
        const auto [at, added] = kept.try_emplace(bits, uint32_t(kept.size()));
        if (added)
            shared.vertices.insert(shared.vertices.end(), flat.begin() + ptrdiff_t(i * kStructVertexFloats),
                                   flat.begin() + ptrdiff_t((i + 1) * kStructVertexFloats));
        shared.indices.push_back(at->second);
    }
    return shared;
}

} // namespace qv
