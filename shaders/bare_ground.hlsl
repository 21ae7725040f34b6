// Near detail is drawn unless a patch program turns it off.
static bool gNearDetail = true;

float3 tBareStone(float3 base, float2 xz)
{
    return base * (0.9 + 0.1 * wtNoise(xz * 3.0));
}

float3 tBareSoil(float3 base, float2 xz)
{
    return base * (0.85 + 0.15 * wtNoise(xz * 1.7));
}

float3 tMeadowShade(float3 base, float2 xz)
{
    return gNearDetail ? base * (0.9 + 0.2 * wtNoise(xz * 5.0)) : base;
}
