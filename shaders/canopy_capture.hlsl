Texture2D<float> tCanopyCaptureShadow : register(t48);

// The capture draws a stand kind's trees in a frame of its own: x and z about the centre of
// a cell of the kind, y up from the flat ground under it. A kind's clusters (tFClusters from
// tCapture.y) are tiled three by three, a cell apart, so that the middle cell stands inside
// its stand as the forest lays the kind's cells side by side.
struct CanopyPixel {
    float4 pos : SV_Position;
    float3 local : TEXCOORD0; // the card's point in the stand's frame (y up)
    float4 card : TEXCOORD1;  // across and up the card (-1 to 1), the species, the shade
    float crown : TEXCOORD2;  // the crown's radius
};

// The tallest tree the forest grows (the cull's heights reach 1.1 of tFoliage.w).
float canopyTop()
{
    return max(tFoliage.w, 1e-3) * 1.1;
}

// An orthographic view of the stand from the direction `eye` (up-positive, toward the
// viewer): the view's right and up, and the half extents along them; `cells` cells across
// in view (one for a picture of the middle cell, three for the sun's view of all nine). The
// depth runs 0 to 1 away from the viewer over everything the nine cells hold.
struct CanopyView {
    float3 right, up, toward;
    float2 half;
    float reach;
};

CanopyView canopyView(float3 eye, float cells)
{
    CanopyView v;
    float cell = max(tGrid.x, 1e-3);
    float top = canopyTop();
    v.toward = normalize(eye);
    v.right = abs(v.toward.y) > 0.999 ? float3(1.0, 0.0, 0.0) : normalize(cross(float3(0.0, 1.0, 0.0), v.toward));
    v.up = cross(v.toward, v.right);
    float across = 0.5 * cell * cells;
    v.half = float2(across * (abs(v.right.x) + abs(v.right.z)) + 0.5 * top * abs(v.right.y),
                    across * (abs(v.up.x) + abs(v.up.z)) + 0.5 * top * abs(v.up.y));
    v.half = max(v.half, 1e-3);
    v.reach = 1.5 * cell * (abs(v.toward.x) + abs(v.toward.z)) + top;
    return v;
}

// A point of the stand's frame in the view: x and y -1 to 1 across the picture, z its depth.
float3 canopyViewed(CanopyView v, float3 local)
{
    float3 d = local - float3(0.0, 0.5 * canopyTop(), 0.0);
    return float3(dot(d, v.right) / v.half.x, dot(d, v.up) / v.half.y, 0.5 - 0.5 * dot(d, v.toward) / v.reach);
}

// Where a captured picture holds a point of the stand's frame.
float2 canopyPictureAt(CanopyView v, float3 local)
{
    float3 at = canopyViewed(v, local);
    return float2(0.5 + 0.5 * at.x, 0.5 - 0.5 * at.y);
}

// A corner of one tree's card (six vertices an instance; the instance is the cluster times
// nine plus its tile). The card faces the view (tCaptureEye; the sun for the shadow, view 4)
// and takes the tree as the foliage cull grows it: its height, species and crown from the
// cluster's number, thinned as the stand's typical cell thins it (tCapture.z its canopy,
// tCaptureStand.z its random share). A tree the cell would not hold falls to a point.
CanopyPixel vsCanopyCapture(uint id : SV_VertexID, uint instance : SV_InstanceID)
{
    CanopyPixel o = (CanopyPixel)0;
    uint cluster = instance / 9u;
    uint tile = instance - cluster * 9u;
    uint placement = uint(tCapture.y) + cluster;
    float4 p = tFClusters[placement];
    if (tFoliageMap.x > 0.0 && p.w >= tCapture.z * saturate(tFoliageMap.w)) {
        o.pos = float4(0.0, 0.0, 2.0, 1.0);
        return o;
    }
    float cell = tGrid.x;
    float2 foot = p.xz + (float2(tile % 3u, tile / 3u) - 1.0) * cell;
    float r = cullHash(placement * 747796405u + uint(tCaptureStand.z * 65536.0) * 2891336453u);
    float species = r < tTreeKind[0].w ? 0.0 : r < tTreeKind[0].w + tTreeKind[2].w ? 1.0 : 2.0;
    float height = tFoliage.w * lerp(0.6, 1.1, cullHash(placement * 2654435761u + 17u));
    float crown = height * tTreeKind[uint(species) * 2u].x;

    CanopyView v = canopyView(tCaptureEye.xyz, tCapture.w > 3.5 ? 3.0 : 1.0);
    // Seen from the side the card is the tree's height tall, from above its crown wide; its
    // middle rises from the tree's half height to its top as the view rises.
    float rise = abs(v.toward.y);
    float tall = lerp(0.5 * height, crown, rise);
    float3 middle = float3(foot.x, lerp(0.5, 1.0, rise) * height, foot.y);
    uint corner = id % 6u;
    float2 c = float2(corner == 1u || corner == 4u || corner == 5u ? 1.0 : -1.0,
                      corner >= 2u && corner != 4u ? 1.0 : -1.0);
    o.local = middle + v.right * (c.x * crown) + v.up * (c.y * tall);
    o.card = float4(c, species, lerp(0.85, 1.0, cullHash(placement * 1103515245u + 12345u)));
    o.crown = crown;
    float3 at = canopyViewed(v, o.local);
    o.pos = float4(at.xy, at.z, 1.0);
    return o;
}

