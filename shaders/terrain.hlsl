// The advanced ground: terrain patches, buildings, foliage and forest, water, the city and
// the canopy capture, with their compute passes.

// @FRAME@ - b0 and its helpers (shaders/frame_view)

// @ATMO@

cbuffer Terrain : register(b4) {
    float4 tR0, tR1, tR2;
    float4 tCam;
    float4 tProj;
    float4 tDepth;
    float4 tGrid;
    float4 tOrigin;
    float4 tHeight;
    float4 tColour;
    float4 tSun;
    float4 tLight;
    float4 tAtmo;
    float4 tDetail;
    float4 tFog;
    float4 tFogCol;
    float4 tMisc;
    float4 tSH[9];
    float4 tCasc[12];
    float4 tCascSplit;
    float4 tShadow;
    float4 tFoliage;
    float4 tFoliageMap;
    float4 tFoliage2;
    float4 tFoliage3;
    float4 tFoliage4;
    float4 tFoliage5;
    float4 tForest;
    float4 tTreeFrustum;
    float4 tTreeMesh;
    float4 tBareMat[LOOK_ROLES];
    float4 tPlanTone[3];
    float4 tLook;
    float4 tLookColour[LOOK_COLOURS];
    float4 tLookMeta;
};

cbuffer TerrainPass : register(b5) {
    float4 tPass;
    float4 tPass2;
    float4 tPass3;
    float4 tPass4;
};

cbuffer CanopyCapture : register(b8) {
    float4 tCapture;
    float4 tCaptureStand;
    float4 tCaptureEye;
};

cbuffer TerrainRt : register(b10) {
    float4 trModels;
    float4 trSpheres[127];
    float4 trReflect;
    float4 trSea; // the sea's reflections by ray: on, the reach, the map's centre (x, z)
};

// Two rows a forest part: (bucket, index count, first index, 0 or one card's vertices), and
// (the index count without the twigs, 0, 0, 0).
cbuffer FoliageArgs : register(b6) {
    uint4 fSlot[32];
};

cbuffer ForestRt : register(b1) {
    uint4 frN;
    float4 frEye;
    uint4 frBlas[5];
    float4 frSun;
    float4 frReach;
    float4 frSpheres[16];
};

StructuredBuffer<float4> tPatches : register(t7);
Texture2D<float> tHeights : register(t8);
Texture2D tColourMap : register(t9);
Texture2D<uint> tCover : register(t10);
Texture2DArray<float> tShadowMap : register(t11);
Texture2D<uint> tPages : register(t12);
Texture2D tPalette : register(t13);
StructuredBuffer<float4> tBuildings : register(t14);
StructuredBuffer<uint4> tTris : register(t15);
Texture2D<uint> tKinds : register(t16);
StructuredBuffer<float4> tKindTri : register(t17);
StructuredBuffer<float4> tBVerts : register(t18);
StructuredBuffer<float4> tBKinds : register(t19);
Texture2D tDensity : register(t20);
StructuredBuffer<float4> tFInst : register(t21);
StructuredBuffer<float4> tFMesh : register(t22);
StructuredBuffer<float4> tFClusters : register(t23);
StructuredBuffer<float4> tFKind : register(t24);
StructuredBuffer<float4> tTrees : register(t25);
StructuredBuffer<uint> tCount : register(t26);
Texture2D tLeaf : register(t27);
StructuredBuffer<float4> tTreeKind : register(t28);
Texture2DArray tCanopyTile : register(t29);
Texture2DArray tCanopyAlb : register(t30);
Texture2DArray tTreeColourViews : register(t41);
Texture2DArray tTreeNormalViews : register(t42);
Texture2D tBark : register(t43);
Texture3D tTreeLight0 : register(t44);
Texture3D tTreeLight1 : register(t45);
Texture2DArray tCapturedSky : register(t46);
Texture2DArray tCapturedSun : register(t47);
Texture2D<uint> tTrackCells : register(t54);
Texture2DArray<float2> tTrackSdf : register(t55);
Texture2D tBareMap : register(t56);
Texture2DArray tBareTex : register(t57);
Texture2D<uint> tZoneCells : register(t58);
Texture2D<float> tZoneSdf : register(t59);
Texture2DArray tDetail_ : register(t76);
Texture2DArray tStructTex : register(t77);
StructuredBuffer<float4> tStructMat : register(t78);
Texture2DArray<float4> tPlanSdf : register(t79);
StructuredBuffer<float4> tWays : register(t80);
Texture3D tHazeL : register(t81);
Texture3D tHazeT : register(t82);
Texture2D tSeaTraced : register(t83);
#ifdef QV_D3D12_DXIL
RaytracingAccelerationStructure tRtWorld : register(t126);
RaytracingAccelerationStructure tRtModels : register(t127);
#endif
SamplerComparisonState tShadowSmp : register(s4);
SamplerState tBarkSmp : register(s5);
SamplerState tCanopySmp : register(s6);
SamplerState tMaterialSmp : register(s7);
SamplerState tFoliageSmp : register(s8);

struct TerrainPixel {
    float4 pos : SV_Position;
    float3 world : TEXCOORD0;
    float3 normal : TEXCOORD1;
};

// A world point (y down) as the title's camera puts it on the console's screen: the view's
// x and y over its depth times the projection distance tProj.x, about the screen's centre
// in video memory (tProj.yz), mapped onto the target as the console's own geometry is
// (before the division, so that the rasterizer divides by the depth); the clip depth is
// tDepth.x + tDepth.y over the depth, the reversed depth of the scene.
float4 terrainProject(float3 world)
{
    float3 d = world - tCam.xyz;
    float3 v = float3(dot(d, tR0.xyz), dot(d, tR1.xyz), dot(d, tR2.xyz));
    float2 centre = tProj.yz + viewShift.z / viewPx() - viewOrigin.xy;
    float2 r = (v.xy * tProj.x + centre * v.z) / vramSize.xy;
    return float4(2.0 * r.x - v.z, v.z - 2.0 * r.y, tDepth.x * v.z + tDepth.y, v.z);
}

// Where a body of the ground (a patch, a building, a tree or the city) lands: through the
// camera in the picture's passes; in a shadow cascade's pass (the pass block's first word 2,
// its second the cascade) through that cascade's rows, the sun's orthographic view of the
// world, its depth growing away from the sun.
float4 groundClip(float3 world)
{
    if (tPass.x != 2.0)
        return terrainProject(world);
    uint row = uint(clamp(tPass.y, 0.0, 2.0)) * 4u;
    float4 w = float4(world, 1.0);
    return float4(dot(tCasc[row], w), dot(tCasc[row + 1u], w), dot(tCasc[row + 2u], w), dot(tCasc[row + 3u], w));
}

// The sun's direction turned up-positive, as the surfaces' normals are.
float3 terrainSunUp()
{
    return float3(tSun.x, -tSun.y, tSun.z);
}

// The share of the sun that reaches a surface at a world point (y down) with the normal n
// (up-positive), past whatever the shadow cascades hold between it and the sun: 1 while the
// sun casts no shadows (tSun.w) and past the last cascade's slice. The point's cascade is the
// first whose slice of the view reaches past its view depth (the far splits, tCascSplit.xyz).
// The point is lifted off its surface along the normal by tShadow.w texels of that cascade
// (tShadow.xyz, world units a texel), so that a surface's own depths, held at its texels'
// centres, do not shade it; the casters' own depth bias covers the slopes. Its cascade's rows
// take it into the map (light x and y -1 to 1, depth 0 to 1 growing away from the sun); four
// comparisons half a texel (tCascSplit.w) about it, each between its four nearest texels, give
// an edge about two texels soft. Past the map's edge the border reads as lit.
float terrainSunSeen(float3 world, float3 n)
{
    if (tSun.w < 0.5)
        return 1.0;
    float depth = dot(world - tCam.xyz, tR2.xyz);
    uint c = depth < tCascSplit.x ? 0u : depth < tCascSplit.y ? 1u : depth < tCascSplit.z ? 2u : 3u;
    if (c > 2u)
        return 1.0;
    float4 at = float4(world + float3(n.x, -n.y, n.z) * (tShadow[c] * tShadow.w), 1.0);
    uint row = c * 4u;
    float3 light = float3(dot(tCasc[row], at), dot(tCasc[row + 1u], at), dot(tCasc[row + 2u], at));
    float2 uv = float2(0.5 + 0.5 * light.x, 0.5 - 0.5 * light.y);
    float spread = 0.5 * tCascSplit.w;
    float seen = 0.0;
    for (uint tap = 0u; tap < 4u; ++tap) {
        float2 offset = float2((tap & 1u) != 0u ? spread : -spread, (tap & 2u) != 0u ? spread : -spread);
        seen += tShadowMap.SampleCmpLevelZero(tShadowSmp, float3(uv + offset, float(c)), light.z);
    }
    return seen * 0.25;
}

// @WATERVS@

// @RR_GUIDES@

// @WATER@

// @BARE_GROUND@

// @PLANS@

// @BARE_UPLAND@

// @BRDF@

// @RT_SUN@

// The display's gamma the stage's colours are encoded with (tAtmo.y; 2.2 when it names none).
float terrainGamma()
{
    return tAtmo.y > 0.0 ? tAtmo.y : 2.2;
}

// A surface's colour under the stage's light: its albedo (display-encoded, as the ground's
// pictures are) taken to linear light with the display's gamma (tAtmo.y), lit by the sun's
// share of the sun (tSun, y down) as far as the shadow cascades let it reach the surface's
// point, and the sky's share of the sky's first band (tSH[0]), times the exposure gain
// (tLight.x), and encoded again.
float3 terrainShade(float3 albedo, float3 world, float3 n, float sunShare, float skyShare)
{
    float gamma = terrainGamma();
    float sun = saturate(dot(n, terrainSunUp()));
    if (sun > 0.0)
        sun *= terrainSunSeen(world, n);
    float3 light = sun * sunShare + tSH[0].rgb * (0.2820948 * skyShare);
    return pow(max(pow(saturate(albedo), gamma) * light * tLight.x, 0.0), 1.0 / gamma);
}

// Whether the picture is drawn in radiance (tLookMeta.y): the surfaces' colours then go into
// it as the light they are lit to (their albedo taken to light, lit by the sun and the sky at
// the ground's gain), which the tone step exposes and shows; else as they are shown.
bool terrainRadiance()
{
    return tLookMeta.y > 0.5;
}

float4 terrainDrawn(float3 lit)
{
    return float4(terrainRadiance() ? pow(max(lit, 0.0), terrainGamma()) : lit, 1.0);
}

