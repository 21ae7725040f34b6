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
// A hit distance (metres) as a share of the reach the denoiser expects at view depth viewZ
// (metres): A + B |viewZ| (params.xy), stretched by up to C (params.z) for a smooth surface,
// whose reflections reach farther; the stretch fades out by roughness 0.5.
float REBLUR_FrontEnd_GetNormHitDist(float hitDist, float viewZ, float3 params, float roughness)
{
    float reach = (params.x + params.y * abs(viewZ)) * lerp(1.0, params.z, exp2(-25.0 * roughness * roughness));
    return saturate(hitDist / reach);
}
