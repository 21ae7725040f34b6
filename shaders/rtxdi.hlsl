// NVIDIA's RTXDI headers are not available in this build; these are the names our texts
// call of them.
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