// A lit colour (display-encoded with the stage's gamma) seen through the air: taken to
// linear light, let through, the air's light added (at the reference exposure into a picture
// shown as drawn; as it is into the radiance the tone step exposes), and for a picture shown
// as drawn encoded again.
float4 terrainThroughAir(float3 lit, float3 light, float3 through)
{
    float gamma = terrainGamma();
    if (terrainRadiance())
        return float4(max(pow(max(lit, 0.0), gamma) * through + light, 0.0), 1.0);
    float3 seen = pow(max(lit, 0.0), gamma) * through + light * max(atmoGrade.w, 0.0);
    return float4(pow(max(seen, 0.0), 1.0 / gamma), 1.0);
}

// Whether the ground is seen through an atmosphere: the stage's is live and the block has one.
bool terrainAirLive()
{
    return tAtmo.x > 0.5 && atmoModelLive();
}

// A lit surface seen through the air the aerial table holds between the eye and it.
float4 terrainLit(TerrainPixel p, float3 albedo)
{
    float3 lit = terrainShade(albedo, p.world, normalize(p.normal), 1.0, 1.0);
    if (!terrainAirLive())
        return terrainDrawn(lit);
    float3 light;
    float3 through;
    atmoAirSeen(p.world - tCam.xyz, light, through);
    return terrainThroughAir(lit, light, through);
}

// A lit ground surface's guide-writing twin: its albedo, a plain dielectric's specular,
// its normal, a rough finish and its distance from the eye.
RrTargets terrainLitRr(TerrainPixel p, float3 albedo)
{
    rrNote(albedo, 0.04, normalize(p.normal), 0.9, length(p.world - tCam.xyz));
    return rrTargets(terrainLit(p, albedo));
}

// @INTERIOR@

// @STRUCTURES@

// @CITY_DECL@

// @CITY_GROUND@

// @CITY@

// @HAZE_GRID@

RWStructuredBuffer<float4> uTrees : register(u0);
RWStructuredBuffer<uint> uCount : register(u1);
RWStructuredBuffer<uint> uGroup : register(u2);
RWStructuredBuffer<uint> uArgs : register(u0);
RWStructuredBuffer<float4> uRtInst : register(u3);

// The foliage cull. A dispatch covers one distance level of the frame's forest cells
// (tFInst: centre x, z, title kind, share; after the cells, from row tPass3.x, the cull's
// threads two to a row: the cell, the placement in its kind): tPass = (the level's first
// thread, placements a cell, the level, its threads), tPass2.y the groups of the levels before
// it. A cell's threads are its kind's first placements (tFClusters, through the kind's range
// in tFKind; the placements are shuffled, so the fewer placements of a far cell are an even
// share of them) whose share can pass the forest map about the cell. A kept tree goes
// to a bucket by its distance: (foot x, y (down), z, crown radius), (height, turn, species and
// its life, variant), (0, 0, turn cos, sin), (its cell's share, kind, placement, 0). The
// species is the whole part of B.z, its life 0.98 over it: every tree kept stands, and the ray
// instances take a tree whose fraction over 0.98 is at least a half.
static const float kTreeStands = 0.98;
static const uint kTreeBucketBase[4] = {0u, 262144u, 524288u, 786432u};
static const uint kTreeBucketSize[4] = {262144u, 262144u, 262144u, 393216u};

struct CulledTree {
    float4 A, B, C, D;
    uint bucket; // 4: not kept
};

// @LOWBIAS32@

float cullHash(uint v)
{
    return float(lowbias32(v) & 0xFFFFu) / 65536.0;
}

// @CANOPY_CAPTURE@

// @GROUND_HEIGHT@

// The ground's elevation at a world point, between the four nearest nodes.
float cullGroundHeight(float2 xz)
{
    float2 node = (xz - tOrigin.xy) / tGrid.x * tGrid.w;
    return groundNodeAltitude(tHeights, tHeight.zw, node, tHeight.y, tHeight.x);
}

// What becomes of thread `thread` of this dispatch; with `tally`, counts what it examined
// into uCount's words 12..15 (candidates, in range, placed, in view): into the group's own
// counts first, which the group adds into uCount once (every thread of a dispatch adding
// into the same four words makes them wait on one another).
groupshared uint cullTallies[4];

void cullTally(bool tally, uint word)
{
    if (tally)
        InterlockedAdd(cullTallies[word - 12u], 1u);
}

void cullTalliesAdd(uint index)
{
    if (index < 4u && cullTallies[index] != 0u)
        InterlockedAdd(uCount[12u + index], cullTallies[index]);
}

// Whether the twigs of the tree at A (foot x, y down, z, crown radius) are too thin to show in
// the view: a twig is at its thickest 0.0036 crown radii across (the tree models' twig tubes),
// and a tree whose crown is under 35 pixels wide each side at its nearest, times `share`, has
// twigs under an eighth of a pixel thick, which the rasterizer seldom finds a pixel's centre on.
bool twigsTooThin(float4 A, float share)
{
    float z = dot(A.xyz - tCam.xyz, tR2.xyz) - A.w;
    return z > 0.0 && A.w * tProj.x * viewPx().y < 35.0 * share * z;
}

// Whether the ground hides a tree whose top stands at `top` (y down), its crown `crown` wide
// each side: at one of sixteen points on the way from the eye to the top the ground stands
// over the line by more than the crown and a hundredth of the way (the patches follow the
// heights more coarsely far off), and its depth, which the patches lay deeper than the ground
// stands (groundDepthShare), still lies before the tree's. A point off the ground's heights
// hides nothing.
bool cullBehindGround(float3 top, float crown)
{
    float3 way = top - tCam.xyz;
    float reach = length(way.xz);
    for (uint i = 1u; i < 16u; ++i) {
        float s = float(i) / 16.0;
        float3 p = tCam.xyz + way * s;
        float2 node = (p.xz - tOrigin.xy) / tGrid.x * tGrid.w;
        if (any(node < 0.0) || any(node > tHeight.zw - 1.0))
            continue;
        float ground = -cullGroundHeight(p.xz);
        if (p.y - ground > crown + 0.01 * s * reach && s < groundDepthShare(ground - tCam.y))
            return true;
    }
    return false;
}

CulledTree cullCandidate(uint thread, bool tally)
{
    CulledTree t;
    t.A = t.B = t.C = t.D = float4(0.0, 0.0, 0.0, 0.0);
    t.bucket = 4u;
    if (thread >= uint(tPass.w))
        return t;
    uint at = uint(tPass.x) + thread;
    uint4 pair = asuint(tFInst[uint(tPass3.x) + at / 2u]);
    uint2 entry = (at & 1u) != 0u ? pair.zw : pair.xy;
    float4 cell = tFInst[entry.x];
    uint k = entry.y;
    uint kind = uint(cell.z);
    if (kind == 0u)
        return t;
    float4 range = tFKind[kind - 1u];
    if (float(k) >= range.y)
        return t;
    cullTally(tally, 12u);
    uint placement = uint(range.x) + k;
    float4 p = tFClusters[placement];
    float2 xz = cell.xy + p.xz;
    float distance = length(xz - tCam.xz);
    if (distance > tFoliage3.x)
        return t;
    cullTally(tally, 13u);
    // The forest map: vegetation thins the trees out, clearings and water hold none.
    if (tFoliageMap.x > 0.0) {
        float2 texel = (xz - tOrigin.xy) / tGrid.x * tFoliageMap.z;
        int2 at = clamp(int2(floor(texel)), int2(0, 0), int2(tFoliageMap.xy) - 1);
        float4 map = tDensity.Load(int3(at, 0));
        float density = map.r * (1.0 - map.b) * saturate(tFoliageMap.w);
        if (map.a >= 0.5 || p.w >= density)
            return t;
    }
    cullTally(tally, 14u);
    float y = -cullGroundHeight(xz);
    float r = cullHash(placement * 747796405u + uint(cell.w * 65536.0) * 2891336453u);
    float species = r < tTreeKind[0].w ? 0.0 : r < tTreeKind[0].w + tTreeKind[2].w ? 1.0 : 2.0;
    float height = tFoliage.w * lerp(0.6, 1.1, cullHash(placement * 2654435761u + 17u));
    float crown = height * tTreeKind[uint(species) * 2u].x;
    // Off the title's view (its frustum widened by the tree), when that test is on.
    float3 d = float3(xz.x, y - height * 0.5, xz.y) - tCam.xyz;
    float3 v = float3(dot(d, tR0.xyz), dot(d, tR1.xyz), dot(d, tR2.xyz));
    if (tTreeFrustum.x > -100000.0) {
        float reach = max(crown, height * 0.5);
        float z = max(v.z, 1e-3);
        if (v.z < -reach || v.x - reach > tTreeFrustum.y * z || v.x + reach < tTreeFrustum.x * z ||
            v.y - reach > tTreeFrustum.w * z || v.y + reach < tTreeFrustum.z * z)
            return t;
    }
    cullTally(tally, 15u);
    // Nor is a tree in view under a pixel of the picture high at its depth (a narrower one
    // still covers a pixel: its card's small mips raise its coverage), or that the ground hides.
    if (tTreeFrustum.x > -100000.0) {
        float pixels = tProj.x * viewPx().y / max(v.z, 1e-3);
        if (height * pixels < 1.0 || cullBehindGround(float3(xz.x, y - height, xz.y), crown))
            return t;
    }
    // A near tree is drawn as its mesh only while it stands tTreeMesh.x pixels high in the
    // picture, as its card below.
    float near = tFoliage3.y;
    bool mesh = distance < near && height * tProj.x * viewPx().y >= tTreeMesh.x * max(v.z, 1e-3);
    t.bucket = mesh ? 0u : distance < near * 2.0 ? 1u : distance < near * 4.0 ? 2u : 3u;
    float turn = cullHash(placement * 1103515245u + 12345u) * 6.2831853;
    t.A = float4(xz.x, y, xz.y, crown);
    t.B = float4(height, turn, species + kTreeStands, frac(p.w * 7.0 + cell.w));
    t.C = float4(0.0, 0.0, cos(turn), sin(turn));
    t.D = float4(cell.w, float(kind), float(placement), 0.0);
    return t;
}

// A kept tree at its slot of its bucket. One whose twigs may show (judged a little wider than
// the vertex program's test, so that its choice never differs) marks its bucket in uCount's
// word 4 + bucket, so that the bucket's wood is drawn with its twigs.
void writeCulledTree(CulledTree t, uint slot)
{
    if (!twigsTooThin(t.A, 0.97))
        InterlockedOr(uCount[4u + t.bucket], 1u);
    uint at = (kTreeBucketBase[t.bucket] + slot) * 4u;
    uTrees[at] = t.A;
    uTrees[at + 1u] = t.B;
    uTrees[at + 2u] = t.C;
    uTrees[at + 3u] = t.D;
}

