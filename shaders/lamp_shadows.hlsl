// The lamps by ReSTIR DI: the bridge between the frame's guides and lights and the
// reservoirs' resampling (its surfaces, lights, light samples, the numbering between this
// frame's lights and the last frame's, visibility), the pixel's resampling of its cell's
// lamps (lampResample), psLampRt, which traces the chosen lamp's visibility and writes the
// lit share for the light's denoiser, and the path tracer's first lamp. The reservoirs are
// reached through the heap in DXIL, elsewhere bound at u2.

#ifdef QV_D3D12_DXIL
#define RTXDI_LIGHT_RESERVOIR_BUFFER RWStructuredBuffer<RTXDI_PackedDIReservoir>(ResourceDescriptorHeap[asuint(mfRtxdi5.x)])
#else
RWStructuredBuffer<RTXDI_PackedDIReservoir> uLampReservoirs : register(u2);
#define RTXDI_LIGHT_RESERVOIR_BUFFER uLampReservoirs
#endif
#define RTXDI_NEIGHBOR_OFFSETS_BUFFER tRtxdiOffsets

static const float kLampMapUnset = -1.0;

// A guide surface, view-relative world units; its view depth in metres.
struct RAB_Surface {
    float3 position;
    float3 normal;
    float viewDepth;
    bool valid;
};

struct RAB_LightInfo {
    float4 place;  // row 0: centre and reach
    float4 face;   // row 1: facing and radius (metres)
    float4 window; // row 3: w the reach window's factor
    float4 colour; // row 5: colour and kind
    float4 along;  // row 6: the rectangle's half extent and half height (metres)
    bool valid;
};

struct RAB_LightSample {
    float3 position; // the point on the lamp
    float3 E;        // the lamp's irradiance at the surface
    bool valid;
};

// The last frame's origin, as seen from this frame's.
float3 lampOriginShift()
{
    return float3(mfPrev0.w, mfPrev1.w, mfPrev2.w);
}

// The guides' surface at a viewport pixel (held inside the viewport), this frame's or, when
// the last frame's view is kept, the last frame's.
RAB_Surface RAB_GetGBufferSurface(int2 pixel, bool previous)
{
    int2 q = clamp(pixel, int2(0, 0), int2(mfViewport.zw) - 1);
    int3 at = int3(q + int2(mfViewport.xy), 0);
    RAB_Surface s;
    s.valid = false;
    s.position = float3(0.0, 0.0, 0.0);
    s.normal = float3(0.0, 1.0, 0.0);
    s.viewDepth = kGiFar;
    if (previous && !(mfPrevOn.x >= 0.5))
        return s;
    float z = previous ? tGiKeptZ.Load(at) : tGiNowZ.Load(at);
    float3 n = (previous ? tGiKeptN.Load(at).xyz : tGiNowN.Load(at).xyz) * 2.0 - 1.0;
    if (!(z > 0.0 && z < 0.5 * kGiFar))
        return s;
    if (previous) {
        float2 ndc = float2((float(q.x) + 0.5) / mfViewport.z * 2.0 - 1.0, 1.0 - (float(q.y) + 0.5) / mfViewport.w * 2.0);
        float3 v = float3((ndc.x - mfPrevProj.z) / mfPrevProj.x, (mfPrevProj.w - ndc.y) / mfPrevProj.y, 1.0);
        s.position = viewToWorldBy(mfPrev0.xyz, mfPrev1.xyz, mfPrev2.xyz, v) * (z / ptMetres()) - lampOriginShift();
    } else {
        s.position = ptPixelPoint(uint2(q), z);
    }
    s.viewDepth = z;
    s.valid = all(s.position == s.position) && all(n == n) && dot(n, n) > 0.5;
    s.normal = s.valid ? normalize(n) : s.normal;
    return s;
}

