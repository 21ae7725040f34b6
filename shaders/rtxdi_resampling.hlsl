// ReSTIR DI's streaming, combining and finalizing of reservoirs, their buffer and their
// fused spatiotemporal resampling, over the bridge above (RAB_Surface, RAB_LightInfo,
// RAB_LightSample and their functions). The buffer holds two arrays of reservoirs, each
// laid out in blocks of 16 × 16 pixels.

static const uint RTXDI_RESERVOIR_BLOCK_SIZE = 16u;
static const uint kLampNeighboursMost = 9u; // the temporal one and the disocclusion boost

struct RTXDI_ReservoirBufferParameters {
    uint reservoirBlockRowPitch;
    uint reservoirArrayPitch;
};

struct RTXDI_DISpatioTemporalResamplingParameters {
    float depthThreshold;
    float normalThreshold;
    uint biasCorrectionMode; // 0 off, 1 basic, 2 pairwise, 3 ray-traced
    uint maxHistoryLength;
    uint enablePermutationSampling;
    uint uniformRandomNumber;
    uint enableVisibilityShortcut;
    uint numSamples;
    uint numDisocclusionBoostSamples;
    float samplingRadius;
    uint enableMaterialSimilarityTest;
    uint discountNaiveSamples;
    uint neighborOffsetMask;
};

// Streams one candidate of target pdf p and inverse source pdf into the reservoir; true
// when it became the reservoir's sample.
bool RTXDI_StreamSample(inout RTXDI_DIReservoir r, uint lightIndex, float2 uv, float random, float targetPdf,
                        float invSourcePdf)
{
    float w = targetPdf * invSourcePdf;
    r.M += 1.0;
    r.weightSum += w;
    bool chosen = w > 0.0 && random * r.weightSum < w;
    if (chosen) {
        r.lightData = lightIndex | kReservoirValid;
        r.uvData = RTXDI_PackUV(uv);
        r.targetPdf = targetPdf;
    }
    return chosen;
}

// Streams another reservoir in, its sample's target pdf at this reservoir's surface p,
// its resampling weight w (p × its inverse pdf × its count unless a heuristic weighed it).
bool RTXDI_CombineDIReservoirs(inout RTXDI_DIReservoir r, RTXDI_DIReservoir other, float random, float targetPdf,
                               float w)
{
    r.M += other.M;
    r.weightSum += w;
    bool chosen = w > 0.0 && random * r.weightSum < w;
    if (chosen) {
        r.lightData = other.lightData;
        r.uvData = other.uvData;
        r.targetPdf = targetPdf;
        r.visible = other.visible;
    }
    return chosen;
}

// The weight sum turned into the sample's inverse pdf: sum × numerator ÷ (p × denominator).
void RTXDI_FinalizeResampling(inout RTXDI_DIReservoir r, float numerator, float denominator)
{
    float d = r.targetPdf * denominator;
    r.weightSum = d > 0.0 ? r.weightSum * numerator / d : 0.0;
}

// A sample its light does not reach keeps its place with no weight.
void RTXDI_StoreVisibilityInDIReservoir(inout RTXDI_DIReservoir r, bool visible)
{
    r.visible = visible;
    if (!visible)
        r.weightSum = 0.0;
}

uint RTXDI_ReservoirIndex(RTXDI_ReservoirBufferParameters p, uint2 pixel, uint array)
{
    uint2 block = pixel / RTXDI_RESERVOIR_BLOCK_SIZE;
    uint2 inside = pixel % RTXDI_RESERVOIR_BLOCK_SIZE;
    return array * p.reservoirArrayPitch + block.y * p.reservoirBlockRowPitch +
           block.x * RTXDI_RESERVOIR_BLOCK_SIZE * RTXDI_RESERVOIR_BLOCK_SIZE + inside.y * RTXDI_RESERVOIR_BLOCK_SIZE +
           inside.x;
}

void RTXDI_StoreDIReservoir(RTXDI_DIReservoir r, RTXDI_ReservoirBufferParameters p, uint2 pixel, uint array)
{
    RTXDI_PackedDIReservoir packed;
    packed.lightData = r.lightData;
    packed.uvData = r.uvData;
    packed.visible = r.visible ? 1u : 0u;
    packed.M = r.M;
    packed.targetPdf = r.targetPdf;
    packed.weight = r.weightSum;
    RTXDI_LIGHT_RESERVOIR_BUFFER[RTXDI_ReservoirIndex(p, pixel, array)] = packed;
}

RTXDI_DIReservoir RTXDI_LoadDIReservoir(RTXDI_ReservoirBufferParameters p, uint2 pixel, uint array)
{
    RTXDI_PackedDIReservoir packed = RTXDI_LIGHT_RESERVOIR_BUFFER[RTXDI_ReservoirIndex(p, pixel, array)];
    RTXDI_DIReservoir r;
    r.lightData = packed.lightData;
    r.uvData = packed.uvData;
    r.visible = packed.visible != 0u;
    r.M = packed.M;
    r.targetPdf = packed.targetPdf;
    r.weightSum = packed.weight;
    return r;
}

// The pairwise heuristic's share of a sample between the canonical reservoir (count Mc,
// target pc at the sample) and one of k neighbours (count Mi, target pi at the sample).
float RTXDI_PairwiseShare(float Mc, float pc, float Mi, float pi, float k)
{
    float d = Mc * pc + Mi * pi;
    return d > 0.0 ? Mi * pi / (k * d) : 0.0;
}

// A neighbour as the resampling keeps it: its reservoir (light numbered in this frame),
// its surface, and its sample's target pdf at the canonical surface.
struct RTXDI_Neighbour {
    RTXDI_DIReservoir r;
    RAB_Surface surface;
    float pAtCentre;
};