// The default path: a kept tree takes the next slot of its bucket. The group takes the
// slots of all its kept trees of a bucket at once, and counts those past the bucket's end.
groupshared uint cullKept[4];
groupshared uint cullFirst[4];

[numthreads(64, 1, 1)]
void csFoliageCull(uint3 id : SV_DispatchThreadID, uint index : SV_GroupIndex)
{
    if (index < 4u)
        cullTallies[index] = cullKept[index] = 0u;
    GroupMemoryBarrierWithGroupSync();
    CulledTree t = cullCandidate(id.x, true);
    uint rank = 0u;
    if (t.bucket < 4u)
        InterlockedAdd(cullKept[t.bucket], 1u, rank);
    GroupMemoryBarrierWithGroupSync();
    if (index < 4u) {
        uint kept = cullKept[index];
        uint first = 0u;
        if (kept != 0u)
            InterlockedAdd(uCount[index], kept, first);
        cullFirst[index] = first;
        uint size = kTreeBucketSize[index];
        uint end = first + kept;
        if (end > size)
            InterlockedAdd(uCount[8u + index], end - max(first, size));
    }
    cullTalliesAdd(index);
    GroupMemoryBarrierWithGroupSync();
    if (t.bucket < 4u && cullFirst[t.bucket] + rank < kTreeBucketSize[t.bucket])
        writeCulledTree(t, cullFirst[t.bucket] + rank);
}

// The stable path's three passes: each group counts its kept trees per bucket into uGroup
// (eight words a group: four counts, then four first slots); one pass of four threads turns
// the counts into first slots and the buckets' totals; each kept tree then goes to its
// group's first slot plus its rank among the group's trees of that bucket.
groupshared uint cullBuckets[64];
groupshared uint cullCounts[4];

uint cullGroup(uint group)
{
    return uint(tPass2.y) + group;
}

[numthreads(64, 1, 1)]
void csFoliageCount(uint3 id : SV_DispatchThreadID, uint3 group : SV_GroupID, uint index : SV_GroupIndex)
{
    if (index < 4u)
        cullCounts[index] = cullTallies[index] = 0u;
    GroupMemoryBarrierWithGroupSync();
    CulledTree t = cullCandidate(id.x, true);
    if (t.bucket < 4u)
        InterlockedAdd(cullCounts[t.bucket], 1u);
    GroupMemoryBarrierWithGroupSync();
    if (index < 4u)
        uGroup[cullGroup(group.x) * 8u + index] = cullCounts[index];
    cullTalliesAdd(index);
}

[numthreads(4, 1, 1)]
void csFoliageScan(uint3 id : SV_DispatchThreadID)
{
    uint b = id.x;
    uint groups = uint(tPass2.z);
    uint total = 0u;
    for (uint g = 0u; g < groups; ++g) {
        uGroup[g * 8u + 4u + b] = total;
        total += uGroup[g * 8u + b];
    }
    uCount[b] = total;
    uCount[8u + b] = total > kTreeBucketSize[b] ? total - kTreeBucketSize[b] : 0u;
}

[numthreads(64, 1, 1)]
void csFoliageWrite(uint3 id : SV_DispatchThreadID, uint3 group : SV_GroupID, uint index : SV_GroupIndex)
{
    // The count pass tallied the candidates already.
    CulledTree t = cullCandidate(id.x, false);
    cullBuckets[index] = t.bucket;
    GroupMemoryBarrierWithGroupSync();
    uint g = cullGroup(group.x);
    if (index == 0u) {
        bool agree = true;
        for (uint b = 0u; b < 4u; ++b) {
            uint kept = 0u;
            for (uint i = 0u; i < 64u; ++i)
                kept += cullBuckets[i] == b ? 1u : 0u;
            agree = agree && kept == uGroup[g * 8u + b];
        }
        if (!agree)
            InterlockedAdd(uCount[16], 1u);
    }
    if (t.bucket >= 4u)
        return;
    uint rank = 0u;
    for (uint i = 0u; i < index; ++i)
        rank += cullBuckets[i] == t.bucket ? 1u : 0u;
    uint slot = uGroup[g * 8u + 4u + t.bucket] + rank;
    if (slot < kTreeBucketSize[t.bucket])
        writeCulledTree(t, slot);
}

// Each forest part's indirect draw from its slot (bucket, index count, first index, and 0 or
// one card's vertices): as many instances as its bucket kept, at most the bucket's capacity,
// or for a flat slot one instance of as many cards. A bucket none of whose trees shows its
// twigs draws its wood without them (the twigs are the wood's last indices).
[numthreads(16, 1, 1)]
void csFoliageArgs(uint3 id : SV_DispatchThreadID)
{
    uint4 slot = fSlot[id.x * 2u];
    uint bare = fSlot[id.x * 2u + 1u].x;
    uint base = id.x * 5u;
    uint trees = min(tCount[slot.x], slot.x == 3u ? 393216u : 262144u);
    // A slot whose last word names one card's vertices draws its trees flat, as one
    // instance of the flat card list.
    bool flat = slot.w != 0u;
    uint indices = flat || tCount[4u + slot.x] != 0u ? slot.y : bare;
    uArgs[base] = flat ? slot.y * trees : indices;
    uArgs[base + 1u] = flat ? 1u : trees;
    uArgs[base + 2u] = slot.z;
    uArgs[base + 3u] = 0u;
    uArgs[base + 4u] = 0u;
}

// The far bucket's cards hidden behind nearer far cards. Tens of thousands of cards a pixel or
// two high stand behind one another in a far forest, and a card that loses the depth test at
// every pixel it reaches changes nothing the view's depth test leaves, so it is left out of the
// main colour pass. Two passes over the far bucket after the cull: each card lays, at every
// pixel centre it is sure to cover, its depth there into uFarNearest (the view's pixels, the
// nearest depth's bits, 0 where none); then a card is kept where at one pixel centre it may
// reach no other card is surely nearer, and listed after the buckets in uTrees. tPass: the
// viewport's corner and size; tPass2: the scissor's left, top, right and bottom; tPass3: the
// threads of the dispatch (each takes every tPass3.x-th tree), the card level's first vertex,
// its vertices a model; tPass4: the largest picture boxes tested and laid in pixels, the view
// sampler's mip bias.
RWStructuredBuffer<uint> uFarNearest : register(u2);
static const uint kFarSeenList = (786432u + 393216u) * 4u;

// A far card as the vertex program places it: turned about the upright to face the eye, its
// mesh point m at foot + m.x across + m.y up, the card's own (u, v) an affine map of m.xy (the
// mesh's three vertices), and the baked view's (u, v) and slice as cardPicture takes them.
struct FarCard {
    float3 foot, across, up;
    float2x3 card;
    float radius, rise;
    uint frame, vertex;
    bool flat;
};

FarCard farCard(float4 A, float4 B, float4 C)
{
    FarCard c;
    uint species = min(uint(max(B.z, 0.0)), 2u);
    uint model = species + 3u * min(uint(max(B.w, 0.0) * 3.0), 2u);
    float2 turn = dot(C.zw, C.zw) > 0.0 ? normalize(C.zw) : float2(1.0, 0.0);
    float2 toEye = tCam.xz - A.xz;
    float2 placed = dot(toEye, toEye) > 0.0 ? normalize(float2(toEye.y, -toEye.x)) : turn;
    c.foot = A.xyz;
    c.across = float3(placed.x, 0.0, placed.y) * A.w;
    c.up = float3(0.0, -B.x, 0.0);
    c.radius = tTreeKind[species * 2u].x;
    float3 e = tCam.xyz - float3(A.x, A.y - 0.5 * B.x, A.z);
    float2 level = float2(e.x * turn.x + e.z * turn.y, e.z * turn.x - e.x * turn.y);
    float bearing = round(atan2(level.x, level.y) / 0.78539816);
    c.rise = clamp(round(atan2(-e.y, length(level)) / 0.52359878), 0.0, 3.0);
    c.frame = (model * 4u + uint(c.rise)) * 8u + uint(bearing + 8.0) % 8u;
    // The card's (u, v) over m.xy from its three vertices; a mesh off the plane is no card.
    uint v = (uint(tPass3.y) + model * uint(tPass3.z)) * 4u;
    c.vertex = v;
    float4 p0 = tFMesh[v], p1 = tFMesh[v + 4u], p2 = tFMesh[v + 8u];
    float2 q0 = float2(p0.w, tFMesh[v + 1u].w), q1 = float2(p1.w, tFMesh[v + 5u].w), q2 = float2(p2.w, tFMesh[v + 9u].w);
    float2 d1 = p1.xy - p0.xy, d2 = p2.xy - p0.xy;
    float det = d1.x * d2.y - d1.y * d2.x;
    c.flat = abs(det) > 1e-8 && max(abs(p0.z), max(abs(p1.z), abs(p2.z))) < 1e-5;
    float2 gx = float2(d2.y, -d1.y) / (c.flat ? det : 1.0);
    float2 gy = float2(-d2.x, d1.x) / (c.flat ? det : 1.0);
    float2 du = float2(q1.x - q0.x, q2.x - q0.x), dv = float2(q1.y - q0.y, q2.y - q0.y);
    float2 uAxis = float2(dot(du, gx), dot(du, gy)), vAxis = float2(dot(dv, gx), dot(dv, gy));
    c.card = float2x3(uAxis.x, uAxis.y, q0.x - dot(uAxis, p0.xy), vAxis.x, vAxis.y, q0.y - dot(vAxis, p0.xy));
    return c;
}

// The view's point (x, y, depth along the view) of a target pixel's centre on the card's
// plane, and the card's m.xy there: the eye's ray through the pixel meets the plane.
float4 farCardAt(FarCard c, float2 pixel)
{
    float2 ndc = float2((pixel.x - tPass.x) / tPass.z * 2.0 - 1.0, 1.0 - (pixel.y - tPass.y) / tPass.w * 2.0);
    float2 centre = tProj.yz + viewShift.z / viewPx() - viewOrigin.xy;
    float3 ray = float3(((ndc.x + 1.0) * 0.5 * vramSize.x - centre.x) / tProj.x,
                        ((1.0 - ndc.y) * 0.5 * vramSize.y - centre.y) / tProj.x, 1.0);
    float3 d = c.foot - tCam.xyz;
    float3 o = float3(dot(d, tR0.xyz), dot(d, tR1.xyz), dot(d, tR2.xyz));
    float3 a = -float3(dot(c.across, tR0.xyz), dot(c.across, tR1.xyz), dot(c.across, tR2.xyz));
    float3 b = -float3(dot(c.up, tR0.xyz), dot(c.up, tR1.xyz), dot(c.up, tR2.xyz));
    float det = dot(ray, cross(a, b));
    if (abs(det) < 1e-12)
        return float4(0.0, 0.0, -1.0, 0.0);
    return float4(dot(ray, cross(o, b)) / det, dot(ray, cross(a, o)) / det, dot(o, cross(a, b)) / det, 0.0);
}