// A light of this frame's rows or the last frame's (moved into this frame's origin); a
// number past the frame's lights gives none.
RAB_LightInfo RAB_LoadLightInfo(uint index, bool previous)
{
    RAB_LightInfo L;
    L.valid = index < asuint(previous ? mfRtxdi1.w : mfRtxdi0.w);
    uint r = (L.valid ? index : 0u) * kLightRows;
    L.place = previous ? tLightRowsKept[r] : tLightRows[r];
    L.face = previous ? tLightRowsKept[r + 1u] : tLightRows[r + 1u];
    L.window = previous ? tLightRowsKept[r + 3u] : tLightRows[r + 3u];
    L.colour = previous ? tLightRowsKept[r + 5u] : tLightRows[r + 5u];
    L.along = previous ? tLightRowsKept[r + 6u] : tLightRows[r + 6u];
    if (previous)
        L.place.xyz -= lampOriginShift();
    return L;
}

// This frame's number of the last frame's light (or the other way): -1 when it has none.
int RAB_TranslateLightIndex(uint index, bool currentToPrevious)
{
    if (index >= asuint(currentToPrevious ? mfRtxdi0.w : mfRtxdi1.w))
        return -1;
    float4 entry = tLampMap[index];
    float other = currentToPrevious ? entry.x : entry.y;
    return other <= kLampMapUnset ? -1 : int(other);
}

// The lamp's irradiance at the surface, as the lamp sampler estimates it, and the point of
// the lamp the numbers uv choose.
RAB_LightSample RAB_SamplePolymorphicLight(RAB_LightInfo L, RAB_Surface s, float2 uv)
{
    float metres = ptMetres();
    float3 lv = L.place.xyz - s.position;
    RAB_LightSample y;
    float e = L.valid && s.valid && dot(lv, lv) < L.place.w * L.place.w
                  ? lampRowE(L.face, L.window.w, L.colour.w, lv, s.normal)
                  : 0.0;
    y.E = L.colour.rgb * e;
    y.position = lampPoint(L.place.xyz, L.face.w > 0.0 ? L.face.xyz : float3(0.0, 0.0, 0.0), L.along.xyz / metres,
                           L.along.w / metres, L.face.w / metres, uv);
    y.valid = any(y.E > 0.0);
    return y;
}

float RAB_GetLightSampleTargetPdfForSurface(RAB_LightSample y, RAB_Surface s)
{
    return y.valid ? ptLum(y.E) : 0.0;
}

// The target pdf of a reservoir's sample (numbered in this frame) at a surface of the last
// frame, by the last frame's light.
float RAB_TargetPdfOfSampleAt(RTXDI_DIReservoir r, RAB_Surface was)
{
    int then = RAB_TranslateLightIndex(RTXDI_GetDILightIndex(r), true);
    if (then < 0)
        return 0.0;
    RAB_LightSample y = RAB_SamplePolymorphicLight(RAB_LoadLightInfo(uint(then), true), was, RTXDI_GetDISampleUV(r));
    return RAB_GetLightSampleTargetPdfForSurface(y, was);
}

// Where a surface's shadow rays start: a step toward the eye and off the surface.
float3 lampRayStartAt(RAB_Surface s)
{
    return ptRayStart(s.position, normalize(-s.position), s.normal, ptMetres());
}

bool RAB_GetConservativeVisibility(RAB_Surface s, RAB_LightSample y)
{
    return lampRayOpen(lampRayStartAt(s), y.position);
}

// Whether a neighbour's surface of the last frame sees the sample's point on the light.
bool RAB_GetTemporalConservativeVisibility(RAB_Surface s, RAB_Surface was, RTXDI_DIReservoir r)
{
    RAB_LightSample y = RAB_SamplePolymorphicLight(RAB_LoadLightInfo(RTXDI_GetDILightIndex(r), false), was,
                                                   RTXDI_GetDISampleUV(r));
    return lampRayOpen(lampRayStartAt(was), y.position);
}

// @RTXDI_RESAMPLING@

RTXDI_ReservoirBufferParameters lampReservoirLayout()
{
    RTXDI_ReservoirBufferParameters p;
    p.reservoirBlockRowPitch = asuint(mfRtxdi0.x);
    p.reservoirArrayPitch = asuint(mfRtxdi0.y);
    return p;
}

