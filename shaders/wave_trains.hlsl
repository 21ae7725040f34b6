static const float kWaterF0 = 0.020;
static const float kWaterN = 1.333;

float waterFresnel(float c)
{
    return kWaterF0 + (1.0 - kWaterF0) * pow(saturate(1.0 - c), 5.0);
}

float waterFootprint(float distance, float pixelAngle)
{
    return max(distance * pixelAngle, 1e-4);
}

float wtHash(float2 p)
{
    return frac(sin(dot(p, float2(127.1, 311.7))) * 43758.5453);
}

float wtNoise(float2 p)
{
    float2 i = floor(p);
    float2 f = frac(p);
    float2 u = f * f * (3.0 - 2.0 * f);
    return lerp(lerp(wtHash(i), wtHash(i + float2(1, 0)), u.x), lerp(wtHash(i + float2(0, 1)), wtHash(i + float2(1, 1)), u.x), u.y);
}

// The slope of the long wave trains at a point: neutral (flat sea) until the trains' table is
// given to the shaders.
float3 waveTrains(float2 xz, float time)
{
    return float3(0.0, 1.0, 0.0);
}
