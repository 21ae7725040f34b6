// @WAVE_TRAINS@

float wFootprint(float distance)
{
    return max(distance * wCtl.z, 1e-4);
}

float3 wPatch(float2 xz)
{
    return wWaveShape(xz);
}

float wErf(float x)
{
    float t = 1.0 / (1.0 + 0.3275911 * abs(x));
    float y = 1.0 - (((((1.061405429 * t - 1.453152027) * t) + 1.421413741) * t - 0.284496736) * t + 0.254829592) * t * exp(-x * x);
    return x < 0.0 ? -y : y;
}

float wPositiveCrestMoment(float mean, float sigma)
{
    return 0.5 * mean * (1.0 + wErf(mean / max(sigma * 1.41421356, 1e-6)));
}

float wSssCrestGate(float height)
{
    return saturate(height * wSss.x);
}

float3 wSurfaceSpectrum(float3 n)
{
    return wScatter.rgb * saturate(n.y);
}

float3 wSurface(float3 n, float3 v)
{
    return wSurfaceSpectrum(n) * (1.0 - waterFresnel(saturate(dot(n, v))));
}

float wSpeck(float2 xz)
{
    return 0.0;
}

float wGlint(float3 n, float3 h)
{
    return pow(saturate(dot(n, h)), 512.0);
}

float wBeckmann(float NdotH, float m2)
{
    float c2 = NdotH * NdotH;
    return exp((c2 - 1.0) / max(c2 * m2, 1e-6)) / max(3.14159265 * m2 * c2 * c2, 1e-6);
}

float wLambda(float cosTheta, float m)
{
    float a = cosTheta / max(m * sqrt(max(1.0 - cosTheta * cosTheta, 1e-6)), 1e-6);
    return a < 1.6 ? (1.0 - 1.259 * a + 0.396 * a * a) / (3.535 * a + 2.181 * a * a) : 0.0;
}

float wSmith(float NdotL, float NdotV, float m)
{
    return 1.0 / (1.0 + wLambda(NdotL, m) + wLambda(NdotV, m));
}

float3 wWorldHitLin(float3 origin, float3 dir)
{
    return origin + dir * (dir.y < 0.0 ? -origin.y / dir.y : 0.0);
}

float3 wReflectWorld(float3 v, float3 n)
{
    return reflect(-v, n);
}

float3 wWaterLin(float3 n, float3 v, float3 sky)
{
    float f = waterFresnel(saturate(dot(n, v)));
    return lerp(wSurface(n, v), sky, f);
}
