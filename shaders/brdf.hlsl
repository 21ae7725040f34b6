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

// The reflectance of a thin film of index filmIor and thickness nanometres over a base of
// reflectance baseF0, seen from a medium of index outsideIor at cosTheta, at the red,
// green and blue wavelengths (650, 532, 450 nm): the two interfaces' amplitudes summed
// over the film's round trips (Airy), with the half-wave turn of a reflection into a
// denser medium. A film of the outside's index leaves the base alone; total reflection
// inside the film gives 1.
float3 iridFresnel(float outsideIor, float filmIor, float cosTheta, float thickness, float3 baseF0)
{
    float c1 = saturate(cosTheta);
    float eta = outsideIor / filmIor;
    float sin2 = eta * eta * (1.0 - c1 * c1);
    if (sin2 >= 1.0)
        return float3(1.0, 1.0, 1.0);
    float c2 = sqrt(1.0 - sin2);
    float r0 = (filmIor - outsideIor) / (filmIor + outsideIor);
    float r12 = sqrt(fSchlick1(r0 * r0, 1.0, c1)) * (filmIor > outsideIor ? -1.0 : 1.0);
    float3 r23 = sqrt(fSchlick(saturate(baseF0), 1.0, c2));
    float3 phase = 4.0 * kBrdfPi * filmIor * thickness * c2 / float3(650.0, 532.0, 450.0);
    float3 cross2 = 2.0 * r12 * r23 * cos(phase);
    return saturate((r12 * r12 + r23 * r23 + cross2) / (1.0 + r12 * r12 * r23 * r23 + cross2));
}