// Whether a card's pixel is leaf: inside the crown's outline, where the leaf texture covers.
float4 canopyLeaf(CanopyPixel p)
{
    float2 c = p.card.xy;
    float4 leaf = tLeaf.Sample(tBarkSmp, c * 0.75 + 0.5);
    float outline = 1.0 - dot(c, c);
    float3 tint = tTreeKind[uint(p.card.z) * 2u + 1u].rgb;
    return float4(leaf.rgb * tint * p.card.w, outline > 0.0 ? max(leaf.a, 0.6) * saturate(outline * 4.0) : 0.0);
}

float psCanopyCaptureShadow(CanopyPixel p) : SV_Target
{
    clip(canopyLeaf(p).a - 0.5);
    return p.pos.z;
}

// The crown bulges toward the viewer as a ball would, so that its side toward the sun takes
// the sun and the one away does not: its normal and its point over the card's.
float3 canopyNormal(CanopyPixel p, CanopyView v)
{
    float2 c = p.card.xy;
    return normalize(v.right * c.x + v.up * c.y + v.toward * sqrt(saturate(1.0 - dot(c, c))));
}

float3 canopyPoint(CanopyPixel p, CanopyView v)
{
    float2 c = p.card.xy;
    return p.local + v.toward * (sqrt(saturate(1.0 - dot(c, c))) * p.crown);
}

// The share of the sun that reaches a crown's point past the stand's other crowns: the
// sun's view of the nine cells (tCanopyCaptureShadow), four comparisons a texel about it.
float canopySunSeen(float3 local, float3 n)
{
    CanopyView sun = canopyView(terrainSunUp(), 3.0);
    float3 at = canopyViewed(sun, local + n * (0.05 * canopyTop()));
    float2 uv = float2(0.5 + 0.5 * at.x, 0.5 - 0.5 * at.y);
    float texel = 1.0 / 1024.0;
    float seen = 0.0;
    for (uint tap = 0u; tap < 4u; ++tap) {
        float2 offset = float2((tap & 1u) != 0u ? texel : -texel, (tap & 2u) != 0u ? texel : -texel);
        seen += tCanopyCaptureShadow.SampleCmpLevelZero(tShadowSmp, uv + offset, at.z);
    }
    return seen * 0.25;
}

struct CanopyTargets {
    float4 sky : SV_Target0; // the light the sky gives the crown
    float4 sun : SV_Target1; // the light the sun gives it, past the stand's shadow
};

// A crown's pixel in linear light at unit gain: its albedo (display-encoded, as the leaf's
// picture is) taken to light with the display's gamma, lit apart by the sky's first band
// and by the sun (tSun) as far as the stand's shadow lets it through.
CanopyTargets psCanopyCapture(CanopyPixel p)
{
    float4 leaf = canopyLeaf(p);
    clip(leaf.a - 0.5);
    float3 albedo = pow(saturate(leaf.rgb), terrainGamma());
    CanopyView v = canopyView(tCaptureEye.xyz, 1.0);
    float3 n = canopyNormal(p, v);
    float sun = saturate(dot(n, normalize(terrainSunUp())));
    if (sun > 0.0 && tSun.w >= 0.5)
        sun *= canopySunSeen(canopyPoint(p, v), n);
    CanopyTargets o;
    o.sky = float4(albedo * tSH[0].rgb * (0.2820948 * lerp(0.6, 1.0, saturate(n.y * 0.5 + 0.5))), 1.0);
    o.sun = float4(albedo * sun, 1.0);
    return o;
}

TerrainPixel vsCanopyPack(uint id : SV_VertexID)
{
    TerrainPixel o = (TerrainPixel)0;
    float2 uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

// One texel of slice tCapture.y of the canopy's array: the sky's and the sun's light of the
// captured views (tCapturedSky and tCapturedSun) together, and in alpha the sun's share of
// them, so that the far cards can take the sun out where the world's shadows fall.
float4 psCanopyPack(TerrainPixel p) : SV_Target
{
    int4 at = int4(int2(p.pos.xy), int(tCapture.y), 0);
    float3 sky = tCapturedSky.Load(at).rgb;
    float3 sun = tCapturedSun.Load(at).rgb;
    float3 all = sky + sun;
    const float3 weights = float3(0.2126, 0.7152, 0.0722);
    return float4(all, dot(sun, weights) / max(dot(all, weights), 1e-6));
}
