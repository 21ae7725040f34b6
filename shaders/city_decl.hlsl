cbuffer City : register(b9) {
    float4 cCtl;
    float4 cStyleA[CITY_STYLES];
    float4 cStyleB[CITY_STYLES];
    float4 cMisc;
    float4 cSun;
    float4 cMeadow[2];
    float4 cRoadNet[2];
};

// The city's records as the upload lays them out: the buildings (three elements each), the
// kinds, the title kinds' map, the frame's cell draws (two elements each: centre x, z, zone,
// kind; the group's instances before it, its instances, its base, its first car or, for
// buildings, the first of the cell's it draws), the cars (three elements each), the roads,
// the street network, the cells' kinds and the cuts.
StructuredBuffer<float4> cBld : register(t60);
StructuredBuffer<float4> cKinds : register(t61);
StructuredBuffer<float4> cKindMap : register(t62);
StructuredBuffer<float4> cCells : register(t63);
Texture2D cGround : register(t64);
Texture2D cOpen : register(t65);
Texture2D cMeadowTex : register(t66);
StructuredBuffer<float4> cCars : register(t67);
StructuredBuffer<float4> cRoads : register(t68);
Texture2D cUrban : register(t69);
StructuredBuffer<float4> cNetSeg : register(t70);
StructuredBuffer<uint2> cNetBin : register(t71);
StructuredBuffer<uint> cNetIdx : register(t72);
StructuredBuffer<float> cCellKind : register(t73);
StructuredBuffer<float4> cTrench : register(t75);

// Whether the ground at a world point lies in one of the cuts' rectangles (element 0 the
// count of sites, element 1 their bounds; per site its bounds and its run of segments, two
// elements each: the ends, then the half width and the two extensions).
bool cityInBox(float2 xz, float4 box)
{
    return xz.x >= box.x && xz.y >= box.y && xz.x <= box.z && xz.y <= box.w;
}

bool cityTrenchAt(float2 xz)
{
    uint sites = uint(cTrench[0].x);
    if (sites == 0u || !cityInBox(xz, cTrench[1]))
        return false;
    for (uint s = 0u; s < sites; ++s) {
        if (!cityInBox(xz, cTrench[2u + 2u * s]))
            continue;
        float4 run = cTrench[3u + 2u * s];
        uint first = uint(run.x);
        uint segments = uint(run.y);
        for (uint k = 0u; k < segments; ++k) {
            float4 ends = cTrench[first + 2u * k];
            float4 extent = cTrench[first + 2u * k + 1u];
            float2 d = ends.zw - ends.xy;
            float span = sqrt(dot(d, d));
            if (span < 0.25)
                continue;
            float2 r = xz - ends.xy;
            float t = dot(r, d) / span;
            float across = abs(r.y * d.x - r.x * d.y) / span;
            if (t >= -extent.y && t <= span + extent.z && across <= extent.x)
                return true;
        }
    }
    return false;
}

// The meadow's colour over a world point at a level of its mips (rgb), with in w the share
// of it to lay: 1 inside the meadow's picture, fading to 0 over its outer half cell of
// texels; 0 where the picture does not reach or there is none.
float4 cityGrassK(float2 xz, float level)
{
    float w, h, levels;
    cMeadowTex.GetDimensions(0, w, h, levels);
    if (w < 1.0 || h < 1.0 || !(cMeadow[0].w > 0.0))
        return float4(0.0, 0.0, 0.0, 0.0);
    float2 texel = (xz - cMeadow[0].xy) * cMeadow[0].w;
    float edge = min(min(texel.x, texel.y), min(w - texel.x, h - texel.y));
    float share = saturate(edge / 24.0);
    if (share <= 0.0)
        return float4(0.0, 0.0, 0.0, 0.0);
    return float4(cMeadowTex.SampleLevel(tMaterialSmp, texel / float2(w, h), level).rgb, share);
}

// The level of the meadow's mips a pixel's footprint over the world (fwidth of its point)
// takes; taken where every pixel of the quad runs, before any branch that parts them.
float cityGrassLevel(float2 span)
{
    return max(0.0, log2(max(max(span.x, span.y) * cMeadow[0].w, 1e-6)));
}

// The city kind a terrain cell draws its ground from: its own (cCellKind holds the kind + 1),
// else its title kind's (the kind map's, tKinds, through cKindMap); -1 for none.
int cityKindAt(int2 cell)
{
    uint count, stride;
    cCellKind.GetDimensions(count, stride);
    uint index = uint(cell.y) * uint(tGrid.y) + uint(cell.x);
    float own = index < count ? cCellKind[index] : 0.0;
    if (own > 0.5)
        return int(own) - 1;
    uint title = tKinds.Load(int3(cell, 0));
    cKindMap.GetDimensions(count, stride);
    return title == 0u || title >= count ? -1 : int(cKindMap[title].x);
}

// The texel of a kind's ground slice under a point of its cell (at, the point's place over
// the cell, 0 to 1 each way): its class and the share of the sky it sees (0 to 1). The
// slices of cMisc.x texels a side lie in rows of cMisc.w; class 0 where the kind has none.
float2 citySliceAt(int kind, float2 at)
{
    uint count, stride;
    cKinds.GetDimensions(count, stride);
    if (kind < 0 || uint(kind) >= count)
        return float2(0.0, 0.0);
    float slice = cKinds[kind].w;
    if (slice < 0.0)
        return float2(0.0, 0.0);
    uint n = uint(max(cMisc.x, 1.0));
    uint columns = uint(max(cMisc.w, 1.0));
    uint s = uint(slice);
    uint2 texel = min(uint2(at * float(n)), uint2(n - 1u, n - 1u));
    float2 bytes = cGround.Load(int3(int2(uint2(s % columns, s / columns) * n + texel), 0)).rg;
    return float2(round(bytes.x * 255.0), bytes.y);
}
