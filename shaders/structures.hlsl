float4 structureTexel(Texture2DArray t, SamplerState s, float3 uv)
{
    return t.Sample(s, uv);
}

float structureFade(float distance, float reach)
{
    return saturate(1.0 - distance / max(reach, 1.0));
}

bool structureCut(float alpha)
{
    return alpha < 0.5;
}

float3 structureEnv(float3 n)
{
    return float3(0.3, 0.35, 0.4) * (0.5 + 0.5 * n.y);
}

float3 structureSunSpec(float3 n, float3 v, float3 l, float roughness)
{
    float3 h = normalize(v + l);
    float a2 = max(roughness * roughness, 1e-4);
    return dGgx(saturate(dot(n, h)), a2) * vSmithGgx(saturate(dot(n, l)), saturate(dot(n, v)), a2) * saturate(dot(n, l));
}

float structureHash(float2 p)
{
    return wtHash(p);
}

float3 structureGlass(float3 n, float3 v, float3 tint)
{
    return tint * structureEnv(reflect(-v, n)) * fSchlick1(0.04, 1.0, saturate(dot(n, v)));
}

float3 structureColour(float3 albedo, float3 n, float3 l, float3 sun)
{
    return albedo * (saturate(dot(n, l)) * sun + structureEnv(n));
}
