// NVIDIA's NRD shader front end is not available in this build; these are the names our
// texts call of it.
float4 NRD_FrontEnd_PackNormalAndRoughness(float3 n, float roughness, float materialId)
{
    return float4(n * 0.5 + 0.5, roughness);
}
float4 REBLUR_FrontEnd_PackRadianceAndNormHitDist(float3 radiance, float hitDist, bool sanitize)
{
    return float4(radiance, hitDist);
}
float4 REBLUR_BackEnd_UnpackRadianceAndNormHitDist(float4 packed)
{
    return packed;
}
