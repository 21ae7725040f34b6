float3 tCragGrass(float3 base, float slope)
{
    return lerp(base, kPlanDryGrass, saturate(1.0 - slope));
}

float3 tCragShade(float3 base, float2 xz)
{
    return tBareStone(base, xz);
}

float3 tHillShade(float3 base, float2 xz, float slope)
{
    return tCragGrass(tMeadowShade(base, xz), slope);
}

float3 tUplandGround(float3 base, float2 xz, float slope)
{
    return slope > 0.7 ? tCragShade(base, xz) : tHillShade(base, xz, slope);
}

float3 tBareShade(float3 base, float2 xz, float slope)
{
    return tUplandGround(tBareSoil(base, xz), xz, slope);
}
