static const float3 kTrackGravel = float3(0.60, 0.575, 0.52);
static const float3 kTrackLane = float3(0.30, 0.30, 0.31);
static const float3 kTrackDirt = float3(0.45, 0.36, 0.26);
static const float3 kPlanConcrete = float3(0.62, 0.61, 0.58);
static const float3 kPlanAsphalt = float3(0.20, 0.20, 0.21);
static const float3 kPlanLawnA = float3(0.25, 0.42, 0.16);
static const float3 kPlanInfieldA = float3(0.30, 0.45, 0.18);
static const float3 kPlanDryGrass = float3(0.55, 0.50, 0.30);

// The track's surface from its signed distance: lane inside, gravel at the edge, dirt beyond.
float3 tTrackShade(float sdf, float3 ground)
{
    return sdf < 0.0 ? kTrackLane : (sdf < 2.0 ? kTrackGravel : lerp(kTrackDirt, ground, saturate(sdf - 2.0)));
}

float3 tPlanShade(float sdf, float kind, float3 ground)
{
    float3 plan = kind < 0.5 ? kPlanConcrete : (kind < 1.5 ? kPlanAsphalt : (kind < 2.5 ? kPlanLawnA : kPlanInfieldA));
    return sdf < 0.0 ? plan : ground;
}

float tPlanAxis(float2 p, float2 a, float2 b)
{
    float2 d = b - a;
    float t = saturate(dot(p - a, d) / max(dot(d, d), 1e-6));
    return length(p - a - d * t);
}
