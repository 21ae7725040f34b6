// The haze grid: the air between the eye and the ground over 160 by 100 view directions of
// the widened frustum by 32 distances, filled once a console frame (csHazeGrid) so that the
// ground's colour variants read the air in two lookups (hazeAt) instead of marching it.
// Slice s lies at kHazeFar x (s / 31)^2 metres, denser near the eye.

static const float kHazeFar = 160000.0;
static const float3 kHazeSize = float3(160.0, 100.0, 32.0);

RWTexture3D<float4> uHazeL : register(u0);
RWTexture3D<float4> uHazeT : register(u1);

// The view frustum's bounds at unit depth (left, right, top, bottom in the view's x and y,
// y down), as terrainProject maps the view onto the target, widened by a twentieth of the
// width and the height on each side.
float4 hazeBounds()
{
    float2 centre = tProj.yz + viewShift.z / viewPx();
    float f = max(tProj.x, 1e-3);
    float2 lo = (viewOrigin.xy - centre) / f;
    float2 hi = (viewOrigin.xy + vramSize.xy - centre) / f;
    float2 pad = (hi - lo) * 0.05;
    return float4(lo.x - pad.x, hi.x + pad.x, lo.y - pad.y, hi.y + pad.y);
}

// One thread a direction: its light (rgb, 1) and transmittance (rgb, the direction's
// elevation above the horizon in degrees) at each slice's distance, walked once along the
// ray in four equal steps a slice. The walk ends where the ray leaves the air (the ground or
// the air's top): the slices beyond hold what it reached, written without walking, so a
// vector of directions that all met the ground near the eye stops paying for the far slices.
[numthreads(8, 8, 1)]
void csHazeGrid(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= 160u || id.y >= 100u)
        return;
    float4 b = hazeBounds();
    float3 view = float3(lerp(b.x, b.y, float(id.x) / 159.0), lerp(b.z, b.w, float(id.y) / 99.0), 1.0);
    float3 world = normalize(view.x * tR0.xyz + view.y * tR1.xyz + view.z * tR2.xyz);
    float3 up = float3(world.x, -world.y, world.z);
    float elevation = asin(clamp(up.y, -1.0, 1.0)) / kAtmoDeg;
    bool live = terrainAirLive();
    float above = elevation + (live ? atmoHorizonDeg(atmoCam.x) : 0.0);
    AtmoRay ray = atmoSkyForTransport(atmoCam.x, up, 0.0);
    float3 light = float3(0.0, 0.0, 0.0);
    float3 through = float3(1.0, 1.0, 1.0);
    float walked = 0.0;
    uint s = 0u;
    for (; s < 32u && live && walked < ray.reach; ++s) {
        float u = float(s) / 31.0;
        float d = kHazeFar * u * u;
        atmoTransportTo(ray, walked, d, 4, light, through);
        walked = max(walked, min(d, ray.reach));
        uint3 at = uint3(id.xy, s);
        uHazeL[at] = float4(light, 1.0);
        uHazeT[at] = float4(through, above);
    }
    for (; s < 32u; ++s) {
        uint3 at = uint3(id.xy, s);
        uHazeL[at] = float4(light, 1.0);
        uHazeT[at] = float4(through, above);
    }
}

// The air between the eye and a world point from the grid: the light it adds and what it
// lets through. A point beyond the last slice reads the last slice, one outside the widened
// frustum the border texels.
void hazeAt(float3 world, out float3 light, out float3 through)
{
    float3 d = world - tCam.xyz;
    float3 v = float3(dot(d, tR0.xyz), dot(d, tR1.xyz), dot(d, tR2.xyz));
    float4 b = hazeBounds();
    float z = max(v.z, 0.001);
    float far = kHazeFar / max(tCam.w, 1e-6);
    float3 at = float3(saturate((v.x / z - b.x) / (b.y - b.x)) * 159.0, saturate((v.y / z - b.z) / (b.w - b.z)) * 99.0,
                       sqrt(saturate(length(v) / far)) * 31.0);
    float3 uvw = (at + 0.5) / kHazeSize;
    light = tHazeL.SampleLevel(atmoSmp, uvw, 0).rgb;
    through = tHazeT.SampleLevel(atmoSmp, uvw, 0).rgb;
}

// A lit colour seen through the grid's air.
float4 hazeSeen(float3 world, float3 lit)
{
    float3 light;
    float3 through;
    hazeAt(world, light, through);
    return terrainThroughAir(lit, light, through);
}
