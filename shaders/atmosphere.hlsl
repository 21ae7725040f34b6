Texture2D atmoT : register(t4);
Texture2D atmoSky : register(t5);
Texture2D atmoCorr : register(t6);
Texture2D atmoMulti : register(t50);
Texture2D atmoAirL : register(t51);
Texture2D atmoAirT : register(t52);
Texture2D atmoSkySurf : register(t53);
SamplerState atmoSmp : register(s2);

static const float kAtmoPi = 3.14159265358979;
static const float kAtmoDeg = kAtmoPi / 180.0;
static const float kAtmoKnee = 0.8;

// The horizon's depression below level, in degrees, seen from height h above the ground.
float atmoHorizonDeg(float h)
{
    float r = max(atmoCam.z, 1.0);
    return acos(saturate(r / (r + max(h, 0.0)))) / kAtmoDeg;
}

// The model of the air the tables and the haze are made from, as the host's atmosphere model
// has it: lengths in metres, the planet's centre at the origin and +y up at the viewer.
// The block holds the planet's radius and the air's thickness (atmoCam.zw), Rayleigh
// (atmoRay), Mie (atmoMie), ozone (atmoOzone, its tent in atmoExtra.yz), the mist (atmoMist,
// its asymmetry atmoMist2.x), the flat ambient (atmoAmb) and the multiple scattering's
// weight (atmoExtra.w). The sun's irradiance is white and 1.

// Whether the block describes an atmosphere at all (an empty block is clear air).
bool atmoModelLive()
{
    return atmoCam.z >= 1.0 && atmoCam.w > 0.0;
}

// Relative densities (Rayleigh, Mie, ozone, mist) at an altitude above the ground.
float4 atmoDensities(float h)
{
    float up = max(h, 0.0);
    float mist = atmoMist.x > 0.0 ? exp(-max(h - atmoMist.z, 0.0) / max(atmoMist.y, 1.0)) : 0.0;
    return float4(exp(-up / max(atmoRay.w, 1.0)), exp(-up / max(atmoMie.y, 1.0)),
                  max(0.0, 1.0 - abs(h - atmoExtra.y) / max(atmoExtra.z, 1.0)), mist);
}

float3 atmoExtinction(float4 d)
{
    return atmoRay.rgb * d.x + atmoMie.x * atmoMie.w * d.y + atmoOzone.rgb * d.z + atmoMist.x * d.w;
}

float atmoHenyeyGreenstein(float cosine, float g, float floor)
{
    float base = max(1.0 + g * g - 2.0 * g * cosine, floor);
    return (1.0 - g * g) / (4.0 * kAtmoPi * pow(base, 1.5));
}

// Distance to the near crossing of the sphere of radius r about the centre when it lies
// ahead, else -1; and to the far crossing, -1 when the ray misses.
float atmoSphereEnter(float3 o, float3 v, float r)
{
    float b = dot(o, v);
    float disc = b * b - (dot(o, o) - r * r);
    if (disc < 0.0)
        return -1.0;
    float t = -b - sqrt(disc);
    return t > 0.0 ? t : -1.0;
}

float atmoSphereExit(float3 o, float3 v, float r)
{
    float b = dot(o, v);
    float disc = b * b - (dot(o, o) - r * r);
    return disc < 0.0 ? -1.0 : sqrt(disc) - b;
}

// The sun's transmittance from a point at altitude h whose cosine to the sun is mu, from the
// transmittance table (t4): altitudes by their square root, cosines from -0.25 to 1.
float3 atmoSunThrough(float h, float mu)
{
    float2 uv = float2(saturate((mu + 0.25) / 1.25), min(sqrt(max(h, 0.0) / atmoCam.w), 1.0));
    return atmoT.SampleLevel(atmoSmp, uv, 0).rgb;
}

// The multiply scattered light per unit scattering (t50), 0 while its weight is 0.
float3 atmoMultiAt(float h, float sunCosine)
{
    if (atmoExtra.w <= 0.0)
        return float3(0.0, 0.0, 0.0);
    float2 uv = float2(saturate(sunCosine * 0.5 + 0.5), saturate(sqrt(max(h, 0.0) / atmoCam.w)));
    return atmoMulti.SampleLevel(atmoSmp, uv, 0).rgb;
}

// A view ray's transport, worked out once a ray: where it starts, where it goes, how far
// it runs through the air before the ground or the top stops it, and its phases.
struct AtmoRay {
    float3 o;
    float3 v;
    float3 sun;
    float reach; // metres through the air
    float3 phase; // Rayleigh, Mie, mist
};

// The sun's direction in the world, turned up-positive.
float3 atmoSunUp()
{
    float3 sun = float3(atmoSun.x, -atmoSun.y, atmoSun.z);
    return dot(sun, sun) > 0.0 ? normalize(sun) : float3(0.0, 1.0, 0.0);
}

