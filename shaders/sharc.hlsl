// The radiance cache: light gathered at path vertices, kept in a hash grid of world-space
// voxels that grow with the distance from the camera, so that a path which has bounced far
// enough can end with what earlier paths found there.
//
// An entry's key packs its voxel (three 17-bit coordinates), its level (5 bits) and the
// axis its normal leans along most (3 bits) into 64 bits; its slot is found by linear
// probing from a hash of the key over kSharcProbes slots. Hash entries hold the key as two
// words (a high word of 0 marks an empty slot); accumulation holds the frame's sums (radiance × the
// radiance scale in three words, samples in the fourth); the resolve folds those into the
// resolved radiance (three floats, samples, frames since the last sample, spare), keeping
// at most kSharcFrames samples and emptying entries stale for kSharcStale frames.

static const uint kSharcProbes = 8u;
static const float kSharcFrames = 32.0;
static const uint kSharcStale = 64u;
static const float kSharcRadianceScale = 1000000.0;
static const float kSharcLevelBias = 1.0;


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
    return lowbias32(key.x ^ lowbias32(key.y)) % p.capacity;
}

// The cache's three lists in one list of words: hash entries (two words a slot), then the
// frame's sums (four), then the resolved radiance (six).
RWStructuredBuffer<uint> uSharcCache : register(u3);

uint sharcSums(SharcParameters p, uint slot)
{
    return p.capacity * 2u + slot * 4u;
}

uint sharcResolved(SharcParameters p, uint slot)
{
    return p.capacity * 6u + slot * 6u;
}

// The entry of a key, made when asked and there is room; capacity when none.
uint SharcFind(SharcParameters p, uint2 key, bool make)
{
    uint start = SharcSlot(p, key);
    [loop] for (uint i = 0u; i < kSharcProbes; ++i) {
        uint slot = (start + i) % p.capacity;
        uint hi = uSharcCache[slot * 2u + 1u];
        if (hi == key.y && uSharcCache[slot * 2u] == key.x)
            return slot;
        if (hi != 0u)
            continue;
        if (!make)
            return p.capacity;
        uint before;
        InterlockedCompareExchange(uSharcCache[slot * 2u + 1u], 0u, key.y, before);
        if (before == 0u) {
            uSharcCache[slot * 2u] = key.x;
            return slot;
        }
        if (before == key.y)
            return slot; // another thread made it this instant
    }
    return p.capacity;
}

// Adds one sample of radiance arriving at a vertex of position and normal (metres).
bool SharcUpdateHit(SharcParameters p, float3 position, float3 normal, float3 radiance)
{
    uint slot = SharcFind(p, SharcKey(p, position, normal), true);
    if (slot >= p.capacity)
        return false;
    uint3 scaled = uint3(clamp(radiance, 0.0, 4000.0) * kSharcRadianceScale);
    uint at = sharcSums(p, slot);
    InterlockedAdd(uSharcCache[at], scaled.x);
    InterlockedAdd(uSharcCache[at + 1u], scaled.y);
    InterlockedAdd(uSharcCache[at + 2u], scaled.z);
    InterlockedAdd(uSharcCache[at + 3u], 1u);
    return true;
}

// Folds the frame's sums of one entry into its resolved radiance and clears them; an entry
// without a sample for kSharcStale frames is emptied.
void SharcResolveEntry(SharcParameters p, uint slot)
{
    if (slot >= p.capacity || uSharcCache[slot * 2u + 1u] == 0u)
        return;
    uint at = sharcSums(p, slot);
    uint4 s = uint4(uSharcCache[at], uSharcCache[at + 1u], uSharcCache[at + 2u], uSharcCache[at + 3u]);
    [unroll] for (uint k = 0u; k < 4u; ++k)
        uSharcCache[at + k] = 0u;
    uint r = sharcResolved(p, slot);
    float samples = asfloat(uSharcCache[r + 3u]);
    uint stale = uSharcCache[r + 4u];
    if (s.w == 0u) {
        if (stale + 1u < kSharcStale) {
            uSharcCache[r + 4u] = stale + 1u;
            return;
        }
        uSharcCache[slot * 2u] = 0u;
        uSharcCache[slot * 2u + 1u] = 0u;
        [unroll] for (uint k = 0u; k < 6u; ++k)
            uSharcCache[r + k] = 0u;
        return;
    }
    float3 fresh = float3(s.xyz) / (kSharcRadianceScale * float(s.w));
    float3 old = float3(asfloat(uSharcCache[r]), asfloat(uSharcCache[r + 1u]), asfloat(uSharcCache[r + 2u]));
    float3 mixed = lerp(old, fresh, float(s.w) / max(samples + float(s.w), 1.0));
    uSharcCache[r] = asuint(mixed.x);
    uSharcCache[r + 1u] = asuint(mixed.y);
    uSharcCache[r + 2u] = asuint(mixed.z);
    uSharcCache[r + 3u] = asuint(min(samples + float(s.w), kSharcFrames));
    uSharcCache[r + 4u] = 0u;
}

// The resolved radiance at a vertex, when its voxel holds some.
bool SharcGetCachedRadiance(SharcParameters p, float3 position, float3 normal, out float3 radiance)
{
    radiance = 0.0;
    uint slot = SharcFind(p, SharcKey(p, position, normal), false);
    if (slot >= p.capacity)
        return false;
    uint r = sharcResolved(p, slot);
    if (!(asfloat(uSharcCache[r + 3u]) > 0.0))
        return false;
    radiance = float3(asfloat(uSharcCache[r]), asfloat(uSharcCache[r + 1u]), asfloat(uSharcCache[r + 2u]));
    return true;
}
