Texture2D atmoT : register(t4);
Texture2D atmoSky : register(t5);
Texture2D atmoCorr : register(t6);
Texture2D atmoMulti : register(t50);
Texture3D atmoAirL : register(t51);
Texture3D atmoAirT : register(t52);
Texture2D atmoSkySurf : register(t53);
SamplerState atmoSmp : register(s2);

static const float kAtmoPi = 3.14159265358979;
static const float kAtmoDeg = kAtmoPi / 180.0;
static const float kAtmoKnee = 0.8;

// The horizon's depression below level, in degrees, seen from height h above the ground.
float atmoHorizonDeg(float h)
{
    float r = max(atmoMisc.x, 1.0);
    return acos(saturate(r / (r + max(h, 0.0)))) / kAtmoDeg;
}

// The shoulder curve: linear below the knee, rolling off to 1 above it.
float3 atmoShoulder(float3 x)
{
    float3 over = max(x - kAtmoKnee, 0.0);
    return min(x, kAtmoKnee) + (1.0 - kAtmoKnee) * (1.0 - exp(-over / (1.0 - kAtmoKnee)));
}

float3 atmoShoulderInverse(float3 y)
{
    float3 over = max(y - kAtmoKnee, 0.0);
    float3 t = saturate(over / (1.0 - kAtmoKnee));
    return min(y, kAtmoKnee) - (1.0 - kAtmoKnee) * log(max(1.0 - t, 1e-6));
}

float3 atmoDisplay(float3 light)
{
    return atmoShoulder(light * max(atmoGrade.w, 1e-6));
}

float3 atmoLinear(float3 display)
{
    return atmoShoulderInverse(display) / max(atmoGrade.w, 1e-6);
}
