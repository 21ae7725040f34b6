// NVIDIA's RTXDI resampling headers are not available in this build; these are the names
// our texts call of them.
struct RTXDI_DIReservoir {
    uint lightData;
    float weightSum;
};
RTXDI_DIReservoir RTXDI_EmptyDIReservoir()
{
    RTXDI_DIReservoir r;
    r.lightData = 0u;
    r.weightSum = 0.0;
    return r;
}