RTXDI_DISpatioTemporalResamplingParameters lampResampling()
{
    RTXDI_DISpatioTemporalResamplingParameters p;
    p.depthThreshold = mfRtxdi2.x;
    p.normalThreshold = mfRtxdi2.y;
    p.biasCorrectionMode = asuint(mfRtxdi2.z);
    p.maxHistoryLength = asuint(mfRtxdi2.w);
    p.enablePermutationSampling = asuint(mfRtxdi3.x);
    p.uniformRandomNumber = asuint(mfRtxdi3.y);
    p.enableVisibilityShortcut = asuint(mfRtxdi3.z);
    p.numSamples = asuint(mfRtxdi3.w);
    p.numDisocclusionBoostSamples = asuint(mfRtxdi4.x);
    p.samplingRadius = mfRtxdi4.y;
    p.enableMaterialSimilarityTest = asuint(mfRtxdi4.z);
    p.discountNaiveSamples = asuint(mfRtxdi4.w);
    p.neighborOffsetMask = asuint(mfRtxdi1.x);
    return p;
}

// Where the guide's point was in the last frame, in viewport pixels, and how much deeper
// it lay then (metres): its body's motion and the last frame's camera.
float3 lampMotionAt(int2 pixel, RAB_Surface s)
{
    float3 moved = tGiNowMv.Load(int3(pixel + int2(mfViewport.xy), 0)).xyz;
    float3 then = s.position + moved / ptMetres() + lampOriginShift();
    float3 v = float3(dot(mfPrev0.xyz, then), dot(mfPrev1.xyz, then), dot(mfPrev2.xyz, then));
    float2 ndc = float2(mfPrevProj.x * v.x + mfPrevProj.z * v.z, mfPrevProj.w * v.z - mfPrevProj.y * v.y) / v.z;
    float2 texel = float2((ndc.x + 1.0) * 0.5 * mfViewport.z, (1.0 - ndc.y) * 0.5 * mfViewport.w) - 0.5;
    return float3(texel - float2(pixel), v.z * ptMetres() - s.viewDepth);
}

// The pixel's reservoir: every lamp of its cell streamed by its target (the luminance of
// its irradiance), each taken once of the cell's count (source weight 1/count), the point
// on the chosen one by the pixel's random sampler, finalized as one sample; then, when the
// last frame's reservoirs may be reused, resampled with them. total: the stream's weight
// sum, the lamps' summed target.
RTXDI_DIReservoir lampResample(uint2 pixel, RAB_Surface s, out float total)
{
    total = 0.0;
    RTXDI_DIReservoir r = RTXDI_EmptyDIReservoir();
    float4 range;
    if (!s.valid || !lightCellAt(s.position, range) || range.y < 1.0)
        return r;
    uint lamps = uint(range.y);
    uint frameIndex = asuint(mfRtxdi1.z);
    uint draw = lowbias32(pixel.x * 1973u + pixel.y * 9277u + frameIndex * 26699u);
    [loop] for (uint k = 0u; k < lamps; ++k) {
        draw = draw * 747796405u + 2891336453u;
        float rnd = float(draw >> 8) / 16777216.0;
        uint e = uint(range.x) + k;
        uint index = uint(tLightIndex[e >> 2u][e & 3u]);
        RAB_LightSample y = RAB_SamplePolymorphicLight(RAB_LoadLightInfo(index, false), s, float2(0.5, 0.5));
        RTXDI_StreamSample(r, index, float2(0.5, 0.5), rnd, RAB_GetLightSampleTargetPdfForSurface(y, s), float(lamps));
    }
    total = r.weightSum / float(lamps);
    RTXDI_RandomSamplerState rng = RTXDI_InitRandomSampler(pixel, frameIndex, 1u);
    float2 uv;
    uv.x = RTXDI_GetNextRandom(rng);
    uv.y = RTXDI_GetNextRandom(rng);
    r.uvData = RTXDI_PackUV(uv);
    RTXDI_FinalizeResampling(r, 1.0, r.M);
    r.M = 1.0;
    r.visible = true;
    if (asuint(mfRtxdi0.z) != 0u)
        r = RTXDI_DISpatioTemporalResampling(pixel, s, r, rng, lampResampling(), lampReservoirLayout(),
                                             lampMotionAt(int2(pixel), s), asuint(mfRtxdi5.y));
    return r;
}

