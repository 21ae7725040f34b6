// The radiance cache: light gathered at path vertices, kept in a hash grid of world-space
// voxels that grow with the distance from the camera, so that a path which has bounced far
// enough can end with what earlier paths found there.
//
// An entry's key packs its voxel (three 17-bit coordinates), its level (5 bits) and the
// axis its normal leans along most (3 bits) into 64 bits; its slot is found by linear
// probing from a hash of the key over kSharcProbes slots. Hash entries hold the key as two
// words (0 marks an empty slot); accumulation holds the frame's sums (radiance × the
// radiance scale in three words, samples in the fourth); the resolve folds those into the
// resolved radiance (three floats, samples, frames since the last sample, spare), keeping
// at most kSharcFrames samples and emptying entries stale for kSharcStale frames.

static const uint kSharcProbes = 8u;
static const float kSharcFrames = 32.0;
static const uint kSharcStale = 64u;
static const float kSharcRadianceScale = 1000000.0;
static const float kSharcLevelBias = 1.0;

uint sharcHash(uint x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

struct SharcParameters {
    float3 cameraPosition; // metres
    float sceneScale;      // voxels a metre at the nearest level
    uint capacity;
};

// The level of a point d metres from the camera: 1 within 2 m, one more for every
// doubling beyond, at most 31.
uint SharcGridLevel(SharcParameters p, float3 position)
{
    float d = length(position - p.cameraPosition);
    return uint(clamp(floor(log2(max(d, 1.0))) + kSharcLevelBias, 1.0, 31.0));
}

float SharcVoxelSize(SharcParameters p, uint level)
{
    return exp2(float(level) - kSharcLevelBias) / p.sceneScale;
}

uint2 SharcKey(SharcParameters p, float3 position, float3 normal)
{
    uint level = SharcGridLevel(p, position);
    int3 c = int3(floor(position / SharcVoxelSize(p, level)));
    uint3 u = uint3(c) & 0x1FFFFu;
    float3 a = abs(normal);
    uint axis = a.x >= a.y && a.x >= a.z ? (normal.x >= 0.0 ? 0u : 1u)
                : a.y >= a.z             ? (normal.y >= 0.0 ? 2u : 3u)
                                         : (normal.z >= 0.0 ? 4u : 5u);
    uint lo = u.x | (u.y << 17);
    uint hi = (u.y >> 15) | (u.z << 2) | (level << 19) | (axis << 24) | 0x80000000u;
    return uint2(lo, hi);
}

uint SharcSlot(SharcParameters p, uint2 key)
{
    return sharcHash(key.x ^ sharcHash(key.y)) % p.capacity;
}

// The entry of a key, made when asked and there is room; capacity when none.
uint SharcFind(RWStructuredBuffer<uint2> entries, SharcParameters p, uint2 key, bool make)
{
    uint start = SharcSlot(p, key);
    [loop] for (uint i = 0u; i < kSharcProbes; ++i) {
        uint slot = (start + i) % p.capacity;
        uint2 held = entries[slot];
        if (held.x == key.x && held.y == key.y)
            return slot;
        if (held.y == 0u) {
            if (!make)
                return p.capacity;
            uint before;
            InterlockedCompareExchange(entries[slot].y, 0u, key.y, before);
            if (before == 0u) {
                entries[slot].x = key.x;
                return slot;
            }
            if (before == key.y && entries[slot].x == key.x)
                return slot;
        }
    }
    return p.capacity;
}

// Adds one sample of radiance arriving at a vertex of position and normal (metres).
bool SharcUpdateHit(RWStructuredBuffer<uint2> entries, RWStructuredBuffer<uint4> sums, SharcParameters p,
                    float3 position, float3 normal, float3 radiance)
{
    uint slot = SharcFind(entries, p, SharcKey(p, position, normal), true);
    if (slot >= p.capacity)
        return false;
    uint3 scaled = uint3(clamp(radiance, 0.0, 4000.0) * kSharcRadianceScale);
    InterlockedAdd(sums[slot].x, scaled.x);
    InterlockedAdd(sums[slot].y, scaled.y);
    InterlockedAdd(sums[slot].z, scaled.z);
    InterlockedAdd(sums[slot].w, 1u);
    return true;
}

// Folds the frame's sums of one entry into its resolved radiance and clears them.
void SharcResolveEntry(RWStructuredBuffer<uint2> entries, RWStructuredBuffer<uint4> sums,
                       RWStructuredBuffer<uint> resolved, uint slot)
{
    uint2 key = entries[slot];
    if (key.y == 0u)
        return;
    uint4 s = sums[slot];
    sums[slot] = uint4(0u, 0u, 0u, 0u);
    uint r = slot * 6u;
    float samples = asfloat(resolved[r + 3u]);
    uint stale = resolved[r + 4u];
    if (s.w == 0u) {
        if (stale + 1u >= kSharcStale) {
            entries[slot] = uint2(0u, 0u);
            [unroll] for (uint k = 0u; k < 6u; ++k)
                resolved[r + k] = 0u;
            return;
        }
        resolved[r + 4u] = stale + 1u;
        return;
    }
    float3 fresh = float3(s.xyz) / (kSharcRadianceScale * float(s.w));
    float3 old = float3(asfloat(resolved[r]), asfloat(resolved[r + 1u]), asfloat(resolved[r + 2u]));
    float total = min(samples + float(s.w), kSharcFrames);
    float3 mixed = lerp(old, fresh, float(s.w) / max(samples + float(s.w), 1.0));
    resolved[r] = asuint(mixed.x);
    resolved[r + 1u] = asuint(mixed.y);
    resolved[r + 2u] = asuint(mixed.z);
    resolved[r + 3u] = asuint(total);
    resolved[r + 4u] = 0u;
}

// The resolved radiance at a vertex, when its voxel holds some.
bool SharcGetCachedRadiance(RWStructuredBuffer<uint2> entries, RWStructuredBuffer<uint> resolved, SharcParameters p,
                            float3 position, float3 normal, out float3 radiance)
{
    radiance = 0.0;
    uint slot = SharcFind(entries, p, SharcKey(p, position, normal), false);
    if (slot >= p.capacity)
        return false;
    uint r = slot * 6u;
    if (!(asfloat(resolved[r + 3u]) > 0.0))
        return false;
    radiance = float3(asfloat(resolved[r]), asfloat(resolved[r + 1u]), asfloat(resolved[r + 2u]));
    return true;
}
