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

// The cache's three lists, an element a slot: the hash entries (the key's two words), the
// frame's sums (four) and the resolved radiance (six). Its update and resolve write them at
// u1 to u3; the passes that ask it read the entries and the resolved radiance at t81 and
// t82, their own targets holding their u-registers.
struct SharcResolvedWords {
    uint r, g, b, samples, stale, spare;
};
RWStructuredBuffer<uint2> uSharcKeys : register(u1);
RWStructuredBuffer<uint4> uSharcSums : register(u2);
RWStructuredBuffer<SharcResolvedWords> uSharcResolved : register(u3);
StructuredBuffer<uint2> tSharcKeys : register(t81);
StructuredBuffer<SharcResolvedWords> tSharcResolved : register(t82);

// The entry of a key, made when asked and there is room; capacity when none. Only the
// update makes entries: a lookup reads the entries' view.
uint SharcFind(SharcParameters p, uint2 key, bool make)
{
    uint start = SharcSlot(p, key);
    [loop] for (uint i = 0u; i < kSharcProbes; ++i) {
        uint slot = (start + i) % p.capacity;
        uint2 held = make ? uSharcKeys[slot] : tSharcKeys[slot];
        if (held.y == key.y && held.x == key.x)
            return slot;
        if (held.y != 0u)
            continue;
        if (!make)
            return p.capacity;
        uint before;
        InterlockedCompareExchange(uSharcKeys[slot].y, 0u, key.y, before);
        if (before == 0u) {
            uSharcKeys[slot].x = key.x;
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
    InterlockedAdd(uSharcSums[slot].x, scaled.x);
    InterlockedAdd(uSharcSums[slot].y, scaled.y);
    InterlockedAdd(uSharcSums[slot].z, scaled.z);
    InterlockedAdd(uSharcSums[slot].w, 1u);
    return true;
}

// Folds the frame's sums of one entry into its resolved radiance and clears them; an entry
// without a sample for kSharcStale frames is emptied.
void SharcResolveEntry(SharcParameters p, uint slot)
{
    if (slot >= p.capacity || uSharcKeys[slot].y == 0u)
        return;
    uint4 s = uSharcSums[slot];
    uSharcSums[slot] = uint4(0u, 0u, 0u, 0u);
    SharcResolvedWords r = uSharcResolved[slot];
    float samples = asfloat(r.samples);
    if (s.w == 0u) {
        if (r.stale + 1u < kSharcStale) {
            uSharcResolved[slot].stale = r.stale + 1u;
            return;
        }
        uSharcKeys[slot] = uint2(0u, 0u);
        SharcResolvedWords empty = (SharcResolvedWords)0;
        uSharcResolved[slot] = empty;
        return;
    }
    float3 fresh = float3(s.xyz) / (kSharcRadianceScale * float(s.w));
    float3 old = asfloat(uint3(r.r, r.g, r.b));
    float3 mixed = lerp(old, fresh, float(s.w) / max(samples + float(s.w), 1.0));
    r.r = asuint(mixed.x);
    r.g = asuint(mixed.y);
    r.b = asuint(mixed.z);
    r.samples = asuint(min(samples + float(s.w), kSharcFrames));
    r.stale = 0u;
    uSharcResolved[slot] = r;
}

// The resolved radiance at a vertex, when its voxel holds some.
bool SharcGetCachedRadiance(SharcParameters p, float3 position, float3 normal, out float3 radiance)
{
    radiance = 0.0;
    uint slot = SharcFind(p, SharcKey(p, position, normal), false);
    if (slot >= p.capacity)
        return false;
    SharcResolvedWords r = tSharcResolved[slot];
    if (!(asfloat(r.samples) > 0.0))
        return false;
    radiance = asfloat(uint3(r.r, r.g, r.b));
    return true;
}