// The depth the view's test compares at a view depth z (the scene's reversed depth).
float farDepth(float z)
{
    return tDepth.x + tDepth.y / z;
}

// The target pixels whose centres the card may cover (the box of its own (u, v) square, within
// the scissor and the viewport), as first and last pixel; false where the card cannot be judged
// (behind the eye, off the plane, or its box over `largest` pixels).
bool farCardBox(FarCard c, float largest, out int2 first, out int2 last)
{
    first = int2(0, 0);
    last = int2(-1, -1);
    if (!c.flat)
        return false;
    // The corners of the card's own (u, v) of -0.02 ... 1.02 in m.xy: no pixel past them is drawn.
    float2x2 toCard = float2x2(c.card[0].xy, c.card[1].xy);
    float det = determinant(toCard);
    if (abs(det) < 1e-8)
        return false;
    float2x2 toMesh = float2x2(toCard[1][1], -toCard[0][1], -toCard[1][0], toCard[0][0]) / det;
    float2 lo = float2(1e30, 1e30), hi = float2(-1e30, -1e30);
    for (uint k = 0u; k < 4u; ++k) {
        float2 uv = float2((k & 1u) != 0u ? 1.02 : -0.02, (k & 2u) != 0u ? 1.02 : -0.02);
        float2 m = mul(toMesh, uv - float2(c.card[0].z, c.card[1].z));
        float4 clip = terrainProject(c.foot + m.x * c.across + m.y * c.up);
        if (clip.w <= 1e-3)
            return false;
        float2 ndc = clip.xy / clip.w;
        float2 px = tPass.xy + float2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5) * tPass.zw;
        lo = min(lo, px);
        hi = max(hi, px);
    }
    // A centre on the box's edge counts, as the rasterizer's rule may take it.
    first = max(int2(ceil(max(lo, -1e6) - 0.501)), int2(max(tPass.xy, tPass2.xy)));
    last = min(int2(floor(min(hi, 1e6) - 0.499)), int2(min(tPass.xy + tPass.zw, tPass2.zw)) - 1);
    float2 span = float2(last - first + 1);
    return all(span <= 0.0) || span.x * span.y <= largest;
}

// The card's (u, v) and the baked view's (u, v) at the mesh point m.
float4 farCardPictures(FarCard c, float2 m)
{
    float2 card = float2(dot(c.card[0], float3(m, 1.0)), dot(c.card[1], float3(m, 1.0)));
    float2 view = float2(m.x * c.radius / 1.2 + 0.5, 0.5 - (m.y - 0.5) * cos(c.rise * 0.52359878) / 1.2);
    return float4(card, view);
}

// The mip level a card's baked view is read at about a pixel centre (cardCoverage's, from the
// view's (u, v) a pixel across and down), the view's levels and its views.
float3 farCardLevel(FarCard c, float2 pixel)
{
    float2 here = farCardPictures(c, farCardAt(c, pixel).xy).zw;
    float2 right = farCardPictures(c, farCardAt(c, pixel + float2(1.0, 0.0)).xy).zw;
    float2 down = farCardPictures(c, farCardAt(c, pixel + float2(0.0, 1.0)).xy).zw;
    uint side, height, views, levels;
    tTreeColourViews.GetDimensions(0, side, height, views, levels);
    float2 dx = (right - here) * float(side), dy = (down - here) * float(side);
    return float3(max(0.5 * log2(max(max(dot(dx, dx), dot(dy, dy)), 1e-8)), 0.0), float(levels), float(views));
}

// The baked views' solid cores, made once after the views' chains: for each view, each first
// level l and each of 16 x 16 cells of the view's (u, v), the least coverage a linear read
// anywhere in the cell gives at levels l to l + 3, a byte each, a step under it so that the
// device's rounding of its filter's weights cannot pass it. A linear read is bilinear between
// the four texel centres about it (wrapped), so over a cell its least is at a corner of the
// cell cut along the texel centres' lines.
RWStructuredBuffer<uint> uFarCores : register(u3);
static const uint kFarCoreCells = 16u;

float farCoreTexel(int x, int y, int s, uint view, uint level)
{
    return tTreeColourViews.Load(int4((x % s + s) % s, (y % s + s) % s, view, level)).a;
}

// The linear read of the view's level at (x, y) in texels from the first texel's centre.
float farCoreRead(float2 at, int s, uint view, uint level)
{
    int2 i = int2(floor(at));
    float2 f = at - float2(i);
    float a = lerp(farCoreTexel(i.x, i.y, s, view, level), farCoreTexel(i.x + 1, i.y, s, view, level), f.x);
    float b = lerp(farCoreTexel(i.x, i.y + 1, s, view, level), farCoreTexel(i.x + 1, i.y + 1, s, view, level), f.x);
    return lerp(a, b, f.y);
}

// The least linear read of the view's level over the cell from `lo` to `hi` in texels.
float farCoreLeast(float2 lo, float2 hi, int s, uint view, uint level)
{
    float least = 1.0;
    for (float y = lo.y; y <= hi.y;) {
        for (float x = lo.x; x <= hi.x;) {
            least = min(least, farCoreRead(float2(x, y), s, view, level));
            x = x < hi.x ? min(floor(x) + 1.0, hi.x) : hi.x + 1.0;
        }
        y = y < hi.y ? min(floor(y) + 1.0, hi.y) : hi.y + 1.0;
    }
    return least;
}

[numthreads(64, 1, 1)]
void csFarCardCores(uint3 id : SV_DispatchThreadID)
{
    uint side, height, views, levels;
    tTreeColourViews.GetDimensions(0, side, height, views, levels);
    uint wordsAView = levels * kFarCoreCells * kFarCoreCells / 4u;
    if (id.x >= views * wordsAView)
        return;
    uint view = id.x / wordsAView;
    uint first = (id.x % wordsAView) * 4u;
    uint lo = first / (kFarCoreCells * kFarCoreCells);
    uint packed = 0u;
    for (uint k = 0u; k < 4u; ++k) {
        uint cell = (first + k) % (kFarCoreCells * kFarCoreCells);
        float2 corner = float2(cell % kFarCoreCells, cell / kFarCoreCells);
        float least = 1.0;
        for (uint l = lo; l <= min(lo + 3u, levels - 1u); ++l) {
            int s = int(max(side >> l, 1u));
            float texels = float(s) / float(kFarCoreCells);
            least = min(least, farCoreLeast(corner * texels - 0.5, (corner + 1.0) * texels - 0.5, s, view, l));
        }
        packed |= uint(max(floor(least * 255.0) - 1.0, 0.0)) << (8u * k);
    }
    uFarCores[id.x] = packed;
}

// The least coverage the view's reads at levels first to first + 3 give about (u, v).
float farCardCore(uint view, uint first, uint levels, float2 uv)
{
    uint2 cell = min(uint2(uv * float(kFarCoreCells)), kFarCoreCells - 1u);
    uint index = ((view * levels + first) * kFarCoreCells + cell.y) * kFarCoreCells + cell.x;
    return float((uFarCores[index / 4u] >> (8u * (index % 4u))) & 255u) / 255.0;
}

// Whether the card surely covers the pixel centre: well inside its card, and its baked view's
// coverage (cardCoverage) over the cut by a margin at every whole mip level from one under to
// one over the card's level (`level`: the level, the view's levels and views) with the view sampler's
// bias (tPass4.z), so that the device's own choice and blend of levels cannot lose it: the
// view's solid core about the point, for the levels from one under the card's. The level is
// the card's about its middle: a far card is a few pixels across.
bool farCardCovers(FarCard c, float4 at, float3 level)
{
    float4 here = farCardPictures(c, at.xy);
    if (any(here.xy < 0.02) || any(here.xy > 0.98))
        return false;
    if (any(here.zw < 0.0) || any(here.zw > 1.0))
        return false;
    float read = clamp(level.x + tPass4.z, 0.0, level.y - 1.0);
    // A view past the last is read as the last, as the sampler reads a slice past the array's.
    uint view = min(c.frame, uint(level.z) - 1u);
    float alpha = farCardCore(view, uint(max(floor(read) - 1.0, 0.0)), uint(level.y), here.zw);
    return alpha * (1.0 + 0.25 * max(level.x - 0.5, 0.0)) >= 0.7;
}

// The cards the far rows' draws reach (rows 12 and 13 of tFarArgs): a flat row's index count
// over one card's, else its instances.
StructuredBuffer<uint> tFarArgs : register(t86);

uint farRowTrees(uint row)
{
    uint4 slot = fSlot[row * 2u];
    if (slot.w == 0u)
        return tFarArgs[row * 5u + 1u];
    return slot.y != 0u ? tFarArgs[row * 5u] / slot.y : 0u;
}

uint farTreesInBucket()
{
    return min(max(farRowTrees(12u), farRowTrees(13u)), kTreeBucketSize[3u]);
}

// The view's pixels the nearest depths are kept for: those within the scissor and the viewport,
// row by row from the first.
int2 farFirstPixel()
{
    return int2(max(tPass.xy, tPass2.xy));
}

uint2 farPixels()
{
    return uint2(max(int2(min(tPass.xy + tPass.zw, tPass2.zw)) - farFirstPixel(), int2(0, 0)));
}

uint farPixel(int x, int y)
{
    int2 at = int2(x, y) - farFirstPixel();
    return uint(at.y) * farPixels().x + uint(at.x);
}

[numthreads(64, 1, 1)]
void csFarTreesClear(uint3 id : SV_DispatchThreadID)
{
    uint pixels = farPixels().x * farPixels().y;
    if (id.x == 0u)
        uCount[24] = 0u;
    for (uint i = id.x; i < pixels; i += uint(tPass3.x))
        uFarNearest[i] = 0u;
}

