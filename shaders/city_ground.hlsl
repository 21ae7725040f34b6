float3 cityGrassland(float2 xz, float3 ground)
{
    return lerp(ground, kPlanLawnA, cityGrassK(xz) * cMeadow[1].x);
}

float3 cityGround(float2 xz, float3 ground)
{
    float4 c = cGround.SampleLevel(tMaterialSmp, xz * cCtl.xy, 0);
    return lerp(cityGrassland(xz, ground), c.rgb, c.a);
}
