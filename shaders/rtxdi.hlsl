// ReSTIR DI's reservoir and its random numbers. A reservoir holds one light sample (its
// light and the two numbers of its point), the sum of the weights streamed into it, which
// finalizing turns into the sample's inverse pdf, the sample's target pdf, its count M and
// whether its light was seen; its buffer holds it in 24 bytes. The random sampler is seeded
// by the pixel, the frame index and the pass, each number the next step of its hash.
struct RTXDI_PackedDIReservoir {
    uint lightData;
    uint uvData;
    uint visible;
    float M;
    float targetPdf;
    float weight;
};

static const uint kReservoirValid = 0x80000000u;

struct RTXDI_DIReservoir {
    uint lightData; // the light's number with kReservoirValid, 0 for none
    uint uvData;    // the point's two numbers as 16-bit fractions
    float weightSum;
    float targetPdf;
    float M;
    bool visible;
};

RTXDI_DIReservoir RTXDI_EmptyDIReservoir()
{
    RTXDI_DIReservoir r;
    r.lightData = 0u;
    r.uvData = 0u;
    r.weightSum = 0.0;
    r.targetPdf = 0.0;
    r.M = 0.0;
    r.visible = false;
    return r;
}

bool RTXDI_IsValidDIReservoir(RTXDI_DIReservoir r)
{
    return r.lightData != 0u;
}

uint RTXDI_GetDILightIndex(RTXDI_DIReservoir r)
{
    return r.lightData & ~kReservoirValid;
}

float2 RTXDI_GetDISampleUV(RTXDI_DIReservoir r)
{
    return float2(r.uvData & 0xFFFFu, r.uvData >> 16) / 65535.0;
}

uint RTXDI_PackUV(float2 uv)
{
    uint2 q = uint2(round(saturate(uv) * 65535.0));
    return q.x | (q.y << 16);
}

float RTXDI_GetDIReservoirInvPdf(RTXDI_DIReservoir r)
{
    return r.weightSum;
}

struct RTXDI_RandomSamplerState {
    uint seed;
    uint index;
};

RTXDI_RandomSamplerState RTXDI_InitRandomSampler(uint2 pixelPos, uint frameIndex, uint pass)
{
    RTXDI_RandomSamplerState state;
    state.seed = pixelPos.x * 73856093u ^ pixelPos.y * 19349663u ^ frameIndex * 83492791u ^ pass;
    state.index = 1u;
    return state;
}

float RTXDI_GetNextRandom(inout RTXDI_RandomSamplerState state)
{
    uint h = lowbias32(state.seed ^ lowbias32(state.index));
    state.index += 1u;
    return float(h >> 8) / 16777216.0;
}