[numthreads(64, 1, 1)]
void csFarTreesLay(uint3 id : SV_DispatchThreadID)
{
    uint trees = farTreesInBucket();
    for (uint i = id.x; i < trees; i += uint(tPass3.x)) {
        uint t = (kTreeBucketBase[3u] + i) * 4u;
        float4 A = uTrees[t];
        FarCard c = farCard(A, uTrees[t + 1u], uTrees[t + 2u]);
        int2 first, last;
        if (!farCardBox(c, tPass4.y, first, last) || any(last < first))
            continue;
        float3 level = farCardLevel(c, float2((first + last) / 2) + 0.5);
        for (int y = first.y; y <= last.y; ++y) {
            for (int x = first.x; x <= last.x; ++x) {
                float4 at = farCardAt(c, float2(x, y) + 0.5);
                if (at.z <= 1e-3 || !farCardCovers(c, at, level))
                    continue;
                InterlockedMax(uFarNearest[farPixel(x, y)], asuint(farDepth(at.z)));
            }
        }
    }
}

// Whether the card may win a pixel: at one pixel centre it may reach (on its card, with a
// margin) no card is surely nearer by more than a depth buffer's rounding (two steps of 24
// bits) and a ten-thousandth.
bool farCardMayShow(float4 A, float4 B, float4 C)
{
    FarCard c = farCard(A, B, C);
    int2 first, last;
    if (!farCardBox(c, tPass4.x, first, last))
        return true;
    for (int y = first.y; y <= last.y; ++y) {
        for (int x = first.x; x <= last.x; ++x) {
            float2 pixel = float2(x, y) + 0.5;
            float4 at = farCardAt(c, pixel);
            if (at.z <= 1e-3)
                return true;
            float2 card = farCardPictures(c, at.xy).xy;
            if (any(card < -0.02) || any(card > 1.02))
                continue;
            float mine = farDepth(at.z);
            if (asfloat(uFarNearest[farPixel(x, y)]) <= mine * 1.0001 + 1.2e-7)
                return true;
        }
    }
    return false;
}

// The far cards that may show, counted in uCount's word 24 and listed after the buckets; the
// cards tested in word 25.
[numthreads(64, 1, 1)]
void csFarTreesSeen(uint3 id : SV_DispatchThreadID)
{
    uint trees = farTreesInBucket();
    if (id.x == 0u)
        uCount[25] = trees;
    for (uint i = id.x; i < trees; i += uint(tPass3.x)) {
        uint t = (kTreeBucketBase[3u] + i) * 4u;
        if (!farCardMayShow(uTrees[t], uTrees[t + 1u], uTrees[t + 2u]))
            continue;
        uint at;
        InterlockedAdd(uCount[24], 1u, at);
        uTrees[kFarSeenList + at / 4u][at % 4u] = asfloat(i);
    }
}

// The far rows' draws of the listed cards, rows 16 and 17 after the sixteen: each its own row's
// draw (12 and 13) with the listed trees.
[numthreads(1, 1, 1)]
void csFarTreesSeenArgs(uint3 id : SV_DispatchThreadID)
{
    uint trees = tCount[24];
    for (uint r = 0u; r < 2u; ++r) {
        uint4 slot = fSlot[(12u + r) * 2u];
        uint from = (12u + r) * 5u, to = (16u + r) * 5u;
        bool flat = slot.w != 0u;
        uArgs[to] = flat ? slot.y * trees : uArgs[from];
        uArgs[to + 1u] = flat ? 1u : trees;
        uArgs[to + 2u] = uArgs[from + 2u];
        uArgs[to + 3u] = uArgs[from + 3u];
        uArgs[to + 4u] = uArgs[from + 4u];
    }
}

// Whether a tree (foot A.xyz, y down, radius A.w; height B.x) can matter to the models:
// near one of their spheres, or standing between one and the sun. No spheres: every tree.
bool forestRtNear(float4 A, float4 B)
{
    uint count = min(uint(frReach.x), 16u);
    if (count == 0u)
        return true;
    float2 foot = A.xz - frEye.xz;
    for (uint i = 0u; i < count; ++i) {
        float4 s = frSpheres[i];
        float2 v = foot - s.xz;
        float reach = s.w + A.w * 1.2 + 1.0;
        float dy = clamp(-s.y, A.y, A.y + B.x) + s.y;
        float vv = dot(v, v);
        float around = frReach.y + reach;
        if (frReach.y > 0.0 && vv + dy * dy <= around * around)
            return true;
        if (frSun.w >= 0.5) {
            float along = dot(v, frSun.xy);
            if (along < -reach || vv - along * along > reach * reach)
                continue;
            if (A.y + B.x + 1.0 >= -s.y - s.w + max(0.0, along - reach) * frSun.z)
                return true;
        }
    }
    return false;
}

// One instance slot a thread: a live tree of the arena as an instance of its model's
// structure, or 64 zero bytes (an instance without a structure is inactive).
[numthreads(64, 1, 1)]
void csForestRtInstances(uint3 id : SV_DispatchThreadID)
{
    uint slot = id.x;
    if (slot >= frN.x)
        return;
    uint base = slot * 4u;
    uint n = min(tCount[frN.y], frN.w);
    if (slot < n) {
        uint t = (frN.z + slot) * 4u;
        float4 A = tTrees[t];
        float4 B = tTrees[t + 1u];
        float4 C = tTrees[t + 2u];
        float species = floor(B.z);
        if (species < 3.0 && frac(B.z) / kTreeStands >= 0.5 && forestRtNear(A, B)) {
            uint model = uint(species) + 3u * uint(min(2.0, floor(B.w * 3.0)));
            float3 o = float3(A.x, -A.y, A.z) - frEye.xyz;
            uRtInst[base] = float4(C.z * A.w, 0.0, -C.w * A.w, o.x);
            uRtInst[base + 1u] = float4(0.0, -B.x, 0.0, o.y);
            uRtInst[base + 2u] = float4(C.w * A.w, 0.0, C.z * A.w, o.z);
            uint4 pair = frBlas[model / 2u];
            uint2 blas = (model % 2u) == 0u ? pair.xy : pair.zw;
            uRtInst[base + 3u] = asfloat(uint4((RT_ID_TREE | model) | (RT_MASK_TREES << 24),
                                               RT_INSTANCE_CULL_DISABLE << 24, blas.x, blas.y));
            return;
        }
    }
    for (uint r = 0u; r < 4u; ++r)
        uRtInst[base + r] = float4(0.0, 0.0, 0.0, 0.0);
}

// How far a skirt's lower vertex hangs below its side (`side` 0 the side at v 0, 1 at v 1, 2 at
// u 0, 3 at u 1): in a shadow cascade every skirt hangs a twentieth of the patch's side; in the
// picture's passes as far as the side's code in the record's fourth word says (five bits a
// side over 8: 0 lies on its edge, its triangles of no area; code c up to 30 the side times
// 2^((c - 28) / 3); 31 sixty-four sides), the least that closes every crack against the grids
// across it.
float patchSkirtHang(uint side, float4 patch)
{
    if (tPass.x == 2.0)
        return patch.z * 0.05;
    uint code = (uint(abs(patch.w)) >> (3u + 5u * side)) & 31u;
    if (code == 0u)
        return 0.0;
    return code == 31u ? patch.z * 64.0 : patch.z * exp2((float(code) - 28.0) / 3.0);
}

// One corner of a patch's grid (u, v over the unit square; for a skirt's lower edge its side
// plus 1) placed on the patch record tPatches[tPass.w + instance]: its corner x and z, its
// side, its quads and skirts. The height is the nearest node's elevation (the world's y is
// its negation), a skirt's lower edge hanging below it. The normal points up-positive.
TerrainPixel vsPatch(float2 corner : POSITION, float skirt : TEXCOORD0, uint instance : SV_InstanceID)
{
    TerrainPixel o;
    float4 patch = tPatches[uint(tPass.w) + instance];
    float2 xz = patch.xy + corner * patch.z;
    float2 node = (xz - tOrigin.xy) / tGrid.x * tGrid.w;
    int2 at = clamp(int2(round(node)), int2(0, 0), int2(tHeight.zw) - 1);
    float hang = skirt > 0.0 ? patchSkirtHang(uint(skirt) - 1u, patch) : 0.0;
    float h = tHeights.Load(int3(at, 0)) * tHeight.y + tHeight.x - hang;
    o.world = float3(xz.x, -h, xz.y);
    o.pos = groundClip(o.world);
    // In the picture's passes the surface lies under what the title lays on it; a cascade
    // keeps the sun's depth.
    if (tPass.x != 2.0)
        o.pos.z *= groundDepthShare(o.world.y - tCam.y);
    o.normal = float3(0.0, 1.0, 0.0);
    return o;
}

// The ground's colour texel over a world point: texels a cell from the grid's corner.
float2 patchTexel(float3 world)
{
    return (world.xz - tOrigin.xy) / tGrid.x * tOrigin.w * tColour.zw;
}

float3 patchAlbedo(TerrainPixel p)
{
    return tColourMap.SampleLevel(tMaterialSmp, patchTexel(p.world), 0).rgb;
}

float4 psPatchColour(TerrainPixel p) : SV_Target
{
    return float4(patchAlbedo(p), 1.0);
}

float psPatchShadow(TerrainPixel p) : SV_Target
{
    return p.pos.z;
}

float4 psPatchStencil(TerrainPixel p) : SV_Target
{
    return float4(0.0, 0.0, 0.0, 0.0);
}

// The ground under the water darkened toward the deep water's colour with the water's depth
// (the water map's first field, over the map's corner wMapA.xy and its reciprocal extent
// wMapA.zw; wMapB.w is 0 without a map). The map gives land a depth too, growing with its
// distance from the shore, so only the texels the ground's cover calls water (1) are
// darkened.
bool patchCoveredByWater(float3 world)
{
    uint w, h;
    tCover.GetDimensions(w, h);
    int2 at = clamp(int2(floor(patchTexel(world) * float2(w, h))), int2(0, 0), int2(w, h) - 1);
    return tCover.Load(int3(at, 0)) == 1u;
}

float3 patchWater(float3 world, float3 albedo)
{
    if (wMapB.w == 0.0 || !patchCoveredByWater(world))
        return albedo;
    float depth = wMap.SampleLevel(tMaterialSmp, (world.xz - wMapA.xy) * wMapA.zw, 0).x;
    return lerp(albedo, float3(0.05, 0.22, 0.30), saturate(depth * 4.0));
}

