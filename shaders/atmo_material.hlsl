// A display colour of the console's picture as the linear light the modern world is lit in.
float3 atmoMaterial(float3 display)
{
    return atmoFilmOn() ? atmoFilmInverse(display) / max(atmoGrade.w, 1e-6) : atmoLinear(display);
}

float4 atmoNodeAt(int i)
{
    return atmoNodes[clamp(i, 0, 7)];
}

// The aerial table's texel of a view slice, row and azimuth coordinate: slices lie one below
// the other, so a row is held inside its slice and the filter never mixes two distances.
float2 atmoAirUv(float slice, float row, float u)
{
    return float2(u, (slice * kAirH + clamp(row, 0.5, kAirH - 0.5)) / (kAirD * kAirH));
}

// The aerial perspective between the eye and a point `fromEye` away from it (world units, y
// down), read from the aerial table (atmoAirL, atmoAirT): the light the air adds and what it
// lets through. The view's elevation and azimuth from the sun pick the texel as the bake laid
// them out; the distance is mixed between the two slices about it, from the eye's clear air
// short of the first and held at the last past kAirFar. Clear air (nothing added, all let
// through) without an atmosphere in the block, or while the table is unbaked: its texels'
// alpha is 1 wherever the bake wrote them and 0 where no table is bound.
void atmoAirSeen(float3 fromEye, out float3 light, out float3 through)
{
    light = float3(0.0, 0.0, 0.0);
    through = float3(1.0, 1.0, 1.0);
    float metres = length(fromEye) * max(atmoCam.y, 0.0);
    if (!atmoModelLive() || !(metres > 0.0))
        return;
    float3 up = normalize(float3(fromEye.x, -fromEye.y, fromEye.z));
    float2 at = atmoSkyUv(up);
    float row = at.y * kAirH;
    float u = at.x;

    // Slice k holds the air out to kAirFar x ((k + 1) / kAirD)^2; the eye stands for slice -1.
    float slice = clamp(floor(sqrt(saturate(metres / kAirFar)) * kAirD - 1.0), -1.0, kAirD - 1.0);
    float next = min(slice + 1.0, kAirD - 1.0);
    float nearReach = slice < 0.0 ? 0.0 : kAirFar * (slice + 1.0) * (slice + 1.0) / (kAirD * kAirD);
    float farReach = kAirFar * (next + 1.0) * (next + 1.0) / (kAirD * kAirD);
    float w = farReach > nearReach ? saturate((metres - nearReach) / (farReach - nearReach)) : 1.0;

    float3 farLight = atmoAirL.SampleLevel(atmoSmp, atmoAirUv(next, row, u), 0).rgb;
    float4 farThrough = atmoAirT.SampleLevel(atmoSmp, atmoAirUv(next, row, u), 0);
    if (farThrough.a < 0.5)
        return;
    float3 nearLight = float3(0.0, 0.0, 0.0);
    float3 nearThrough = float3(1.0, 1.0, 1.0);
    if (slice >= 0.0) {
        nearLight = atmoAirL.SampleLevel(atmoSmp, atmoAirUv(slice, row, u), 0).rgb;
        nearThrough = atmoAirT.SampleLevel(atmoSmp, atmoAirUv(slice, row, u), 0).rgb;
    }
    light = max(lerp(nearLight, farLight, w), 0.0);
    through = saturate(lerp(nearThrough, farThrough.rgb, w));
}
