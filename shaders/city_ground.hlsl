// The city's grass over the ground's own colour: the meadow's colour where its picture
// reaches, else the ground's own grass.
float3 cityGrassland(float2 xz, float level, float3 ground)
{
    float4 meadow = cityGrassK(xz, level);
    return lerp(ground, meadow.rgb, meadow.w);
}

// A class of the city's ground over the ground's own colour: the paved classes their own
// greys, the grass classes their grass (worn toward gravel for 21), and the ground as it is
// where the slice leaves it (water, 5) or holds nothing (0).
float3 cityClassShade(float kind, float3 ground, float3 grass)
{
    if (kind == 20.0)
        return grass;
    if (kind == 6.0 || kind == 16.0)
        return kPlanAsphalt;
    if (kind == 17.0)
        return kPlanConcrete * 0.9;
    if (kind == 18.0)
        return kPlanConcrete;
    if (kind == 19.0)
        return kPlanConcrete * 0.75;
    if (kind == 21.0)
        return lerp(grass, kTrackGravel, 0.45);
    if (kind == 22.0)
        return float3(0.55, 0.52, 0.47);
    if (kind == 23.0)
        return float3(0.16, 0.16, 0.17);
    if (kind == 24.0)
        return float3(0.45, 0.44, 0.42);
    return ground;
}

// The city's ground over a world point: the class its cell's slice paints there, darkened
// where the nearby buildings hide the sky. Outside the city's cells the ground is left as it
// is, so that the programs without the city's ground draw the very pixels of the full one
// wherever their patches hold none of it.
float3 cityGround(float2 xz, float3 ground)
{
    float level = cityGrassLevel(fwidth(xz));
    float2 c = (xz - tOrigin.xy) / tGrid.x;
    int2 cell = int2(floor(c));
    if (cell.x < 0 || cell.y < 0 || cell.x >= int(tGrid.y) || cell.y >= int(tGrid.z))
        return ground;
    float2 texel = citySliceAt(cityKindAt(cell), frac(c));
    if (texel.x == 0.0 || texel.x == 5.0)
        return ground;
    return cityClassShade(texel.x, ground, cityGrassland(xz, level, ground)) * lerp(0.6, 1.0, texel.y);
}