// The sea's reflections by ray over a lit water colour (display-encoded): while the frame
// has their map (trSea.x) and the point lies within the reach (trSea.y) of its centre
// (trSea.zw), the light the map holds there (texel s in -1..1 lies s|s| reaches from the
// centre; linear light before the exposure, premultiplied by the alpha that marks what the
// mirrored ray met) is laid over the water's own colour by the water's Fresnel toward the
// eye, the traced light at the ground's exposure (tLight.x). Only the programs made with
// QV_GROUND_RAYS read it (Direct3D 12's): Direct3D 11's of the same text bind no TerrainRt.
#ifdef QV_GROUND_RAYS
float3 patchSeaReflected(float3 world, float3 lit)
{
    if (trSea.x < 0.5 || !patchCoveredByWater(world))
        return lit;
    float2 d = (world.xz - trSea.zw) / trSea.y;
    if (max(abs(d.x), abs(d.y)) >= 1.0)
        return lit;
    float4 traced = tSeaTraced.SampleLevel(tMaterialSmp, sign(d) * sqrt(abs(d)) * 0.5 + 0.5, 0);
    float3 v = normalize(tCam.xyz - world);
    float fresnel = waterFresnel(saturate(-v.y));
    float gamma = terrainGamma();
    float3 seen = pow(max(lit, 0.0), gamma) * (1.0 - fresnel * saturate(traced.a)) + fresnel * traced.rgb * tLight.x;
    return pow(max(seen, 0.0), 1.0 / gamma);
}
#else
float3 patchSeaReflected(float3 world, float3 lit)
{
    return lit;
}
#endif


// The share of bare ground under a world point, from the bare map's first byte (a map at
// the forest map's size, tFoliageMap; 0 without one or where the map is smaller).
float patchBareShare(float3 world)
{
    if (tFoliageMap.x <= 0.0)
        return 0.0;
    uint w, h;
    tBareMap.GetDimensions(w, h);
    float2 texel = (world.xz - tOrigin.xy) / tGrid.x * tFoliageMap.z;
    int2 at = clamp(int2(floor(texel)), int2(0, 0), int2(min(tFoliageMap.xy, float2(w, h))) - 1);
    return tBareMap.Load(int3(at, 0)).r;
}

// The made ground over a world point: the track and the plan bricks of its terrain cell
// (the cell's mark word: bits 0-14 the track brick, 15-26 the plan brick, 30 an infield's
// lawn; bricks numbered from 1), each 258 texels a side with a texel of apron, texel k at
// (k - 0.5) / 256 of the cell. A track brick holds the distance in half widths over 4 and
// the track's fade; the lane lies within one half width, its gravel edge out to two. A plan
// brick holds each surface's signed distance (positive inside, 16 m over the byte's range).
float3 patchMadeGround(float2 xz, float3 ground)
{
    uint w, h;
    tTrackCells.GetDimensions(w, h);
    float2 c = (xz - tOrigin.xy) / tGrid.x;
    int2 cell = int2(floor(c));
    if (cell.x < 0 || cell.y < 0 || cell.x >= int(w) || cell.y >= int(h))
        return ground;
    uint word = tTrackCells.Load(int3(cell, 0));
    float2 uv = (frac(c) * 256.0 + 1.0) / 258.0;
    uint track = word & 0x7FFFu;
    if (track != 0u) {
        float2 t = tTrackSdf.SampleLevel(tMaterialSmp, float3(uv, float(track - 1u)), 0);
        ground = lerp(ground, tTrackShade((t.x * 4.0 - 1.0) * 2.0, ground), t.y);
    }
    uint plan = (word >> 15) & 0xFFFu;
    if (plan != 0u) {
        float4 b = tPlanSdf.SampleLevel(tMaterialSmp, float3(uv, float(plan - 1u)), 0);
        float3 inside = (b.rgb - 0.5) * 16.0;
        float kind = inside.x >= max(inside.y, inside.z) ? 0.0 : inside.y >= inside.z ? 1.0 : 2.0;
        if (kind > 1.5 && (word & 0x40000000u) != 0u)
            kind = 3.0;
        ground = tPlanShade(-max(inside.x, max(inside.y, inside.z)), kind, ground);
    }
    return ground;
}

// The ground's colour under the light, before the air: the tile's colour with the parts the
// switches keep, each laid only where the pixel has it (the meadow's near detail fades out
// where a pixel spans its grain, bare ground by the bare map, the tracks and plans by their
// cells' bricks, the city's ground inside the city's block, the water by its depth), so a
// program without a part draws the very pixels of the full one wherever its patches lack
// that part.
float3 patchShaded(TerrainPixel p, bool nearDetail, bool city, bool made, bool bare, bool water)
{
    float2 xz = p.world.xz;
    float3 base = patchAlbedo(p);
    float3 albedo = base;
    if (nearDetail) {
        float2 span = fwidth(xz);
        gNearDetail = true;
        albedo = lerp(tMeadowShade(base, xz), base, saturate(max(span.x, span.y) * 5.0));
    }
    gNearDetail = nearDetail;
    if (bare)
        albedo = lerp(albedo, tBareShade(albedo, xz, saturate(1.0 - p.normal.y)), patchBareShare(p.world));
    if (made)
        albedo = patchMadeGround(xz, albedo);
    if (city && cCtl.x > 0.5) {
        // Where a line runs in a cut the ground is not drawn over it.
        if (cityTrenchAt(xz))
            discard;
        albedo = cityGround(xz, albedo);
    }
    if (water)
        albedo = patchWater(p.world, albedo);
    float3 lit = terrainShade(albedo, p.world, normalize(p.normal), 1.0, 1.0);
    return water ? patchSeaReflected(p.world, lit) : lit;
}

// The air between the eye and a world point, walked along the view ray through the
// atmosphere's model (clear air without the stage's atmosphere): the full program's own
// march, which the haze grid holds ready for the variants.
float4 patchMarchedAir(float3 world, float3 lit)
{
    float3 light = float3(0.0, 0.0, 0.0);
    float3 through = float3(1.0, 1.0, 1.0);
    if (terrainAirLive()) {
        float3 d = world - tCam.xyz;
        float reach = length(d) * max(tCam.w, 1e-6);
        float3 up = normalize(float3(d.x, -d.y, d.z));
        atmoTransportTo(atmoSkyForTransport(atmoCam.x, up, 0.0), 0.0, reach, 16, light, through);
    }
    return terrainThroughAir(lit, light, through);
}

// The ground's full colour program: every part, the air marched.
float4 psPatch(TerrainPixel p) : SV_Target
{
    return patchMarchedAir(p.world, patchShaded(p, true, true, true, true, true));
}

// The full program's guide-writing twin.
RrTargets psPatchRr(TerrainPixel p)
{
    rrNote(patchAlbedo(p), 0.04, normalize(p.normal), 0.9, length(p.world - tCam.xyz));
    return rrTargets(psPatch(p));
}

// The patch colour programs the ground picks per group of patches: the far ones without
// near detail, and each without the city ground, made ground, bare ground, water or holes
// its group lacks, so no patch pays for a part it does not have. Their air comes from the
// haze grid: a variant is chosen only while the grid is made.
float4 patchVariant(TerrainPixel p, bool nearDetail, bool city, bool made, bool bare, bool water, bool holes)
{
    // The built ground has no cut-outs (its cover bytes name bare, water, vegetation and
    // urban ground only), so the programs with holes drop no pixel yet and draw as the
    // holeless ones do; `holes` marks which of the pair a group takes.
    return hazeSeen(p.world, patchShaded(p, nearDetail, city, made, bare, water));
}

#define PATCH_VARIANT(name, nearDetail, city, made, bare, water, holes) \
    float4 name(TerrainPixel p) : SV_Target { return patchVariant(p, nearDetail, city, made, bare, water, holes); }

PATCH_VARIANT(psPatchPlain, true, true, true, true, true, true)
PATCH_VARIANT(psPatchFar, false, true, true, true, true, true)
PATCH_VARIANT(psPatchNoCity, true, false, true, true, true, true)
PATCH_VARIANT(psPatchFarNoCity, false, false, true, true, true, true)
PATCH_VARIANT(psPatchNoMade, true, true, false, true, true, true)
PATCH_VARIANT(psPatchFarNoMade, false, true, false, true, true, true)
PATCH_VARIANT(psPatchNoCityNoMade, true, false, false, true, true, true)
PATCH_VARIANT(psPatchFarNoCityNoMade, false, false, false, true, true, true)
PATCH_VARIANT(psPatchNoBare, true, true, true, false, true, true)
PATCH_VARIANT(psPatchFarNoBare, false, true, true, false, true, true)
PATCH_VARIANT(psPatchNoCityNoBare, true, false, true, false, true, true)
PATCH_VARIANT(psPatchFarNoCityNoBare, false, false, true, false, true, true)
PATCH_VARIANT(psPatchNoMadeNoBare, true, true, false, false, true, true)
PATCH_VARIANT(psPatchFarNoMadeNoBare, false, true, false, false, true, true)
PATCH_VARIANT(psPatchNoCityNoMadeNoBare, true, false, false, false, true, true)
PATCH_VARIANT(psPatchFarNoCityNoMadeNoBare, false, false, false, false, true, true)
PATCH_VARIANT(psPatchPlainNoWater, true, true, true, true, false, true)
PATCH_VARIANT(psPatchFarNoWater, false, true, true, true, false, true)
PATCH_VARIANT(psPatchNoCityNoWater, true, false, true, true, false, true)
PATCH_VARIANT(psPatchFarNoCityNoWater, false, false, true, true, false, true)
PATCH_VARIANT(psPatchNoMadeNoWater, true, true, false, true, false, true)
PATCH_VARIANT(psPatchFarNoMadeNoWater, false, true, false, true, false, true)
PATCH_VARIANT(psPatchNoCityNoMadeNoWater, true, false, false, true, false, true)
PATCH_VARIANT(psPatchFarNoCityNoMadeNoWater, false, false, false, true, false, true)
PATCH_VARIANT(psPatchNoBareNoWater, true, true, true, false, false, true)
PATCH_VARIANT(psPatchFarNoBareNoWater, false, true, true, false, false, true)
PATCH_VARIANT(psPatchNoCityNoBareNoWater, true, false, true, false, false, true)
PATCH_VARIANT(psPatchFarNoCityNoBareNoWater, false, false, true, false, false, true)
PATCH_VARIANT(psPatchNoMadeNoBareNoWater, true, true, false, false, false, true)
PATCH_VARIANT(psPatchFarNoMadeNoBareNoWater, false, true, false, false, false, true)
PATCH_VARIANT(psPatchNoCityNoMadeNoBareNoWater, true, false, false, false, false, true)
PATCH_VARIANT(psPatchFarNoCityNoMadeNoBareNoWater, false, false, false, false, false, true)
PATCH_VARIANT(psPatchFarNoHoles, false, true, true, true, true, false)
PATCH_VARIANT(psPatchFarNoCityNoHoles, false, false, true, true, true, false)
PATCH_VARIANT(psPatchFarNoMadeNoHoles, false, true, false, true, true, false)
PATCH_VARIANT(psPatchFarNoCityNoMadeNoHoles, false, false, false, true, true, false)
PATCH_VARIANT(psPatchFarNoBareNoHoles, false, true, true, false, true, false)
PATCH_VARIANT(psPatchFarNoCityNoBareNoHoles, false, false, true, false, true, false)
PATCH_VARIANT(psPatchFarNoMadeNoBareNoHoles, false, true, false, false, true, false)
PATCH_VARIANT(psPatchFarNoCityNoMadeNoBareNoHoles, false, false, false, false, true, false)
PATCH_VARIANT(psPatchFarNoWaterNoHoles, false, true, true, true, false, false)
PATCH_VARIANT(psPatchFarNoCityNoWaterNoHoles, false, false, true, true, false, false)
PATCH_VARIANT(psPatchFarNoMadeNoWaterNoHoles, false, true, false, true, false, false)
PATCH_VARIANT(psPatchFarNoCityNoMadeNoWaterNoHoles, false, false, false, true, false, false)
PATCH_VARIANT(psPatchFarNoBareNoWaterNoHoles, false, true, true, false, false, false)
PATCH_VARIANT(psPatchFarNoCityNoBareNoWaterNoHoles, false, false, true, false, false, false)
PATCH_VARIANT(psPatchFarNoMadeNoBareNoWaterNoHoles, false, true, false, false, false, false)
PATCH_VARIANT(psPatchFarNoCityNoMadeNoBareNoWaterNoHoles, false, false, false, false, false, false)

