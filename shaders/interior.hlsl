// The room behind a window: the ray from the eye through the glass meets the box of the
// room; the wall it meets first is shaded by its axis.
float3 interiorRoom(float3 origin, float3 dir, float3 roomMin, float3 roomMax)
{
    float3 inv = 1.0 / (abs(dir) > 1e-6 ? dir : 1e-6);
    float3 tFar = max((roomMin - origin) * inv, (roomMax - origin) * inv);
    float t = min(tFar.x, min(tFar.y, tFar.z));
    float3 wall = t == tFar.y ? float3(0.35, 0.33, 0.3) : float3(0.5, 0.47, 0.42);
    return wall * saturate(1.0 - t * 0.05);
}