// Where a unit view direction (y up, in the world) lies in the tables laid out by elevation
// and azimuth (the sky's and the aerial table's): x the azimuth from the sun over 180
// degrees, y the elevation's coordinate (0 at the zenith, 1 at the nadir) with squared
// spacing about the horizon (atmoSurface.y).
float2 atmoSkyUv(float3 up)
{
    float3 sun = atmoSunUp();
    float elevation = asin(clamp(up.y, -1.0, 1.0)) / kAtmoDeg;
    float2 across = up.xz, sunAcross = sun.xz;
    float azimuth = dot(across, across) > 1e-8 && dot(sunAcross, sunAcross) > 1e-8
                        ? acos(clamp(dot(normalize(across), normalize(sunAcross)), -1.0, 1.0)) / kAtmoDeg
                        : 0.0;
    float horizon = atmoSurface.y;
    float row = elevation >= horizon ? 0.5 - 0.5 * sqrt(saturate((elevation - horizon) / max(90.0 - horizon, 1e-3)))
                                     : 0.5 + 0.5 * sqrt(saturate((horizon - elevation) / max(horizon + 90.0, 1e-3)));
    return float2(azimuth / 180.0, row);
}

// A view ray along the unit direction v (y up) from a viewer at an altitude under the sun
// (a unit direction, y up), to the ground or the air's top, cut to maxDistance when it is
// above 0.
AtmoRay atmoRayUnder(float altitude, float3 v, float3 sun, float maxDistance)
{
    AtmoRay r;
    r.o = float3(0.0, atmoCam.z + max(altitude, 1.0), 0.0);
    r.v = v;
    r.sun = sun;
    float span = atmoSphereEnter(r.o, v, atmoCam.z);
    if (span <= 0.0)
        span = max(atmoSphereExit(r.o, v, atmoCam.z + atmoCam.w), 0.0);
    r.reach = maxDistance > 0.0 ? min(span, maxDistance) : span;
    float mu = dot(v, r.sun);
    r.phase = float3((1.0 + mu * mu) * 0.059683103, atmoHenyeyGreenstein(mu, atmoMie.z, 0.0),
                     atmoHenyeyGreenstein(mu, atmoMist2.x, 1e-6));
    return r;
}

// The sky's radiance for transport along the unit direction v (y up, in the world) from a
// viewer at an altitude under the frame's sun.
AtmoRay atmoSkyForTransport(float altitude, float3 v, float maxDistance)
{
    return atmoRayUnder(altitude, v, atmoSunUp(), maxDistance);
}

// One step of the ray over [a, b], taken at its midpoint: the light it scatters toward the
// eye is added to light, as much as the air before it lets through, and the step's own
// extinction weakens through.
void atmoTransportStep(AtmoRay r, float a, float b, inout float3 light, inout float3 through)
{
    float delta = b - a;
    float3 p = r.o + r.v * (0.5 * (a + b));
    float radius = length(p);
    float h = radius - atmoCam.z;
    float4 d = atmoDensities(h);
    float sunCosine = dot(p, r.sun) / max(radius, 1.0);
    float3 sigma = atmoExtinction(d);
    float3 rayleigh = atmoRay.rgb * d.x;
    float mie = atmoMie.x * d.y;
    float mist = atmoMist.x * atmoMist.w * d.w;
    float3 single = (rayleigh * r.phase.x + mie * r.phase.y + mist * r.phase.z) * atmoSunThrough(h, sunCosine);
    float3 secondary = ((1.0 - atmoExtra.w) * atmoAmb.rgb + atmoExtra.w * atmoMultiAt(h, sunCosine)) *
                       (rayleigh + mie + mist);
    float3 lost = exp(-sigma * delta);
    float3 factor = float3(sigma.x > 1e-12 ? (1.0 - lost.x) / sigma.x : delta,
                           sigma.y > 1e-12 ? (1.0 - lost.y) / sigma.y : delta,
                           sigma.z > 1e-12 ? (1.0 - lost.z) / sigma.z : delta);
    light += through * (single + secondary) * factor;
    through *= lost;
}

// The atmosphere's transport from the eye to a surface at a distance (metres) along the ray:
// the light the air adds and what it lets through, in steps of equal length beyond what
// was already walked (from, whose light and through are given).
void atmoTransportTo(AtmoRay r, float from, float to, int steps, inout float3 light, inout float3 through)
{
    float end = min(to, r.reach);
    if (end <= from || steps <= 0)
        return;
    float step = (end - from) / float(steps);
    for (int i = 0; i < steps; ++i)
        atmoTransportStep(r, from + step * float(i), from + step * float(i + 1), light, through);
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