// The lit share of the lamps at a pixel with a surface nearer than half the light's far
// reach and the distance to the chosen lamp (metres), packed as ReLAX takes radiance and
// hit distance; the reservoir kept for the next frame.
float4 psLampRt(FullPixel p) : SV_Target
{
    int2 local = int2(p.pos.xy) - int2(mfViewport.xy);
    if (any(local < 0) || any(float2(local) >= mfViewport.zw))
        return float4(0.0, 0.0, 0.0, 0.0);
    RAB_Surface s = RAB_GetGBufferSurface(local, false);
    RTXDI_DIReservoir r = RTXDI_EmptyDIReservoir();
    float4 shown = float4(0.0, 0.0, 0.0, 0.0);
    if (s.valid && s.viewDepth < 0.5 * kGiFar && mfLightGrid1.w > 0.5 && mfLightGrid1.y > 0.0) {
        float total;
        r = lampResample(uint2(local), s, total);
        if (RTXDI_IsValidDIReservoir(r)) {
            RAB_LightSample y = RAB_SamplePolymorphicLight(RAB_LoadLightInfo(RTXDI_GetDILightIndex(r), false), s,
                                                           RTXDI_GetDISampleUV(r));
            bool seen = RAB_GetConservativeVisibility(s, y);
            float share = total > 0.0
                              ? RAB_GetLightSampleTargetPdfForSurface(y, s) * RTXDI_GetDIReservoirInvPdf(r) / total
                              : 1.0;
            RTXDI_StoreVisibilityInDIReservoir(r, seen);
            share = seen ? share : 0.0;
            shown = float4(share, share, share, length(y.position - s.position) * ptMetres());
        }
    }
    RTXDI_StoreDIReservoir(r, lampReservoirLayout(), uint2(local), asuint(mfRtxdi5.z));
    return shown;
}

// The path tracer's lamp at its first surface m (view depth z, metres) by ReSTIR DI: the
// pixel's reservoir resampled there, its sample traced from the point moved toward the eye;
// a visible one lights the surface weighed by its inverse pdf, a hidden one is kept with no
// weight. The reservoir is kept at the pixel either way; the lamp total is the stream's.
float ptLampRestir(uint2 p, PathMat m, float z, bool mis, out float3 diffuse, out float3 specular)
{
    diffuse = 0.0;
    specular = 0.0;
    RAB_Surface s;
    s.position = m.p;
    s.normal = m.n;
    s.viewDepth = z;
    s.valid = true;
    float total;
    RTXDI_DIReservoir r = lampResample(p, s, total);
    if (RTXDI_IsValidDIReservoir(r)) {
        uint index = RTXDI_GetDILightIndex(r);
        RAB_LightSample y = RAB_SamplePolymorphicLight(RAB_LoadLightInfo(index, false), s, RTXDI_GetDISampleUV(r));
        bool seen = y.valid && RAB_GetConservativeVisibility(s, y);
        RTXDI_StoreVisibilityInDIReservoir(r, seen);
        if (seen) {
            uint first = index * kLightRows;
            float share = total > 0.0 ? ptLum(y.E) / total : 0.0;
            ptLampLobes(m, first, y.E, normalize(tLightRows[first].xyz - m.p), y.position, share,
                        RTXDI_GetDIReservoirInvPdf(r), ptMis(m, mis), diffuse, specular);
        }
    }
    RTXDI_StoreDIReservoir(r, lampReservoirLayout(), p, asuint(mfRtxdi5.z));
    return total;
}

// A pixel the path tracer finds no surface at keeps no sample for the next frame.
void ptLampRestirNone(uint2 p)
{
    RTXDI_StoreDIReservoir(RTXDI_EmptyDIReservoir(), lampReservoirLayout(), p, asuint(mfRtxdi5.z));
}