// A vertex of one of the buildings in view, one an instance: the ground's own buildings and the
// folder's standing structures alike. The instance's row of tBuildings is where it stands (x,
// z), its kind from 1 and its height (y down), or for the ground's own its cell's mask; the
// kind's entry of tBKinds its first record and its count; a record three float4 of tBVerts,
// the first its position about where it stands, the second's y its page and w its colour
// word, whose top byte is the slot of the structure's cut that tagged it (0xFF none); a
// structure's third float4 holds its face's normal (y down), which its light and its lift off
// the shadow cascades follow, so that a face turned from the sun (a deck's underside) takes
// none of it; the ground's own quads are lit as facing up. Vertices past the kind's count fall
// to one point and draw nothing.
TerrainPixel vsBuilding(uint id : SV_VertexID, uint instance : SV_InstanceID)
{
    TerrainPixel o;
    float4 row = tBuildings[instance];
    float4 kind = tBKinds[uint(max(row.z, 1.0)) - 1u];
    o.normal = float3(0.0, 1.0, 0.0);
    if (float(id) >= kind.y) {
        o.world = float3(0.0, 0.0, 0.0);
        o.pos = float4(0.0, 0.0, 0.0, 1.0);
        return o;
    }
    uint record = (uint(kind.x) + id) * 3u;
    float4 v = tBVerts[record];
    float4 w = tBVerts[record + 1u];
    // The ground's own quads (a page of 0 or more) stand on the ground and take the cell's mask
    // in place of a height: a quad tagged with a slot whose bit is set lies under a standing
    // structure that stands in for it, and is not drawn.
    bool own = w.y >= 0.0;
    uint tag = asuint(w.w) >> 24;
    if (own && tag >= 1u && tag <= 24u && ((uint(row.w) >> (tag - 1u)) & 1u) != 0u) {
        o.world = float3(0.0, 0.0, 0.0);
        o.pos = float4(0.0, 0.0, 0.0, 1.0);
        return o;
    }
    if (!own) {
        float3 n = tBVerts[record + 2u].xyz;
        o.normal = dot(n, n) > 0.0 ? float3(n.x, -n.y, n.z) : o.normal;
    }
    o.world = v.xyz + float3(row.x, own ? 0.0 : row.w, row.y);
    o.pos = groundClip(o.world);
    return o;
}

float4 psBuildingColour(TerrainPixel p) : SV_Target
{
    return float4(kCityStone, 1.0);
}

float psBuildingShadow(TerrainPixel p) : SV_Target
{
    return p.pos.z;
}

float4 psBuildingStencil(TerrainPixel p) : SV_Target
{
    return float4(0.0, 0.0, 0.0, 0.0);
}

float4 psBuilding(TerrainPixel p) : SV_Target
{
    return terrainLit(p, kCityStone);
}

RrTargets psBuildingRr(TerrainPixel p)
{
    return terrainLitRr(p, kCityStone);
}

struct FoliagePixel {
    float4 pos : SV_Position;
    float3 world : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float4 card : TEXCOORD2;  // u, v, 1 for a leaf card, shade
    float4 light : TEXCOORD3; // the point in the model's light volumes, the species
    float4 tree : TEXCOORD4;  // the tree's foot (y down) and its kind from 1
    float3 tint : TEXCOORD5;  // the species' leaf colour
    float4 picture : TEXCOORD6; // on a single-card level: the baked view's u, v and slice, and 2
                                // for a near tree's card in place of its mesh, else 1
    float2 turn : TEXCOORD7;    // the cosine and sine of the tree's own turn
};

// Where a single card's corner lies in its model's baked views: the view nearest the eye's
// way (eight bearings, four elevations of 30 degrees, seen from the tree's middle in the
// model's own frame), the whole view across the card (a unit of height across 1.2 of the
// picture, x in crown radii of `radius` heights). The card faces the eye, so the view spans
// it as the bake laid the view out.
float4 cardPicture(float4 A, float4 B, float2 turn, float3 corner, uint model, float radius)
{
    float3 e = tCam.xyz - float3(A.x, A.y - 0.5 * B.x, A.z);
    float2 level = float2(e.x * turn.x + e.z * turn.y, e.z * turn.x - e.x * turn.y);
    float bearing = round(atan2(level.x, level.y) / 0.78539816);
    float rise = clamp(round(atan2(-e.y, length(level)) / 0.52359878), 0.0, 3.0);
    uint frame = (model * 4u + uint(rise)) * 8u + uint(bearing + 8.0) % 8u;
    return float4(corner.x * radius / 1.2 + 0.5, 0.5 - (corner.y - 0.5) * cos(rise * 0.52359878) / 1.2, float(frame),
                  1.0);
}

// Whether a vertex of part `part` (a twig's is 1) is a twig of the tree at A too thin to
// show in the picture drawn (twigsTooThin). Such a tree's twig vertices all take one point
// left of the view, so that its twigs' triangles are dropped before they are set up. The
// shadow passes keep them.
bool twigUnseen(float4 A, float part)
{
    return part == 1.0 && tPass.x != 2.0 && twigsTooThin(A, 1.0);
}

// A vertex of one of the culled trees. The part's pass block gives the tree's bucket base
// (tPass.w), vertices a model (tPass2.x) and the level's first vertex (tPass3.w). A tree is
// four float4 of tTrees: A its foot (x, y down, z) and crown radius, B its height, -, its
// species (whole part) and its variant's share; C.zw the cosine and sine of its turn. A mesh
// vertex is four float4 of tFMesh: the position and u, the normal and v, (leaf, shade, part,
// card) and the pivot. A card row drawn flat (tPass4.x one card's vertices) is one instance
// of all its trees, whose index is the tree times the card's vertices plus the corner.
FoliagePixel vsFoliage(uint id : SV_VertexID, uint instance : SV_InstanceID)
{
    if (tPass4.x > 0.0) {
        uint corners = uint(tPass4.x);
        instance = id / corners;
        id -= instance * corners;
    }
    // A far row drawn from the list of the cards that may show takes its trees from it.
    if (tPass4.y > 0.0)
        instance = asuint(tTrees[kFarSeenList + instance / 4u][instance % 4u]);
    uint t = (uint(tPass.w) + instance) * 4u;
    float4 A = tTrees[t];
    float4 B = tTrees[t + 1u];
    float4 C = tTrees[t + 2u];
    float4 D = tTrees[t + 3u];
    uint species = min(uint(max(B.z, 0.0)), 2u);
    uint model = species + 3u * min(uint(max(B.w, 0.0) * 3.0), 2u);
    uint v = (uint(tPass3.w) + model * uint(tPass2.x) + id) * 4u;
    float4 r0 = tFMesh[v];
    float4 r1 = tFMesh[v + 1u];
    float4 r2 = tFMesh[v + 2u];
    float2 turn = dot(C.zw, C.zw) > 0.0 ? normalize(C.zw) : float2(1.0, 0.0);
    // A single card turns about the upright to face the eye, so that it is never seen
    // edge-on; the tree's own turn picks the baked view it shows.
    bool card = tPass2.y >= 2.0;
    float2 toEye = tCam.xz - A.xz;
    float2 placed = turn;
    if (card && dot(toEye, toEye) > 0.0)
        placed = normalize(float2(toEye.y, -toEye.x));
    float3 m = r0.xyz;
    float3 local = float3(m.x * placed.x - m.z * placed.y, m.y, m.x * placed.y + m.z * placed.x);
    float3 n = r1.xyz;
    FoliagePixel o;
    o.world = A.xyz + local * float3(A.w, -B.x, A.w);
    o.pos = twigUnseen(A, r2.z) ? float4(-2.0, 0.0, 0.5, 1.0) : groundClip(o.world);
    o.normal = float3(n.x * placed.x - n.z * placed.y, n.y, n.x * placed.y + n.z * placed.x);
    o.card = float4(r0.w, r1.w, r2.x, r2.y);
    // The nine models' volumes lie one after another along z.
    o.light = float4(m.x * 0.5 + 0.5, 1.0 - m.y, (float(model) + m.z * 0.5 + 0.5) / 9.0, float(species));
    o.tree = float4(A.xyz, D.y);
    // A tree's species is its own throughout, so its leaves' colour is read once a vertex.
    o.tint = tTreeKind[species * 2u + 1u].rgb;
    // The mesh levels' vertices (most of a near tree's) skip the card's work.
    o.picture = float4(0.0, 0.0, 0.0, 0.0);
    if (card) {
        o.picture = cardPicture(A, B, turn, m, model, tTreeKind[species * 2u].x);
        // A near tree under the mesh's floor stands in for its mesh (cardLeafShade); the near
        // bucket's card stands behind its tree's mesh, showing through its gaps.
        bool standsIn = uint(tPass.w) != 0u && dot(toEye, toEye) < tFoliage3.y * tFoliage3.y;
        o.picture.w = standsIn ? 2.0 : 1.0;
    }
    o.turn = turn;
    return o;
}

