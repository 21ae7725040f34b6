// Bakes the atmosphere's tables from the Atmo block, as the host's model builds and reads
// them: the transmittance to the air's top (psAtmoT), the sky's radiance by elevation and
// azimuth from the sun (psAtmoSky) and the air's light and transmittance out to a
// distance (psAtmoAir, the aerial table's two targets).

struct BakePixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

struct AirTargets {
    float4 light : SV_Target0;
    float4 transmittance : SV_Target1;
};

BakePixel bvs(uint id : SV_VertexID)
{
    BakePixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

// The elevation (degrees) of a coordinate v (0 at the zenith, 1 at the nadir) of the sky
// table: squared spacing about the horizon (atmoSurface.y), as the host reads the table.
float bakeElevation(float v)
{
    float horizon = atmoSurface.y;
    if (v < 0.5) {
        float t = 1.0 - 2.0 * v;
        return horizon + (90.0 - horizon) * t * t;
    }
    float t = 2.0 * v - 1.0;
    return horizon - (horizon + 90.0) * t * t;
}

// The direction (y up) at an elevation and an azimuth from the sun, the sun lying at azimuth
// 0 at its elevation.
float3 bakeDirection(float elevation, float azimuth)
{
    float e = elevation * kAtmoDeg;
    float a = azimuth * kAtmoDeg;
    return float3(cos(e) * sin(a), sin(e), cos(e) * cos(a));
}

float3 bakeSun()
{
    float y = clamp(-atmoSun.y, -1.0, 1.0);
    return float3(0.0, y, sqrt(max(1.0 - y * y, 0.0)));
}

// Step i's end of n along a ray of a length, crowded around its closest approach tc.
float bakeStepEnd(int i, int n, float span, float tc)
{
    float u = float(i) / float(n);
    if (tc <= 0.001 * span)
        return span * u * u * u;
    if (tc >= 0.999 * span) {
        float r = 1.0 - u;
        return span * (1.0 - r * r * r);
    }
    int middle = n / 2;
    if (i <= middle) {
        float r = 1.0 - float(i) / float(middle);
        return tc * (1.0 - r * r * r);
    }
    float s = float(i - middle) / float(n - middle);
    return tc + (span - tc) * s * s * s;
}

// The sky's radiance and the path's transmittance along a ray, in n steps.
void bakeSkyRadiance(AtmoRay r, int n, out float3 light, out float3 through)
{
    light = float3(0.0, 0.0, 0.0);
    through = float3(1.0, 1.0, 1.0);
    if (r.reach <= 0.0)
        return;
    float tc = min(max(-dot(r.o, r.v), 0.0), r.reach);
    float previous = 0.0;
    for (int i = 1; i <= n; ++i) {
        float end = bakeStepEnd(i, n, r.reach, tc);
        atmoTransportStep(r, previous, end, light, through);
        previous = end;
    }
}

// Row r of 128 stands for the altitude ((r + 0.5) / 128)^2 of the air's thickness, column c
// of 256 for the cosine to the zenith (c + 0.5) / 256 x 1.25 - 0.25: the transmittance to
// the air's top in 40 steps spaced geometrically from a metre, 0 toward the ground.
float4 psAtmoT(BakePixel p) : SV_Target
{
    if (!atmoModelLive())
        return float4(1.0, 1.0, 1.0, 1.0);
    float v = p.pos.y / 128.0;
    float h = v * v * atmoCam.w;
    float mu = p.pos.x / 256.0 * 1.25 - 0.25;
    float3 o = float3(0.0, atmoCam.z + h, 0.0);
    float3 dir = float3(sqrt(max(1.0 - mu * mu, 0.0)), mu, 0.0);
    if (atmoSphereEnter(o, dir, atmoCam.z) > 0.0)
        return float4(0.0, 0.0, 0.0, 1.0);
    float span = atmoSphereExit(o, dir, atmoCam.z + atmoCam.w);
    if (span <= 0.0)
        return float4(1.0, 1.0, 1.0, 1.0);
    float first = min(span * 0.5, 1.0);
    float3 depth = float3(0.0, 0.0, 0.0);
    float previous = 0.0;
    for (int i = 1; i <= 40; ++i) {
        float end = first * pow(span / first, float(i) / 40.0);
        float3 at = o + dir * (0.5 * (previous + end));
        depth += atmoExtinction(atmoDensities(length(at) - atmoCam.z)) * (end - previous);
        previous = end;
    }
    return float4(exp(-depth), 1.0);
}

// Row r of 256 stands for the elevation at (r + 0.5) / 256 about the horizon, column c for
// the azimuth (c + 0.5) / 256 x 180 degrees from the sun: the sky's radiance seen from the
// camera's altitude (atmoCam.x) to the ground or the air's top, in 32 steps.
float4 psAtmoSky(BakePixel p) : SV_Target
{
    if (!atmoModelLive())
        return float4(0.0, 0.0, 0.0, 1.0);
    float3 dir = bakeDirection(bakeElevation(p.pos.y / 256.0), p.pos.x / 256.0 * 180.0);
    float3 light;
    float3 through;
    bakeSkyRadiance(atmoRayUnder(atmoCam.x, dir, bakeSun(), 0.0), 32, light, through);
    return float4(light, 1.0);
}

// The aerial table: kAirD slices of kAirH rows one below the other, kAirW columns. Slice k
// lies at kAirFar x ((k + 1) / kAirD)^2 metres, row j of a slice stands for the elevation at
// (j + 0.5) / kAirH about the horizon, column c for the azimuth (c + 0.5) / kAirW x 180
// degrees from the sun: the light the air adds out to the slice's distance and what it
// lets through, in 12 steps, as the host's haze samples take them.
AirTargets psAtmoAir(BakePixel p)
{
    AirTargets o;
    o.light = float4(0.0, 0.0, 0.0, 1.0);
    o.transmittance = float4(1.0, 1.0, 1.0, 1.0);
    if (!atmoModelLive())
        return o;
    float slice = floor(p.pos.y / kAirH);
    float row = p.pos.y - slice * kAirH;
    float u = (slice + 1.0) / kAirD;
    float3 dir = bakeDirection(bakeElevation(row / kAirH), p.pos.x / kAirW * 180.0);
    float3 light;
    float3 through;
    bakeSkyRadiance(atmoRayUnder(atmoCam.x, dir, bakeSun(), kAirFar * u * u), 12, light, through);
    o.light = float4(light, 1.0);
    o.transmittance = float4(through, 1.0);
    return o;
}
