static const float kBrdfPi = 3.14159265358979;

float3 fSchlick(float3 f0, float3 f90, float c)
{
    return f0 + (f90 - f0) * pow(saturate(1.0 - c), 5.0);
}

float fSchlick1(float f0, float f90, float c)
{
    return f0 + (f90 - f0) * pow(saturate(1.0 - c), 5.0);
}

float dGgx(float NdotH, float a2)
{
    float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
    return a2 / (kBrdfPi * d * d);
}

float vSmithGgx(float NdotL, float NdotV, float a2)
{
    float sum = NdotL * sqrt(NdotV * NdotV * (1.0 - a2) + a2) + NdotV * sqrt(NdotL * NdotL * (1.0 - a2) + a2);
    return sum > 0.0 ? 0.5 / sum : 0.0;
}

// at is the roughness along the tangent, ab along the bitangent.
float dGgxAniso(float NdotH, float TdotH, float BdotH, float at, float ab)
{
    float a2 = at * ab;
    float3 v = float3(ab * TdotH, at * BdotH, a2 * NdotH);
    float w2 = a2 / max(dot(v, v), 1e-8);
    return a2 * w2 * w2 / kBrdfPi;
}

float vSmithGgxAniso(float at, float ab, float TdotV, float BdotV, float TdotL, float BdotL, float NdotV, float NdotL)
{
    float lv = NdotL * length(float3(at * TdotV, ab * BdotV, NdotV));
    float ll = NdotV * length(float3(at * TdotL, ab * BdotL, NdotL));
    float sum = lv + ll;
    return sum > 0.0 ? 0.5 / sum : 0.0;
}