// A single card's coverage from its view's alpha. A view's mips average the tree's cut-out
// with the bare picture round it, so a tree a few pixels high would fall under the cut and go;
// the alpha is raised a quarter for each level the pixel reads below the view's own. The
// card is one triangle reaching past it (its u or v, p.card.xy, past 0 ... 1): none there.
float cardCoverage(FoliagePixel p, float alpha)
{
    uint side, height, views, levels;
    tTreeColourViews.GetDimensions(0, side, height, views, levels);
    float2 dx = ddx(p.picture.xy) * float(side), dy = ddy(p.picture.xy) * float(side);
    float level = max(0.5 * log2(max(max(dot(dx, dx), dot(dy, dy)), 1e-8)), 0.0);
    bool onCard = all(p.card.xy >= 0.0) && all(p.card.xy <= 1.0);
    return onCard ? alpha * (1.0 + 0.25 * level) : 0.0;
}

// How bright the leaves of a near tree's card in place of its mesh show against the bake, as
// its mesh's leaves would at the same size. The bake reads the leaf picture at its own detail,
// while a mesh's leaf card a few pixels across reads the picture's small mips, whose texels
// average the leaves with the bare picture about them, and loses its thinned leaves to the
// cut, showing the darker crown behind. A leaf card is about a twenty-fifth of its tree's
// height across and spans a quadrant of the leaf picture (512 texels), so it reads a mip some
// 6.9 levels below the baked view's (107 texels to the tree's height); the shade the mesh's
// leaves take there was measured against the mesh. Every other card (behind a near tree's
// mesh, or beyond the near reach, where no mesh is drawn) keeps its bake's shade.
float cardLeafShade(FoliagePixel p)
{
    if (p.picture.w < 1.5)
        return 1.0;
    uint side, height, views, levels;
    tTreeColourViews.GetDimensions(0, side, height, views, levels);
    float2 dx = ddx(p.picture.xy) * float(side), dy = ddy(p.picture.xy) * float(side);
    float level = 0.5 * log2(max(max(dot(dx, dx), dot(dy, dy)), 1e-8)) + 6.9;
    return lerp(1.0, 0.65, smoothstep(5.0, 9.0, level));
}

// A single card shows its model's baked view: red the grey seen, green where wood was seen,
// alpha the coverage; the leaves take the species' colour, shaded as the mesh's would show
// (cardLeafShade), and the wood the bark's mean.
float4 cardAlbedo(FoliagePixel p)
{
    float4 seen = tTreeColourViews.Sample(tBarkSmp, p.picture.xyz);
    float3 wood = tBark.SampleLevel(tBarkSmp, float2(0.5, 0.5), 16.0).rgb * 2.0;
    return float4(lerp(p.tint * cardLeafShade(p), wood, seen.g) * seen.r, cardCoverage(p, seen.a));
}

// A mesh leaf card's leaf, tinted by the species; alpha is the leaf's coverage.
float4 leafAlbedo(FoliagePixel p)
{
    float4 leaf = tLeaf.Sample(tBarkSmp, p.card.xy);
    return float4(leaf.rgb * p.tint * p.card.w, leaf.a);
}

// The mesh's wood: its bark, whole.
float4 woodAlbedo(FoliagePixel p)
{
    return float4(tBark.Sample(tBarkSmp, p.card.xy).rgb * (0.8 + 0.2 * p.card.w), 1.0);
}

// The card's picture, the leaf or the wood's bark; alpha is the coverage.
float4 foliageAlbedo(FoliagePixel p)
{
    if (p.picture.w >= 0.5)
        return cardAlbedo(p);
    return p.card.z >= 0.5 ? leafAlbedo(p) : woodAlbedo(p);
}

// How much of the pixel a single card's tree covers.
float cardCover(FoliagePixel p)
{
    return cardCoverage(p, tTreeColourViews.Sample(tBarkSmp, p.picture.xyz).a);
}

// How much of the pixel the tree covers: the leaf's coverage on a card, whole on the wood.
// The passes that only cut the trees out read no bark and no species.
float foliageCoverage(FoliagePixel p)
{
    if (p.picture.w >= 0.5)
        return cardCover(p);
    float leaf = tLeaf.Sample(tBarkSmp, p.card.xy).a;
    return p.card.z >= 0.5 ? leaf : 1.0;
}

// A single card's normal: its baked view's, which the bake took from the full model in the
// model's own frame, turned as its tree is.
float3 cardNormal(FoliagePixel p)
{
    float3 n = tTreeNormalViews.Sample(tBarkSmp, p.picture.xyz).xyz * 2.0 - 1.0;
    return normalize(float3(n.x * p.turn.x - n.z * p.turn.y, n.y, n.x * p.turn.y + n.z * p.turn.x) + 1e-6);
}

// The normal a tree is lit by: a single card's, or the mesh's own.
float3 foliageNormal(FoliagePixel p)
{
    if (p.picture.w < 0.5)
        return normalize(p.normal);
    return cardNormal(p);
}

// A tree's albedo lit by the sun and the sky along the normal n, as far as the tree's own
// light volumes let them through.
float4 foliageShaded(FoliagePixel p, float4 albedo, float3 n)
{
    float4 seen = tTreeLight1.SampleLevel(tCanopySmp, p.light.xyz, 0.0);
    return terrainDrawn(terrainShade(albedo.rgb, p.world, n, lerp(0.35, 1.0, seen.z), 0.4 + 0.6 * seen.w));
}

// A tree lit, cut out where its albedo's coverage is under a half.
float4 foliageLit(FoliagePixel p)
{
    float4 albedo = foliageAlbedo(p);
    clip(albedo.a - 0.5);
    return foliageShaded(p, albedo, foliageNormal(p));
}

float psFoliageDepth(FoliagePixel p) : SV_Target
{
    clip(foliageCoverage(p) - 0.5);
    return p.pos.z;
}

float4 psFoliageFarColour(FoliagePixel p) : SV_Target
{
    return float4(foliageAlbedo(p).rgb, 1.0);
}

float4 psFoliageColour(FoliagePixel p) : SV_Target
{
    float4 albedo = foliageAlbedo(p);
    clip(albedo.a - 0.5);
    return float4(albedo.rgb, 1.0);
}

float psFoliageShadow(FoliagePixel p) : SV_Target
{
    clip(foliageCoverage(p) - 0.5);
    return p.pos.z;
}

float4 psFoliageStencil(FoliagePixel p) : SV_Target
{
    clip(foliageCoverage(p) - 0.5);
    return float4(0.0, 0.0, 0.0, 0.0);
}

// One of a stand's three low views, a third of a turn apart about the upright.
float3 standLowView(uint v)
{
    float angle = float(v) * 2.0943951;
    return float3(sin(angle) * 0.99026805, 0.13917311, cos(angle) * 0.99026805);
}

// The far trees are single cards lit by their stand's captured canopy: the card's point is
// found in the pictures of its kind's stand (slices 4 (kind - 1) + view of tCapturedSky) as
// far from its cell's centre as it stands, in the low views weighed by how near each looks
// along the eye's way, and in the top view as the eye rises over it. A low view weighs in
// within a third of a turn of the eye's bearing, so at most two of the three do: the one
// farthest round (weight 0) is not read. The sun's share of that light (alpha) is taken out
// where the world's shadows fall on the card.
float4 psFoliageFar(FoliagePixel p) : SV_Target
{
    clip(cardCover(p) - 0.5);
    float cell = max(tGrid.x, 1e-3);
    float2 centre = (floor(p.tree.xz / cell) + 0.5) * cell;
    float3 local = float3(p.world.x - centre.x, p.tree.y - p.world.y, p.world.z - centre.y);
    float3 d = tCam.xyz - p.world;
    float3 eye = normalize(float3(d.x, -d.y, d.z));
    float slice = (max(p.tree.w, 1.0) - 1.0) * 4.0;
    float3 w;
    for (uint v = 0u; v < 3u; ++v)
        w[v] = max(dot(normalize(eye.xz + 1e-6), normalize(standLowView(v).xz)) + 0.5, 0.0);
    uint least = w.x <= w.y && w.x <= w.z ? 0u : w.y <= w.z ? 1u : 2u;
    uint2 read = uint2(least == 0u ? 1u : 0u, least == 2u ? 1u : 2u);
    float4 low = float4(0.0, 0.0, 0.0, 0.0);
    float weights = 0.0;
    for (uint k = 0u; k < 2u; ++k) {
        uint v = read[k];
        float2 uv = canopyPictureAt(canopyView(standLowView(v), 1.0), local);
        low += w[v] * tCapturedSky.Sample(tCanopySmp, float3(uv, slice + float(v)));
        weights += w[v];
    }
    low /= max(weights, 1e-6);
    float2 uvTop = canopyPictureAt(canopyView(float3(0.0, 1.0, 0.0), 1.0), local);
    float4 top = tCapturedSky.Sample(tCanopySmp, float3(uvTop, slice + 3.0));
    float4 seen = lerp(low, top, smoothstep(0.35, 0.9, eye.y));
    float sunSeen = terrainSunSeen(p.world, normalize(p.normal));
    float3 light = seen.rgb * (1.0 - seen.a + seen.a * sunSeen) * tLight.x;
    return terrainDrawn(pow(max(light, 0.0), 1.0 / terrainGamma()));
}

float4 psFoliage(FoliagePixel p) : SV_Target
{
    return foliageLit(p);
}

// The colour pass's programs of one part of a level each. The device runs both sides of a
// choice that varies by pixel, so each reads only what its part shows: the mesh's wood is
// whole (nothing cut out, so the depth test can run before the program), the mesh's leaves
// read only the leaf, a card level only its baked views.
float4 psFoliageWood(FoliagePixel p) : SV_Target
{
    return foliageShaded(p, woodAlbedo(p), normalize(p.normal));
}

float4 psFoliageLeaf(FoliagePixel p) : SV_Target
{
    float4 albedo = leafAlbedo(p);
    clip(albedo.a - 0.5);
    return foliageShaded(p, albedo, normalize(p.normal));
}

float4 psFoliageCard(FoliagePixel p) : SV_Target
{
    float4 albedo = cardAlbedo(p);
    clip(albedo.a - 0.5);
    return foliageShaded(p, albedo, cardNormal(p));
}

// The trees' twins: the leaf's or bark's albedo, a leaf's soft sheen and its distance.
RrTargets foliageLitRr(FoliagePixel p)
{
    float4 colour = foliageLit(p);
    rrNote(foliageAlbedo(p).rgb, 0.04, foliageNormal(p), 0.8, length(p.world - tCam.xyz));
    return rrTargets(colour);
}

RrTargets psFoliageFarRr(FoliagePixel p)
{
    return foliageLitRr(p);
}

RrTargets psFoliageRr(FoliagePixel p)
{
    return foliageLitRr(p);
}