// Fused spatiotemporal resampling: the pixel's reservoir of this frame (canonical, its
// surface s) combined with the last frame's reservoirs at its place then (pixel + motion.xy,
// its depth then s's + motion.z) and about it, from the input array; the neighbours whose
// surfaces differ are left out, and when the place then finds none the disocclusion boost
// looks further. The result is finalized by the bias correction asked.
RTXDI_DIReservoir RTXDI_DISpatioTemporalResampling(uint2 pixel, RAB_Surface s, RTXDI_DIReservoir canonical,
                                                   inout RTXDI_RandomSamplerState rng,
                                                   RTXDI_DISpatioTemporalResamplingParameters sp,
                                                   RTXDI_ReservoirBufferParameters bp, float3 motion, uint input)
{
    RTXDI_Neighbour kept[kLampNeighboursMost];
    uint found = 0u;
    float2 then = float2(pixel) + motion.xy;
    if (sp.enablePermutationSampling != 0u)
        then += float2(((pixel.x ^ sp.uniformRandomNumber) & 1u) != 0u ? 1.0 : -1.0,
                       ((pixel.y ^ (sp.uniformRandomNumber >> 1)) & 1u) != 0u ? 1.0 : -1.0);
    uint first = uint(RTXDI_GetNextRandom(rng) * float(sp.neighborOffsetMask + 1u));
    uint spatial = sp.numSamples;
    [loop] for (uint i = 0u; i < 1u + spatial && found < kLampNeighboursMost; ++i) {
        float2 at = then;
        if (i > 0u)
            at += RTXDI_NEIGHBOR_OFFSETS_BUFFER[(first + i) & sp.neighborOffsetMask].xy * sp.samplingRadius;
        int2 q = clamp(int2(round(at)), int2(0, 0), int2(mfViewport.zw) - 1);
        RAB_Surface was = RAB_GetGBufferSurface(q, true);
        bool similar = was.valid && abs(was.viewDepth - (s.viewDepth + motion.z)) <=
                                        sp.depthThreshold * max(s.viewDepth, 1e-6) &&
                       dot(was.normal, s.normal) >= sp.normalThreshold;
        if (i == 0u && !similar)
            spatial = max(sp.numSamples, sp.numDisocclusionBoostSamples);
        if (!similar)
            continue;
        RTXDI_DIReservoir r = RTXDI_LoadDIReservoir(bp, uint2(q), input);
        if (!RTXDI_IsValidDIReservoir(r) || !(r.M > 0.0))
            continue;
        int now = RAB_TranslateLightIndex(RTXDI_GetDILightIndex(r), false);
        if (now < 0)
            continue;
        r.lightData = uint(now) | kReservoirValid;
        r.M = min(r.M, float(sp.maxHistoryLength) * max(canonical.M, 1.0));
        RAB_LightSample y = RAB_SamplePolymorphicLight(RAB_LoadLightInfo(uint(now), false), s,
                                                       RTXDI_GetDISampleUV(r));
        kept[found].r = r;
        kept[found].surface = was;
        kept[found].pAtCentre = RAB_GetLightSampleTargetPdfForSurface(y, s);
        ++found;
    }

    RTXDI_DIReservoir result = RTXDI_EmptyDIReservoir();
    float k = float(found);
    bool pairwise = sp.biasCorrectionMode == 2u;
    // The canonical sample's own weight; pairwise, its share against each neighbour.
    float mc = 1.0;
    if (pairwise && found > 0u) {
        mc = 0.0;
        [loop] for (uint j = 0u; j < found; ++j) {
            float pj = RAB_TargetPdfOfSampleAt(canonical, kept[j].surface);
            mc += 1.0 / k - RTXDI_PairwiseShare(canonical.M, canonical.targetPdf, kept[j].r.M, pj, k);
        }
    }
    float wc = canonical.targetPdf * RTXDI_GetDIReservoirInvPdf(canonical) * (pairwise ? mc : canonical.M);
    RTXDI_CombineDIReservoirs(result, canonical, RTXDI_GetNextRandom(rng), canonical.targetPdf, wc);
    int chosen = -1;
    [loop] for (uint n = 0u; n < found; ++n) {
        RTXDI_DIReservoir r = kept[n].r;
        float p = kept[n].pAtCentre;
        float w = p * RTXDI_GetDIReservoirInvPdf(r) *
                  (pairwise ? RTXDI_PairwiseShare(canonical.M, p, r.M, r.targetPdf, k) : r.M);
        if (RTXDI_CombineDIReservoirs(result, r, RTXDI_GetNextRandom(rng), p, w))
            chosen = int(n);
    }
    if (pairwise) {
        RTXDI_FinalizeResampling(result, 1.0, 1.0);
        return result;
    }
    // The counts of the samples that could have made the chosen one: every one (off), those
    // whose surface it reaches by its target (basic) and by a ray (ray-traced).
    float z = canonical.M;
    [loop] for (uint m = 0u; m < found; ++m) {
        bool counts = sp.biasCorrectionMode == 0u;
        if (!counts) {
            counts = int(m) == chosen || RAB_TargetPdfOfSampleAt(result, kept[m].surface) > 0.0;
            if (counts && sp.biasCorrectionMode == 3u && int(m) != chosen)
                counts = RAB_GetTemporalConservativeVisibility(s, kept[m].surface, result);
        }
        z += counts ? kept[m].r.M : 0.0;
    }
    RTXDI_FinalizeResampling(result, 1.0, z);
    return result;
}
