// The title's 3D models: their draws, shadows, environment, ambient occlusion, floor, photo
// backdrop and the passes after them; their rays go through rtTrace, the device's query or
// a walk of the frame's own tree.

// @MODEL_LAYOUT@

#define RT_GEOM_ROWS 9u

cbuffer ModelFrame : register(b4) {
    float4 mfR0, mfR1, mfR2, mfProj, mfDepth, mfSun, mfSunE, mfGround, mfEnv, mfShow, mfMisc, mfViewport;
    float4 mfAo, mfTexel, mfFloor, mfLens, mfPhoto, mfEdge, mfPicture, mfGlow;
    float4 mfLight[64];
    float4 mfLightGrid0, mfLightGrid1;
    float4 mfConsoleFog[2];
    float4 mfRt;
    float4 mfRt2;
    float4 mfRt3, mfRt4, mfRt5, mfRt6, mfRt7, mfRt8, mfRt9, mfRt10;
    float4 mfFilter;
    float4 mfPrev0, mfPrev1, mfPrev2, mfPrevProj, mfPrevOn;
    float4 mfNrd;
    float4 mfSharc0, mfSharc1, mfSharc2, mfSharc3;
    float4 mfDbg;
    float4 mfRtxdi0, mfRtxdi1, mfRtxdi2, mfRtxdi3, mfRtxdi4, mfRtxdi5;
    float4 mfWater[22];
    float4 mfCache, mfCacheMovers;
};

cbuffer ModelDraw : register(b5) {
    float4 mdShadow0, mdShadow1, mdShadow2, mdShadow3;
    float4 mdMorph0, mdMorph1, mdInfo, mdLod, mdTexel;
    float4 mdDecal0, mdDecal1, mdDecalFactor, mdLook, mdParams;
    float4 mdCavity[6];
    float4 mdConsole[7];
    float4 mdLayer;
};

cbuffer ModelMaterial : register(b6) {
    float4 mtBase, mtEmissive, mtPbr, mtCoat, mtTrans, mtIrid, mtSpecColour, mtAniso, mtBlackbody, mtTint;
    float4 mtBeam;
    float4 mtSlot[32];
};

cbuffer ModelStudio : register(b7) {
    float4 msHead, msWallH, msWallZ, msFloorL;
    float4 msBox[64];
};

cbuffer ModelBlackbody : register(b8) {
    float4 mbRange;
    float4 mbEntry[64];
    float4 mbBeamHead;
    float4 mbBeam[273];
#ifdef QV_D3D12_DXIL
    float4 mbBeamCell[960];
#endif
};

cbuffer ModelMotion : register(b1) {
    float4 mmM0, mmM1, mmM2, mmT, mmPrev, mmCur;
};

Texture2D tGiLight : register(t54);
Texture2D tMoverHeld : register(t56);
StructuredBuffer<float4> tLightRows : register(t57);
StructuredBuffer<float4> tLightCells : register(t58);
StructuredBuffer<float4> tLightIndex : register(t59);
Texture2D tGiKeptMv : register(t60);
Texture2D<float> tGiKeptZ : register(t61);
Texture2D<float> tGiNowZ : register(t62);
Texture2D<float> tDepthWorld : register(t63);
StructuredBuffer<float4> tGiMove : register(t64);
Texture2D<float4> tGiNowMv : register(t65);
Texture2D tGiAirNow : register(t66);
Texture2D tGiAirKept : register(t67);
Texture2D tGiKeptN : register(t68);
StructuredBuffer<float4> tLightRowsKept : register(t69);
StructuredBuffer<float4> tLampMap : register(t70);
StructuredBuffer<float4> tRtxdiOffsets : register(t71);
Texture2D tLampNow : register(t72);
Texture2D tGiNowN : register(t73);
Texture2D tPtA : register(t74);
Texture2D tPtB : register(t75);
Texture2D tPtLight : register(t76);
StructuredBuffer<float4> tRtGeom : register(t78);
Texture2D tPtHit : register(t88);
Texture2D tMoverSums : register(t89);
Texture2D tSlot0 : register(t90);
Texture2D tSlot1 : register(t91);
Texture2D tSlot2 : register(t92);
Texture2D tSlot3 : register(t93);
Texture2D tSlot4 : register(t94);
Texture2D tSlot5 : register(t95);
Texture2D tSlot6 : register(t96);
Texture2D tSlot7 : register(t97);
Texture2D tSlot8 : register(t98);
Texture2D tSlot9 : register(t99);
Texture2D tSlot10 : register(t100);
Texture2D tSlot11 : register(t101);
Texture2D tSlot12 : register(t102);
TextureCube tEnvSpec : register(t103);
Texture2D<float2> tDfg : register(t104);
Texture2D<float4> tSh : register(t105);
Texture2DArray<float> tShadowMap : register(t106);
StructuredBuffer<float4> tMorph : register(t107);
TextureCube tEnvSource : register(t108);
Texture2D tDecal : register(t109);
StructuredBuffer<float4> tNodes : register(t110);
Texture2D tSlot13 : register(t111);
Texture2D tSlot14 : register(t112);
Texture2D tSlot15 : register(t113);
Texture2D<float2> tAo : register(t114);
Texture2D tPhoto : register(t115);
Texture2D tReflect : register(t116);
Texture2D tFloorMap : register(t117);
Texture2D<float> tDepthR : register(t118);
Texture2D tColour : register(t119);
Texture2DMS<float> tSceneDepthMs : register(t120);
StructuredBuffer<float4> tNodesPrev : register(t120);
Texture2D<float> tSceneDepth1 : register(t121);
Texture2D<float2> tMotionPlane : register(t121);
Texture2D<float4> tAoRaw : register(t122);
Texture2D tBlurSrc : register(t123);
Texture2D<float> tModelMask : register(t126);
StructuredBuffer<float4> tGi : register(t124);
Texture2D tGiBox : register(t125);
#ifdef QV_D3D12_DXIL
RaytracingAccelerationStructure tRtForest : register(t77);
RaytracingAccelerationStructure tRtModels : register(t79);
RaytracingAccelerationStructure tRtScene : register(t127);
#endif
RWTexture2D<float4> uGi : register(u0);
RWTexture2D<float4> uPtLight : register(u0);
RWTexture2D<float4> uPtNormal : register(u1);
RWTexture2D<float4> uPtAir : register(u2);
RWTexture2D<float4> uPtHit : register(u3);
SamplerComparisonState sShadowCmp : register(s3);
SamplerState sEnv : register(s4);
SamplerState sW0 : register(s7);
SamplerState sW1 : register(s8);
SamplerState sW2 : register(s9);
SamplerState sW3 : register(s10);
SamplerState sW4 : register(s11);
SamplerState sW5 : register(s12);
SamplerState sW6 : register(s13);
SamplerState sW7 : register(s14);
SamplerState sW8 : register(s15);
// The material sampler of a one-sampler draw (psModelOneSampler): every texture the draw
// filters takes the same addressing, and the draw binds that addressing's sampler here.
SamplerState sOneSampler : register(s5);

// @BRDF@

// @SCENEDEPTH_NEAREST@

#ifdef QV_D3D12_DXIL
// The model's own sun rays let a texel's alpha decide; the ground's are forced opaque.
bool rtAlphaPasses(RayQuery<RAY_FLAG_ACCEPT_FIRST_HIT_AND_END_SEARCH> q)
{
    return true;
}
#define RT_ALPHA_TEST 1
#endif

// @RT_SUN@

// @RR_GUIDES@

// @TEXEL_FILTER@

// @WAVE_TRAINS@

// The 48-byte model vertex: normal and tangent in octahedral form, the vertex's index in
// its morph targets, and the node in the low 24 bits of the last word (bit 30: no tangent,
// bit 31: the tangent's handedness is -1).
struct ModelVertex {
    float3 pos : POSITION;
    float2 normal : NORMAL;
    float2 tangent : TANGENT;
    float2 uv : TEXCOORD0;
    float2 uv1 : TEXCOORD1;
    float4 colour : COLOR0;
    uint morph : TEXCOORD2;
    uint node : TEXCOORD4;
};

struct ModelPixel {
    float4 pos : SV_Position;
    float3 world : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float2 uv : TEXCOORD2;
    float2 uv1 : TEXCOORD3;
    float4 tangent : TEXCOORD4; // w: handedness, 0 without a tangent
    float4 colour : COLOR0;
    // The node's parameters (emission, temperature, heat, beam) by the draw's (mdParams).
    nointerpolation float4 params : TEXCOORD5;
};

struct ShadowPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float2 uv1 : TEXCOORD1;
};

struct FullPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float3 modelNodePoint(uint node, float3 p)
{
    uint row = node * kModelNodeRows;
    return float3(dot(tNodes[row].xyz, p), dot(tNodes[row + 1u].xyz, p), dot(tNodes[row + 2u].xyz, p)) +
           float3(tNodes[row].w, tNodes[row + 1u].w, tNodes[row + 2u].w);
}

// A view point's clip x and y, times its distance. The view is the title's camera's (x right,
// y down, z ahead) and clip y points up, so a point below the projection's centre lands
// below it in the picture; the centre shifts x and y by its offset times the distance.
float2 viewClip(float3 v)
{
    return float2(mfProj.x * v.x + mfProj.z * v.z, mfProj.w * v.z - mfProj.y * v.y);
}

// The view direction (at distance 1) under a clip position: viewClip turned back.
float2 clipView(float2 ndc)
{
    return float2((ndc.x - mfProj.z) / mfProj.x, (mfProj.w - ndc.y) / mfProj.y);
}

// A view vector in the world's axes through the inverse of the camera rows r0, r1, r2. The
// rows are the title's camera as its geometry engine ran them, not unit and a little off
// square, so their transpose would carry a pixel's point a few hundredths off where the
// rasteriser drew it. (A normal goes by the rows' transpose, the inverse's own transpose.)
float3 viewToWorldBy(float3 r0, float3 r1, float3 r2, float3 v)
{
    float3 c0 = cross(r1, r2);
    float3 c1 = cross(r2, r0);
    float3 c2 = cross(r0, r1);
    float det = dot(r0, c0);
    return abs(det) > 1e-12 ? (c0 * v.x + c1 * v.y + c2 * v.z) / det : r0 * v.x + r1 * v.y + r2 * v.z;
}

float3 viewToWorld(float3 v)
{
    return viewToWorldBy(mfR0.xyz, mfR1.xyz, mfR2.xyz, v);
}

// The node rows place a model relative to the camera, so the view starts at the origin.
float4 modelProject(float3 world)
{
    float3 v = float3(dot(world, mfR0.xyz), dot(world, mfR1.xyz), dot(world, mfR2.xyz));
    return float4(viewClip(v), mfDepth.x * v.z + mfDepth.y, v.z);
}

float3 octahedralDirection(float2 e)
{
    float3 n = float3(e, 1.0 - abs(e.x) - abs(e.y));
    if (n.z < 0.0)
        n.xy = (1.0 - abs(n.yx)) * float2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
    return normalize(n);
}

float3 modelNodeDirection(uint node, float3 d)
{
    uint row = node * kModelNodeRows + kModelNodeNormals;
    return float3(dot(tNodes[row].xyz, d), dot(tNodes[row + 1u].xyz, d), dot(tNodes[row + 2u].xyz, d));
}

// A direction carried by the node's transform itself (a tangent follows the surface).
float3 modelNodeAlong(uint node, float3 d)
{
    uint row = node * kModelNodeRows;
    return float3(dot(tNodes[row].xyz, d), dot(tNodes[row + 1u].xyz, d), dot(tNodes[row + 2u].xyz, d));
}

// A direction in the octahedral form the model vertex stores it in (the inverse of
// octahedralDirection); a zero direction gives (0, 0).
float2 octahedralForm(float3 n)
{
    float sum = abs(n.x) + abs(n.y) + abs(n.z);
    if (sum < 1e-20)
        return float2(0.0, 0.0);
    n /= sum;
    if (n.z >= 0.0)
        return n.xy;
    return (1.0 - abs(n.yx)) * float2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
}

// The vertex moved by its primitive's morph targets: for each target drawn (mdInfo.z, at
// most eight) with a weight (mdMorph0, then mdMorph1) that is not 0, the weight times the
// target's three rows for the vertex in the model's morph stream (from the primitive's
// first row mdInfo.x, mdInfo.y vertices a target) is added to its position, normal and
// tangent.
void modelMorph(inout ModelVertex v)
{
    uint targets = min(uint(mdInfo.z), 8u);
    if (targets == 0u)
        return;
    float weights[8] = {mdMorph0.x, mdMorph0.y, mdMorph0.z, mdMorph0.w,
                        mdMorph1.x, mdMorph1.y, mdMorph1.z, mdMorph1.w};
    float3 normal = octahedralDirection(v.normal);
    float3 tangent = octahedralDirection(v.tangent);
    for (uint k = 0u; k < targets; ++k) {
        float w = weights[k];
        if (w == 0.0)
            continue;
        uint row = uint(mdInfo.x) + (k * uint(mdInfo.y) + v.morph) * 3u;
        v.pos += w * tMorph[row].xyz;
        normal += w * tMorph[row + 1u].xyz;
        tangent += w * tMorph[row + 2u].xyz;
    }
    v.normal = octahedralForm(normal);
    v.tangent = octahedralForm(tangent);
}

ModelPixel vsModel(ModelVertex v)
{
    ModelPixel o;
    modelMorph(v);
    uint node = v.node & 0xFFFFFFu;
    o.world = modelNodePoint(node, v.pos);
    if (mfTexel.z > 0.5)
        o.world.y = 2.0 * mfTexel.w - o.world.y;
    o.pos = modelProject(o.world);
    o.normal = modelNodeDirection(node, octahedralDirection(v.normal));
    bool tangent = (v.node & 0x40000000u) == 0u;
    o.tangent.xyz = tangent ? modelNodeAlong(node, octahedralDirection(v.tangent)) : float3(0.0, 0.0, 0.0);
    o.tangent.w = tangent ? ((v.node & 0x80000000u) != 0u ? -1.0 : 1.0) : 0.0;
    if (mfTexel.z > 0.5) {
        o.normal.y = -o.normal.y;
        o.tangent.y = -o.tangent.y;
    }
    o.uv = v.uv;
    o.uv1 = v.uv1;
    o.colour = v.colour;
    o.params = tNodes[node * kModelNodeRows + kModelNodeParams] * mdParams;
    return o;
}

// A model vertex where it is now and where it was the frame before, each from its own
// frame's camera (the previous node rows at t120).
struct ModelMotionPixel {
    float4 pos : SV_Position;
    float3 world : TEXCOORD0;
    float3 before : TEXCOORD1;
};

ModelMotionPixel vsModelMotion(ModelVertex v)
{
    ModelMotionPixel o;
    uint node = v.node & 0xFFFFFFu;
    o.world = modelNodePoint(node, v.pos);
    uint row = node * kModelNodeRows;
    o.before = float3(dot(tNodesPrev[row].xyz, v.pos), dot(tNodesPrev[row + 1u].xyz, v.pos),
                      dot(tNodesPrev[row + 2u].xyz, v.pos)) +
               float3(tNodesPrev[row].w, tNodesPrev[row + 1u].w, tNodesPrev[row + 2u].w);
    o.pos = modelProject(o.world);
    return o;
}

// Target pixels, now to before, as the camera's motion measures them: the point of the
// frame before turned into that frame's view by the motion block's rotation, projected by
// the previous projection; the point now by this frame's.
float2 psModelMotion(ModelMotionPixel p) : SV_Target
{
    float3 v = float3(dot(p.world, mfR0.xyz), dot(p.world, mfR1.xyz), dot(p.world, mfR2.xyz));
    float3 b = float3(dot(p.before, mfR0.xyz), dot(p.before, mfR1.xyz), dot(p.before, mfR2.xyz));
    float3 was = float3(dot(mmM0.xyz, b), dot(mmM1.xyz, b), dot(mmM2.xyz, b));
    if (was.z <= 1e-6 || v.z <= 1e-6)
        return float2(0.0, 0.0);
    float focal = mfProj.x * mfViewport.z * 0.5;
    return (mmPrev.yz + mmPrev.x * was.xy / was.z) - (mmCur.yz + focal * v.xy / v.z);
}

ShadowPixel vsModelShadow(ModelVertex v)
{
    ShadowPixel o;
    modelMorph(v);
    float4 world = float4(modelNodePoint(v.node & 0xFFFFFFu, v.pos), 1.0);
    o.pos = float4(dot(mdShadow0, world), dot(mdShadow1, world), dot(mdShadow2, world), 1.0);
    o.uv = v.uv;
    o.uv1 = v.uv1;
    return o;
}

// A material slot's texture coordinates: its set (mtSlot[2s].w) through its transform rows.
float2 slotCoords(uint s, float2 uv0, float2 uv1)
{
    float4 r0 = mtSlot[2u * s];
    float4 r1 = mtSlot[2u * s + 1u];
    float3 uv = float3(r0.w > 0.5 ? uv1 : uv0, 1.0);
    return float2(dot(r0.xyz, uv), dot(r1.xyz, uv));
}

// A texel index kept inside the picture by the slot's addressing: 0 wrap, 1 clamp, 2 mirror.
float addressTexel(float t, float size, uint mode)
{
    if (mode == 1u)
        return clamp(t, 0.0, size - 1.0);
    if (mode == 2u) {
        float m = t - 2.0 * size * floor(t / (2.0 * size));
        return m < size ? m : 2.0 * size - 1.0 - m;
    }
    return t - size * floor(t / size);
}

// A texel by a sampler code: the neutral value for code 0 (no texture); the texel itself
// when read nearest (code 16 and above); else filtered by the material sampler of its
// addressing, with the gradients taken before any branch. A one-sampler draw's codes are all
// 0 or of the one addressing sOneSampler holds, so it reads through that sampler alone: a
// device that runs every side of a branch under a mask then samples once where it sampled
// nine times.
float4 codedRead(Texture2D t, uint code, float2 uv, float2 dx, float2 dy, float4 neutral, bool oneSampler = false)
{
    if (code == 0u)
        return neutral;
    if (oneSampler)
        return t.SampleGrad(sOneSampler, uv, dx, dy);
    uint wrap = (code - 1u) & 15u;
    if (code >= 16u) {
        uint w, h;
        t.GetDimensions(w, h);
        float2 size = float2(max(w, 1u), max(h, 1u));
        float2 texel = floor(uv * size);
        texel = float2(addressTexel(texel.x, size.x, wrap / 3u), addressTexel(texel.y, size.y, wrap % 3u));
        return t.Load(int3(texel, 0));
    }
    switch (wrap) {
    case 0u:
        return t.SampleGrad(sW0, uv, dx, dy);
    case 1u:
        return t.SampleGrad(sW1, uv, dx, dy);
    case 2u:
        return t.SampleGrad(sW2, uv, dx, dy);
    case 3u:
        return t.SampleGrad(sW3, uv, dx, dy);
    case 4u:
        return t.SampleGrad(sW4, uv, dx, dy);
    case 5u:
        return t.SampleGrad(sW5, uv, dx, dy);
    case 6u:
        return t.SampleGrad(sW6, uv, dx, dy);
    case 7u:
        return t.SampleGrad(sW7, uv, dx, dy);
    default:
        return t.SampleGrad(sW8, uv, dx, dy);
    }
}

// A material slot's texel, by the slot's sampler code.
float4 slotRead(Texture2D t, uint s, float2 uv, float2 dx, float2 dy, float4 neutral, bool oneSampler = false)
{
    return codedRead(t, uint(mtSlot[2u * s + 1u].w + 0.5), uv, dx, dy, neutral, oneSampler);
}

float4 slotTexel(Texture2D t, uint s, float2 uv0, float2 uv1, float4 neutral, bool oneSampler = false)
{
    float2 uv = slotCoords(s, uv0, uv1);
    return slotRead(t, s, uv, ddx(uv), ddy(uv), neutral, oneSampler);
}

// The draw's decal over the paint: its picture read through the second texture coordinates
// by the decal's mapping rows (mdDecal0, mdDecal1) and sampler code (mdDecal1.w, 0 for no
// decal), times its factor; no decal reads clear.
float4 decalTexel(float2 uv1, bool oneSampler = false)
{
    float3 uv = float3(uv1, 1.0);
    float2 at = float2(dot(mdDecal0.xyz, uv), dot(mdDecal1.xyz, uv));
    float2 dx = ddx(at), dy = ddy(at);
    uint code = uint(mdDecal1.w + 0.5);
    if (code == 0u)
        return float4(0.0, 0.0, 0.0, 0.0);
    return mdDecalFactor * codedRead(tDecal, code, at, dx, dy, float4(0.0, 0.0, 0.0, 0.0), oneSampler);
}

// The base colour's alpha, for the passes that cut texels out below the material's cut-off.
float modelAlpha(float2 uv0, float2 uv1)
{
    return mtBase.a * slotTexel(tSlot0, 0u, uv0, uv1, float4(1.0, 1.0, 1.0, 1.0)).a;
}

bool cutsOut(float alpha)
{
    return uint(mtEmissive.w + 0.5) == 1u && alpha < mtCoat.w;
}

// cutsOut at the pixel's texture place, the base texel read only where the material cuts:
// a depth pass of an opaque material reads no texture.
bool cutsOutAt(float2 uv0, float2 uv1)
{
    if (uint(mtEmissive.w + 0.5) != 1u)
        return false;
    return modelAlpha(uv0, uv1) < mtCoat.w;
}

// Whether a level's cross-fade leaves this pixel to the other level. The fade (mdLod.x)
// picks the pixels of a 4x4 ordered dither whose thresholds lie below it: the level shown
// (class 1, mdLod.y) gives those up and the level faded in (class 2) keeps only those, so
// the two together cover each pixel once; a steady part (class 0) keeps every pixel.
bool fadedOut(float2 pos)
{
    uint fadeClass = uint(mdLod.y + 0.5);
    if (fadeClass == 0u)
        return false;
    uint2 q = uint2(pos) & 3u;
    uint a = q.x ^ q.y;
    uint rank = ((a & 1u) << 3) | ((q.y & 1u) << 2) | (((a >> 1) & 1u) << 1) | ((q.y >> 1) & 1u);
    bool inside = (float(rank) + 0.5) / 16.0 < mdLod.x;
    return fadeClass == 1u ? inside : !inside;
}

// The light of a black body at the temperature, from the black-body table (mbRange's
// kelvins over its 64 entries, each a colour of unit luminance and the log2 of its
// brightness against a body at 1000 K, read between entries), scaled by the frame's glow
// (mfGlow.x: a body at 1000 K as the frame's exposure shows it). Nothing below the table.
float3 blackbodyGlow(float kelvin)
{
    if (kelvin < mbRange.x)
        return float3(0.0, 0.0, 0.0);
    float at = saturate((kelvin - mbRange.x) / (mbRange.y - mbRange.x)) * float(kModelBlackbodyEntries - 1u);
    uint i = min(uint(at), kModelBlackbodyEntries - 2u);
    float4 e = lerp(mbEntry[i], mbEntry[i + 1u], at - float(i));
    return e.rgb * exp2(e.w) * mfGlow.x;
}

// What the material gives a pixel: base colour and alpha, metallic and roughness, its own
// occlusion, emission and the shading normal (the normal map's through the tangent frame).
struct ModelSurface {
    float3 base;
    float alpha;
    float metallic;
    float roughness;
    float occlusion;
    float3 emissive;
    float3 n;
    float3 ng;       // the geometric normal, before the normal map
    float3 wdx, wdy; // how the place runs across the pixel
};

// A one-sampler draw (`oneSampler`) reads its textures through sOneSampler alone.
ModelSurface modelSurface(ModelPixel p, bool oneSampler = false)
{
    ModelSurface s;
    const float4 one = float4(1.0, 1.0, 1.0, 1.0);
    float4 base = mtBase * slotTexel(tSlot0, 0u, p.uv, p.uv1, one, oneSampler) *
                  float4(p.colour.rgb * mdLook.x, p.colour.a);
    // A colour scale above 1 brightens the vertex colours but not past the base colour's 1.
    if (mdLook.x > 1.0)
        base.rgb = min(base.rgb, 1.0);
    // The decal is laid over the paint by its own alpha.
    float4 decal = decalTexel(p.uv1, oneSampler);
    base.rgb = lerp(base.rgb, decal.rgb, decal.a);
    s.base = base.rgb;
    s.alpha = base.a;
    float4 mr = slotTexel(tSlot1, 1u, p.uv, p.uv1, one, oneSampler);
    s.metallic = saturate(mtPbr.x * mr.b);
    s.roughness = clamp(mtPbr.y * mr.g, 0.03, 1.0);
    float ao = slotTexel(tSlot3, 3u, p.uv, p.uv1, one, oneSampler).r;
    s.occlusion = 1.0 + mtPbr.w * (ao - 1.0);
    s.emissive = mtEmissive.rgb * slotTexel(tSlot4, 4u, p.uv, p.uv1, one, oneSampler).rgb * p.params.x;
    if (mtBlackbody.w > 0.5) {
        float heat = slotTexel(tSlot14, 14u, p.uv, p.uv1, one, oneSampler).r;
        s.emissive += blackbodyGlow(lerp(mtBlackbody.x, mtBlackbody.y, heat)) * mtBlackbody.z;
    }

    float3 n = normalize(p.normal);
    // A double-sided material shows its back faces with the normal turned toward the eye
    // (the camera at the origin, which sees the floor's mirrored models as they lie).
    if (mtIrid.w > 0.5 && dot(n, p.world) > 0.0)
        n = -n;
    float2 nuv = slotCoords(2u, p.uv, p.uv1);
    float2 ndx = ddx(nuv);
    float2 ndy = ddy(nuv);
    float3 wdx = ddx(p.world);
    float3 wdy = ddy(p.world);
    s.ng = n;
    s.wdx = wdx;
    s.wdy = wdy;
    float4 map = slotRead(tSlot2, 2u, nuv, ndx, ndy, float4(0.5, 0.5, 1.0, 1.0), oneSampler);
    if (uint(mtSlot[5].w + 0.5) != 0u) {
        float3 t;
        float3 b;
        if (abs(p.tangent.w) > 0.5) {
            t = normalize(p.tangent.xyz - n * dot(n, p.tangent.xyz));
            b = cross(n, t) * p.tangent.w;
        } else {
            // No tangent in the mesh: the frame from how the coordinates run across the pixel.
            float3 dp2perp = cross(wdy, n);
            float3 dp1perp = cross(n, wdx);
            t = dp2perp * ndx.x + dp1perp * ndy.x;
            b = dp2perp * ndx.y + dp1perp * ndy.y;
            float invmax = rsqrt(max(max(dot(t, t), dot(b, b)), 1e-20));
            t *= invmax;
            b *= invmax;
        }
        float3 m = float3((map.xy * 2.0 - 1.0) * mtPbr.z, map.z * 2.0 - 1.0);
        n = normalize(t * m.x + b * m.y + n * max(m.z, 1e-4));
    }
    s.n = n;
    return s;
}

// The self-shadow's disk of 64 taps: tap i at radius sqrt((i + 0.5) / 64) of the unit
// circle, a golden angle on from the tap before; the blockers are sought at its even taps.
float2 shadowDiskTap(uint i)
{
    float angle = 2.39996323 * float(i);
    return sqrt((float(i) + 0.5) / 64.0) * float2(cos(angle), sin(angle));
}

// The light of the self-shadow's slice at a camera-relative point of geometric normal ng
// (zero for none) whose place moves by dx and dy across the pixel: 1 outside the slice or
// without one. The slice's rows take the point to -1..1 across and 0..1 in depth over the
// map's mfMisc.y texels a side (mdTexel.w metres each). The blockers found around the point
// give their mean gap to it, and the penumbra widens with that gap as the sun's disc
// (mfSun.w, its angular radius) casts it. Each tap's depth follows the receiver's plane, from
// how the slice's place runs across the pixel, so that a lit face does not shade itself. The
// filter takes mfFilter.z's taps of the disk (an integer's bits, a power of two up to 64),
// every (64 / taps)th, and seeks the blockers at half as many.
float shadowTerm(float3 world, float3 ng, float3 dx, float3 dy)
{
    if (mdLod.w < -0.5)
        return 1.0;
    float side = mfMisc.y;
    float texel = mdTexel.w;
    float cosine = saturate(dot(ng, mfSun.xyz));
    float sine = sqrt(1.0 - cosine * cosine);
    float4 w = float4(world + ng * (texel * (0.35 + 1.5 * sine)) + mfSun.xyz * (0.25 * texel), 1.0);
    float3 c = float3(dot(mdShadow0, w), dot(mdShadow1, w), dot(mdShadow2, w));
    float2 uv = float2(c.x * 0.5 + 0.5, 0.5 - c.y * 0.5);
    if (any(uv < 0.0) || any(uv > 1.0) || c.z < 0.0 || c.z > 1.0)
        return 1.0;

    // The receiver's depth against the map's place: solve the pixel's steps for dz/du, dz/dv.
    float3 cx = float3(dot(mdShadow0.xyz, dx), dot(mdShadow1.xyz, dx), dot(mdShadow2.xyz, dx));
    float3 cy = float3(dot(mdShadow0.xyz, dy), dot(mdShadow1.xyz, dy), dot(mdShadow2.xyz, dy));
    float2 ux = float2(0.5 * cx.x, -0.5 * cx.y);
    float2 uy = float2(0.5 * cy.x, -0.5 * cy.y);
    float det = ux.x * uy.y - ux.y * uy.x;
    float2 slope = float2(0.0, 0.0);
    if (abs(det) > 1e-20)
        slope = clamp(float2(uy.y * cx.z - ux.y * cy.z, ux.x * cy.z - uy.x * cx.z) / det, -10.0, 10.0);

    float range = texel * side;
    float search = clamp(mfSun.w * range / texel, 1.0, 48.0) / side;
    uint taps = clamp(asuint(mfFilter.z), 8u, 64u);
    uint stride = 64u / taps;
    float gap = 0.0;
    float blockers = 0.0;
    [loop] for (uint i = 0u; i < taps / 2u; ++i) {
        float2 offset = shadowDiskTap(2u * stride * i) * search;
        int2 q = clamp(int2(floor((uv + offset) * side)), int2(0, 0), int2(side - 1.0, side - 1.0));
        float blocker = tShadowMap.Load(int4(q, int(mdLod.w), 0));
        float receiver = c.z + dot(slope, offset);
        if (blocker < receiver) {
            gap += receiver - blocker;
            blockers += 1.0;
        }
    }
    if (blockers == 0.0)
        return 1.0;
    float penumbra = clamp(gap / blockers * range * mfSun.w / texel, 1.0, 48.0) / side;
    float lit = 0.0;
    [loop] for (uint k = 0u; k < taps; ++k) {
        float2 offset = shadowDiskTap(stride * k) * penumbra;
        lit += tShadowMap.SampleCmpLevelZero(sShadowCmp, float3(uv + offset, mdLod.w), c.z + dot(slope, offset));
    }
    return lit / float(taps);
}

// The light arriving at a surface of normal n from the environment's nine coefficients
// (tSh, texel k holding coefficient k), convolved with the cosine lobe.
float3 shIrradiance(float3 n)
{
    float3 e = 3.141593 * 0.282095 * tSh.Load(int3(0, 0, 0)).rgb;
    e += 2.094395 * 0.488603 * (n.y * tSh.Load(int3(1, 0, 0)).rgb + n.z * tSh.Load(int3(2, 0, 0)).rgb +
                                n.x * tSh.Load(int3(3, 0, 0)).rgb);
    e += 0.785398 * (1.092548 * (n.x * n.y * tSh.Load(int3(4, 0, 0)).rgb + n.y * n.z * tSh.Load(int3(5, 0, 0)).rgb +
                                 n.x * n.z * tSh.Load(int3(7, 0, 0)).rgb) +
                     0.315392 * (3.0 * n.z * n.z - 1.0) * tSh.Load(int3(6, 0, 0)).rgb +
                     0.546274 * (n.x * n.x - n.y * n.y) * tSh.Load(int3(8, 0, 0)).rgb);
    return max(e, 0.0);
}

// @GI_PROBES@

// The view depth the light at each pixel's guides hold where no model lies (metres), and
// the scale its traced light is held at for the denoiser.
static const float kGiFar = 1000000.0;
static const float kGiNrdScale = 256.0;

// What a surface takes its light from the scene around it from: the sky's coefficients
// alone, its model's probes too, or, for an opaque surface under a pixel, the light at each
// pixel too.
static const uint kAroundSky = 0u;
static const uint kAroundProbes = 1u;
static const uint kAroundScreen = 2u;

// The light arriving at a surface from the scene around it. An opaque surface under a
// pixel whose guides found a model takes the light at each pixel by ray (t54: the mean
// radiance of its rays × kGiNrdScale), while mfRt10.w says the frame has it denoised; else
// a surface takes its model's probes (mfRt10.x), else the sky's coefficients.
float3 sceneIrradiance(float2 pixel, float3 world, float3 n, uint around)
{
#ifdef QV_MODEL_RAYS
    if (around >= kAroundScreen && mfRt10.w > 0.0) {
        int3 q = int3(pixel - mfViewport.xy, 0);
        float z = tGiNowZ.Load(q);
        if (z > 0.0 && z < 0.5 * kGiFar)
            return REBLUR_BackEnd_UnpackRadianceAndNormHitDist(tGiLight.Load(q)).rgb * (kBrdfPi / kGiNrdScale);
    }
    if (around >= kAroundProbes && mfRt10.x > 0.0)
        return giIrradiance(world, n);
#endif
    return shIrradiance(n);
}

float aoViewZ(float d);
float4 aoBlurred(int2 q, float z, int scale);

// The screen's occlusion (x) and contact shadow (y) under the pixel of that depth, once the
// occlusion step has made them (mfAo.w bit 2): blurred into their texture, or, where the raw
// texels carry their depth, with bit 3 blurred here from them (at half the size with bit 4).
float2 screenOcclusion(float2 pixel, float depth)
{
    if (mfAo.w < 3.5)
        return float2(1.0, 1.0);
    int2 q = int2(pixel - mfViewport.xy);
#ifdef QV_AO_DEPTH_IN_RAW
    uint bits = uint(mfAo.w);
    if ((bits & 8u) != 0u)
        return aoBlurred(q, aoViewZ(depth), (bits & 16u) != 0u ? 2 : 1).xy;
#endif
    return tAo.Load(int3(q, 0));
}

// The light a surface of diffuse colour `diffuse` and specular colour f0 sends toward v from
// a light along l (unit, toward it) arriving with `light`.
float3 directLight(float3 n, float3 v, float3 l, float3 diffuse, float3 f0, float a2, float3 light)
{
    float NdotL = saturate(dot(n, l));
    float3 h = normalize(l + v);
    float3 glossy = fSchlick(f0, 1.0, saturate(dot(h, v))) * dGgx(saturate(dot(n, h)), a2) *
                    vSmithGgx(NdotL, saturate(dot(n, v)), a2);
    return (diffuse / kBrdfPi + glossy) * NdotL * light;
}

// The frame's nearest point lights (mfLight: position from the camera and reach, then
// colour with 1 in w for a light in use, the lights in use first): a light's colour is its
// irradiance at a metre, so it lights by the inverse square of the distance in metres (none
// nearer than half a metre), brought to 0 at the reach by (1 - (d / reach)^4)^2. The loop
// ends at the first row not in use, the same for every pixel of the frame: a device that
// runs a skipped body under a mask would otherwise light each pixel by all 32 rows.
float3 pointLights(float3 world, float3 n, float3 v, float3 diffuse, float3 f0, float a2)
{
    float3 sum = float3(0.0, 0.0, 0.0);
    float metres = mfDepth.z > 0.0 ? mfDepth.z : 1.0;
    [loop] for (uint i = 0u; i < 32u; ++i) {
        float4 place = mfLight[2u * i];
        float4 colour = mfLight[2u * i + 1u];
        if (colour.w <= 0.0)
            break;
        if (place.w <= 0.0)
            continue;
        float3 toLight = place.xyz - world;
        float d2 = max(dot(toLight, toLight), 1e-8);
        float fall = saturate(1.0 - d2 * d2 / (place.w * place.w * place.w * place.w));
        if (fall <= 0.0)
            continue;
        float m2 = max(d2 * metres * metres, 0.25);
        sum += directLight(n, v, toLight * rsqrt(d2), diffuse, f0, a2, colour.rgb * (fall * fall / m2));
    }
    return sum;
}

// The frame's lamps in the point's cell of the lights' grid (mfLightGrid0: the grid's origin
// from the camera, its cell size and cells along x; mfLightGrid1: cells along z and w set
// while it is in use), each by its rows: its place and reach, its face and radius, the factor
// of its reach window, and its colour. A lamp lights by its window squared over the square
// of the distance in metres, a lamp with a face only to its front by the cosine there.
float3 gridLamps(float3 world, float3 n, float3 v, float3 diffuse, float3 f0, float a2)
{
    float3 sum = float3(0.0, 0.0, 0.0);
    if (mfLightGrid1.w < 0.5 || mfLightGrid0.z <= 0.0)
        return sum;
    int2 cell = int2(floor((world.xz - mfLightGrid0.xy) / mfLightGrid0.z));
    if (cell.x < 0 || cell.y < 0 || cell.x >= int(mfLightGrid0.w) || cell.y >= int(mfLightGrid1.x))
        return sum;
    float4 range = tLightCells[uint(cell.y) * uint(mfLightGrid0.w) + uint(cell.x)];
    float metres = mfDepth.z > 0.0 ? mfDepth.z : 1.0;
    [loop] for (uint k = 0u; k < uint(range.y); ++k) {
        uint entry = uint(range.x) + k;
        uint first = uint(tLightIndex[entry >> 2u][entry & 3u]) * kLightRows;
        float4 place = tLightRows[first];
        float4 face = tLightRows[first + 1u];
        float4 colour = tLightRows[first + 5u];
        float3 toLamp = place.xyz - world;
        float d2 = max(dot(toLamp, toLamp), 1e-8);
        if (colour.w <= 0.0 || d2 >= place.w * place.w)
            continue;
        float3 l = toLamp * rsqrt(d2);
        float window = d2 * tLightRows[first + 3u].w;
        float e = saturate(1.0 - window * window);
        e *= e;
        float m2 = d2 * metres * metres;
        if (face.w > 0.0)
            e *= saturate(-dot(face.xyz, l)) / (m2 + face.w * face.w);
        else
            e /= max(m2, 0.25);
        sum += directLight(n, v, l, diffuse, f0, a2, colour.rgb * e);
    }
    return sum;
}

// A colour in sRGB's coding, as the console's pictures hold their texels.
float3 srgbCoded(float3 c)
{
    c = saturate(c);
    return lerp(12.92 * c, 1.055 * pow(c, 1.0 / 2.4) - 0.055, step(0.0031308, c));
}

// A pixel in the console's look (mdLook.w): 1 lit by the console's light (mdConsole rows 0-2
// the lights' directions with the back colour in w, rows 3-5 the colour rows with the
// exponent in row 3's w), 2 its vertex colour mixed toward the flat colour (row 6) by its
// weight, times the colour scale. The colour, held to the console's 0 to 255/128, modulates
// the base texel in sRGB, saturated, as the console's GPU does.
float3 consoleLookColour(ModelPixel p)
{
    float3 colour;
    if (mdLook.w < 1.5) {
        float3 n = normalize(p.normal);
        float3 t = max(float3(dot(mdConsole[0].xyz, n), dot(mdConsole[1].xyz, n), dot(mdConsole[2].xyz, n)), 0.0);
        if (mdConsole[3].w > 1.0)
            t = pow(t, mdConsole[3].w);
        colour = float3(mdConsole[0].w, mdConsole[1].w, mdConsole[2].w) +
                 float3(dot(mdConsole[3].xyz, t), dot(mdConsole[4].xyz, t), dot(mdConsole[5].xyz, t));
    } else {
        colour = lerp(p.colour.rgb, mdConsole[6].rgb, mdConsole[6].w) * mdLook.x;
    }
    float3 texel = (mtBase * slotTexel(tSlot0, 0u, p.uv, p.uv1, float4(1.0, 1.0, 1.0, 1.0))).rgb;
    return saturate(srgbCoded(texel) * clamp(colour, 0.0, 255.0 / 128.0));
}

#ifdef QV_MODEL_RAYS
// The sun's share past the frame's models, and what a smooth surface reflects, by ray: made
// with the lighting programs that trace, below.
float sunShareByRay(float3 world, float3 n);
bool reflectionByRay(float3 world, float3 n, float3 r, out float3 light);
#endif

// The sun's share at a surface: past the frame's models by ray while the frame traces the
// sun's shadows (mfRt.x), else through the self-shadow. The floor's mirrored models stand
// where no ray sees them.
float sunShare(float3 world, float3 n, float3 ng, float3 dx, float3 dy, bool mirrored)
{
#ifdef QV_MODEL_RAYS
    if (mfRt.x > 0.5 && !mirrored)
        return sunShareByRay(world, n);
#endif
    return shadowTerm(world, ng, dx, dy);
}

// The environment's light reflected along r: by ray while the frame traces reflections
// (mfRt2.x) and the surface is no rougher than their limit (mfRt2.y), where the ray meets a
// model; else from the prefiltered cube.
float3 reflectedLight(float3 world, float3 n, float3 r, float roughness, bool mirrored)
{
#ifdef QV_MODEL_RAYS
    float3 traced;
    if (mfRt2.x > 0.5 && roughness <= mfRt2.y && !mirrored && reflectionByRay(world, n, r, traced))
        return traced;
#endif
    return tEnvSpec.SampleLevel(sEnv, r, roughness * 5.0).rgb;
}

// A lit pixel: the sun through its shadow (sunShare) and the contact shadow, the point
// lights, the diffuse light from the scene around it (sceneIrradiance, taken as `around`
// says) and the environment's reflection (reflectedLight) through the split-sum table,
// both under the occlusion, and the emission; a pixel in the console's look takes that
// look instead (never a one-sampler draw's).
float3 modelShade(ModelPixel p, ModelSurface s, uint around, bool oneSampler = false)
{
    if (!oneSampler && mdLook.w > 0.5)
        return consoleLookColour(p);
    float3 world = p.world;
    float3 eye = float3(0.0, 0.0, 0.0);
    float3 n = s.n;
    float3 ng = s.ng;
    float3 dx = s.wdx;
    float3 dy = s.wdy;
    bool mirrored = mfTexel.z > 0.5;
    if (mirrored) {
        // The floor's reflection lights the model where it stands, seen from the mirrored eye.
        world.y = 2.0 * mfTexel.w - world.y;
        n.y = -n.y;
        ng.y = -ng.y;
        dx.y = -dx.y;
        dy.y = -dy.y;
        eye.y = 2.0 * mfTexel.w;
    }
    float3 v = normalize(eye - world);
    float a2 = max(s.roughness * s.roughness * s.roughness * s.roughness, 1e-6);
    float NdotV = saturate(dot(n, v));
    float3 f0 = lerp(0.04, s.base, s.metallic);
    float3 diffuse = s.base * (1.0 - s.metallic);
    float2 screen = screenOcclusion(p.pos.xy, p.pos.z);
    float sun = dot(n, mfSun.xyz) > 0.0 ? sunShare(world, n, ng, dx, dy, mirrored) * screen.y : 0.0;
    float3 light = directLight(n, v, mfSun.xyz, diffuse, f0, a2, mfSunE.rgb * sun);
    light += pointLights(world, n, v, diffuse, f0, a2);
    light += gridLamps(world, n, v, diffuse, f0, a2);

    float ao = s.occlusion * screen.x;
    float2 dfg = tDfg.SampleLevel(sEnv, float2(NdotV, s.roughness), 0);
    float3 r = reflect(-v, n);
    float3 env = reflectedLight(world, n, r, s.roughness, mirrored);
    float3 scene = sceneIrradiance(p.pos.xy, world, n, around);
    light += (diffuse * scene / kBrdfPi + env * (f0 * dfg.x + dfg.y)) * ao;
    return light + s.emissive;
}

float4 psModel(ModelPixel p) : SV_Target
{
    if (fadedOut(p.pos.xy))
        discard;
    ModelSurface s = modelSurface(p);
    if (cutsOut(s.alpha))
        discard;
    return float4(modelShade(p, s, kAroundScreen), 1.0);
}

// psModel for a one-sampler draw: out of the console's look, each texture it filters of one
// addressing (sOneSampler) and none read nearest.
float4 psModelOneSampler(ModelPixel p) : SV_Target
{
    if (fadedOut(p.pos.xy))
        discard;
    ModelSurface s = modelSurface(p, true);
    if (cutsOut(s.alpha))
        discard;
    return float4(modelShade(p, s, kAroundScreen, true), 1.0);
}

RrTargets psModelRr(ModelPixel p)
{
    if (fadedOut(p.pos.xy))
        discard;
    ModelSurface s = modelSurface(p);
    if (cutsOut(s.alpha))
        discard;
    rrNote(s.base, 0.04, s.n, s.roughness, length(p.world));
    return rrTargets(float4(modelShade(p, s, kAroundScreen), 1.0));
}

float4 psModelDirect(ModelPixel p) : SV_Target
{
    if (fadedOut(p.pos.xy))
        discard;
    return float4(modelShade(p, modelSurface(p), kAroundSky), 1.0);
}

// Glass writes two colours for its blend: the light its surface sends, by its coverage, is
// added to the picture behind, and the picture is kept by what the coverage lets through,
// tinted by the surface's colour where it transmits light.
struct GlassColours {
    float4 added : SV_Target0;
    float4 kept : SV_Target1;
};

GlassColours psModelTransparent(ModelPixel p)
{
    ModelSurface s = modelSurface(p);
    float through = saturate(mtTrans.x);
    GlassColours o;
    o.added = float4(modelShade(p, s, kAroundProbes) * s.alpha, s.alpha);
    o.kept = float4((1.0 - s.alpha) + s.alpha * through * s.base, 1.0 - s.alpha);
    return o;
}

float4 psModelWire(ModelPixel p) : SV_Target
{
    return float4(mfShow.rgb, 1.0);
}

void psModelDepthCut(ModelPixel p)
{
    if (cutsOutAt(p.uv, p.uv1))
        discard;
}

// The depth pass's pixels marked as the models' own, for the occlusion to skip the others.
float4 psModelMark(ModelPixel p) : SV_Target
{
    return float4(1.0, 1.0, 1.0, 1.0);
}

float4 psModelDepthCutMark(ModelPixel p) : SV_Target
{
    if (cutsOutAt(p.uv, p.uv1))
        discard;
    return float4(1.0, 1.0, 1.0, 1.0);
}

// The marks of the picture before taken off by the depth pass's first triangle, over the
// whole mask.
float4 psModelUnmark(FullPixel p) : SV_Target
{
    return float4(0.0, 0.0, 0.0, 0.0);
}

void psModelShadow(ShadowPixel p)
{
    if (fadedOut(p.pos.xy))
        discard;
    if (cutsOutAt(p.uv, p.uv1))
        discard;
}

FullPixel vsModelFull(uint id : SV_VertexID)
{
    FullPixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

// A single-sampled depth, read from t121.
float psDepthResolveOne(FullPixel p) : SV_Target
{
    return tSceneDepth1.Load(int3(p.pos.xy + mfViewport.xy, 0));
}

// mfMisc.x is the frame's sample count: several samples are read from t120, one from t121.
float psDepthResolve(FullPixel p) : SV_Target
{
    if (mfMisc.x >= 2.0)
        return sceneDepthNearestOf(tSceneDepthMs, int2(p.pos.xy + mfViewport.xy), int(mfMisc.x));
    return psDepthResolveOne(p);
}

// The screen depth's texel (relative to the viewport) as a point in the camera's space (x
// right, y down, z ahead), from the reversed depth; an empty texel lies at the far distance.
static const float kFarView = 1e30;

float viewDistance(float depth)
{
    return depth > mfDepth.x ? mfDepth.y / (depth - mfDepth.x) : kFarView;
}

float3 viewPoint(float2 texel, float z)
{
    float2 ndc = float2((texel.x + 0.5) / mfViewport.z * 2.0 - 1.0, 1.0 - (texel.y + 0.5) / mfViewport.w * 2.0);
    return float3(clipView(ndc) * z, z);
}

float2 viewTexel(float3 v)
{
    float2 ndc = viewClip(v) / v.z;
    return float2((ndc.x + 1.0) * 0.5 * mfViewport.z, (1.0 - ndc.y) * 0.5 * mfViewport.w) - 0.5;
}

// The screen's depth at a texel of the viewport: its copy at the viewport's size (t118), or
// where the backend binds it so (QV_DEPTH_AS_LAID), a single-sampled depth read as the models
// laid it (t121, the whole target, the viewport's corner at mfViewport.xy).
float screenDepthAt(int2 q)
{
#ifdef QV_DEPTH_AS_LAID
    if (mfMisc.x < 2.0)
        return tSceneDepth1.Load(int3(q + int2(mfViewport.xy), 0));
#endif
    return tDepthR.Load(int3(q, 0));
}

float rawDepthAt(int2 t)
{
    int2 size = int2(mfViewport.zw);
    return tDepthR.Load(int3(clamp(t, int2(0, 0), size - 1), 0));
}

float depthAt(int2 t)
{
    return viewDistance(rawDepthAt(t));
}

// The surface's normal in the camera's space from the neighbours on the nearer side of
// each axis, so that a silhouette does not bend it.
float3 viewNormal(int2 t, float3 c)
{
    float3 l = viewPoint(float2(t) + float2(-1.0, 0.0), depthAt(t + int2(-1, 0)));
    float3 r = viewPoint(float2(t) + float2(1.0, 0.0), depthAt(t + int2(1, 0)));
    float3 u = viewPoint(float2(t) + float2(0.0, -1.0), depthAt(t + int2(0, -1)));
    float3 d = viewPoint(float2(t) + float2(0.0, 1.0), depthAt(t + int2(0, 1)));
    float3 dx = abs(r.z - c.z) < abs(c.z - l.z) ? r - c : c - l;
    float3 dy = abs(d.z - c.z) < abs(c.z - u.z) ? d - c : c - u;
    float3 n = cross(dx, dy);
    return dot(n, n) > 0.0 ? normalize(n) : float3(0.0, 0.0, -1.0);
}

// The models' occlusion from the screen's depth (screenDepthAt, reversed: larger is nearer,
// 0 none). mfAo: x the occlusion's radius and y the contact shadows' reach in world units,
// w's bit 0 asks the occlusion and bit 1 the contact shadows.
static const float kAoPi = 3.14159265358979;

float aoViewZ(float d)
{
    return d > mfDepth.x ? mfDepth.y / (d - mfDepth.x) : 0.0;
}

// The view point under a pixel centre of the whole-size depth; z 0 where there is none.
float3 aoPoint(float2 px, float d)
{
    float z = aoViewZ(d);
    float2 ndc = float2(px.x / mfViewport.z * 2.0 - 1.0, 1.0 - px.y / mfViewport.w * 2.0);
    return float3(clipView(ndc) * z, z);
}

float3 aoPointAt(int2 q)
{
    int2 size = int2(mfViewport.zw);
    if (any(q < 0) || any(q >= size))
        return float3(0.0, 0.0, 0.0);
    return aoPoint(float2(q) + 0.5, screenDepthAt(q));
}

float2 aoPixelOf(float3 v)
{
    float2 ndc = viewClip(v) / v.z;
    return float2((ndc.x + 1.0) * 0.5 * mfViewport.z, (1.0 - ndc.y) * 0.5 * mfViewport.w);
}

// The step toward the neighbour on the side whose second difference of depth is smaller.
float3 aoSide(float3 p, int2 q, int2 step)
{
    float3 a = aoPointAt(q - step), a2 = aoPointAt(q - 2 * step);
    float3 b = aoPointAt(q + step), b2 = aoPointAt(q + 2 * step);
    float ea = a.z > 0.0 && a2.z > 0.0 ? abs(2.0 * a.z - a2.z - p.z) : (a.z > 0.0 ? 1e30 : 3e38);
    float eb = b.z > 0.0 && b2.z > 0.0 ? abs(2.0 * b.z - b2.z - p.z) : (b.z > 0.0 ? 1e30 : 3e38);
    return ea < eb ? p - a : b - p;
}

float aoBayer(int2 q)
{
    static const float kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    return (kBayer[(q.y & 3) * 4 + (q.x & 3)] + 0.5) / 16.0;
}

// Occlusion (red) and contact shadow (green) of the whole-size pixel q.
// The occlusion's view-space point of pixel q, its normal turned toward the eye, and the
// pixel's two jitters; false without depth.
bool aoBasis(int2 q, out float3 p, out float3 n, out float j, out float j2)
{
    p = aoPointAt(q);
    n = float3(0.0, 0.0, -1.0);
    j = aoBayer(q);
    j2 = frac(7.0 * j + 0.3125);
    if (!(p.z > 0.0))
        return false;
    n = normalize(cross(aoSide(p, q, int2(1, 0)), aoSide(p, q, int2(0, 1))));
    if (dot(n, -p) < 0.0)
        n = -n;
    return true;
}

// The contact shadow at a view-space point: 0 when a step toward the sun within the reach
// passes behind the screen's depth.
float aoContact(float3 p, float3 n, float j)
{
    float reach = mfAo.y;
    float3 sun = float3(dot(mfSun.xyz, mfR0.xyz), dot(mfSun.xyz, mfR1.xyz), dot(mfSun.xyz, mfR2.xyz));
    if ((uint(mfAo.w) & 2u) == 0u || !(reach > 0.0) || !(mfSunE.a > 0.0) || !(dot(sun, sun) > 0.0))
        return 1.0;
    float3 from = p + n * (0.0005 * p.z);
    float deepest = max(2.0 * reach, 0.002 * p.z);
    for (int k = 0; k < 16; ++k) {
        float3 at = from + normalize(sun) * (reach * (float(k) + j) / 16.0);
        if (!(at.z > 1e-6))
            break;
        float3 seen = aoPointAt(int2(floor(aoPixelOf(at))));
        float behind = at.z - seen.z;
        if (seen.z > 0.0 && behind > 0.0004 * p.z && behind < deepest)
            return 0.0;
    }
    return 1.0;
}

float2 aoAt(int2 q)
{
    float3 p, n;
    float j, j2;
    if (!aoBasis(q, p, n, j, j2))
        return float2(1.0, 1.0);
    float3 view = normalize(-p);
    uint flags = uint(mfAo.w) & 3u;
    float2 px = float2(q) + 0.5;

    float ao = 1.0;
    float focal = mfProj.x * mfViewport.z * 0.5;
    float radius = mfAo.x;
    float radiusPx = min(radius * focal / p.z, mfViewport.w * 0.25);
    if ((flags & 1u) != 0u && radiusPx >= 1.0) {
        float visible = 0.0;
        for (int s = 0; s < 4; ++s) {
            float phi = (float(s) + j) * kAoPi / 4.0;
            float2 dir = float2(cos(phi), sin(phi));
            float3 along = float3(dir.x, dir.y, 0.0);
            float horizon[2] = {-1.0, -1.0};
            for (int side = 0; side < 2; ++side) {
                float sign = side == 0 ? 1.0 : -1.0;
                for (int k = 0; k < 8; ++k) {
                    float t = (float(k) + j2) / 8.0;
                    float dist = max(t * t * radiusPx, float(k) + 1.0);
                    float3 sp = aoPointAt(int2(floor(px + sign * dir * dist)));
                    if (!(sp.z > 0.0))
                        continue;
                    float3 d = sp - p;
                    float len2 = dot(d, d);
                    if (len2 < 1e-12)
                        continue;
                    float3 u = d * rsqrt(len2);
                    float weight = saturate(1.0 - len2 / (radius * radius)) * saturate((dot(u, n) - 0.08) / 0.12);
                    horizon[side] = max(horizon[side], lerp(-1.0, dot(u, view), weight));
                }
            }
            float3 ortho = along - dot(along, view) * view;
            float3 axis = normalize(cross(ortho, view));
            float3 projected = n - axis * dot(n, axis);
            float length_ = length(projected);
            if (length_ < 1e-6) {
                visible += 1.0;
                continue;
            }
            float cosN = saturate(dot(projected, view) / length_);
            float angle = (dot(ortho, projected) >= 0.0 ? 1.0 : -1.0) * acos(cosN);
            float h0 = -acos(clamp(horizon[1], -1.0, 1.0));
            float h1 = acos(clamp(horizon[0], -1.0, 1.0));
            h0 = angle + clamp(h0 - angle, -kAoPi / 2.0, kAoPi / 2.0);
            h1 = angle + clamp(h1 - angle, -kAoPi / 2.0, kAoPi / 2.0);
            float sinN = sin(angle);
            float arc0 = (cosN + 2.0 * h0 * sinN - cos(2.0 * h0 - angle)) / 4.0;
            float arc1 = (cosN + 2.0 * h1 * sinN - cos(2.0 * h1 - angle)) / 4.0;
            visible += length_ * (arc0 + arc1);
        }
        ao = saturate(visible / 4.0);
    }
    return float2(ao, aoContact(p, n, j));
}

// The depth pass's marks of the models' pixels (t126, at the depth's own pixels, the
// viewport's corner at mfViewport.xy): the marked programs make the occlusion only where a
// model's pixel reads it.
bool aoModelAt(int2 q)
{
    return tModelMask.Load(int3(q + int2(mfViewport.xy), 0)) > 0.5;
}

// Whether any of the whole-size pixels from..to (inclusive, within the view) is a model's.
bool aoMarksHold(int2 from, int2 to)
{
    int2 last = int2(mfViewport.zw) - 1;
    int2 a = clamp(from, int2(0, 0), last);
    int2 b = clamp(to, int2(0, 0), last);
    for (int y = a.y; y <= b.y; ++y)
        for (int x = a.x; x <= b.x; ++x)
            if (aoModelAt(int2(x, y)))
                return true;
    return false;
}

// The raw texel t of a target `scale` times smaller is read by the blur of the pixels whose
// texel lies within one before and two after it (aoBlurred reads -2..1 about its own).
bool aoRawRead(int2 t, int scale)
{
    return aoMarksHold((t - 1) * scale, (t + 3) * scale - 1);
}

// A raw texel: the occlusion and the contact shadow, then the view depth the blur weighs it
// by, of the whole-size pixel at the texel's place `scale` times over.
float4 aoRawTexel(int2 t, int scale)
{
    float2 o = aoAt(t * scale);
    return float4(o, aoViewZ(screenDepthAt(min(t * scale, int2(mfViewport.zw) - 1))), 1.0);
}

float4 psAo(FullPixel p) : SV_Target
{
    return aoRawTexel(int2(p.pos.xy), 1);
}

// A half-size texel (x, y) is the whole-size pixel (2x, 2y).
float4 psAoHalf(FullPixel p) : SV_Target
{
    return aoRawTexel(int2(p.pos.xy), 2);
}

float4 psAoMarked(FullPixel p) : SV_Target
{
    if (!aoRawRead(int2(p.pos.xy), 1))
        discard;
    return psAo(p);
}

float4 psAoHalfMarked(FullPixel p) : SV_Target
{
    if (!aoRawRead(int2(p.pos.xy), 2))
        discard;
    return psAoHalf(p);
}

// A 4 x 4 blur of the raw occlusion (offsets -2..1) weighted by how near each texel's depth
// is to the pixel's; `scale` 2 reads the half-size raw texels around the pixel. Below a
// usable weight the texel of nearest depth is taken. The pixel's view depth is z; each
// texel's is its own third channel where the raw texels carry it, else read from the
// screen's depth.
float4 aoBlurred(int2 q, float z, int scale)
{
    if (!(z > 0.0))
        return float4(1.0, 1.0, 1.0, 1.0);
    int2 centre = q / scale;
    int2 rawSize = (int2(mfViewport.zw) + scale - 1) / scale;
    float2 sum = float2(0.0, 0.0);
    float weights = 0.0;
    float nearest = 3e38;
    float2 nearestValue = float2(1.0, 1.0);
    for (int y = -2; y < 2; ++y)
        for (int x = -2; x < 2; ++x) {
            int2 t = clamp(centre + int2(x, y), int2(0, 0), rawSize - 1);
            float4 raw = tAoRaw.Load(int3(t, 0));
#ifdef QV_AO_DEPTH_IN_RAW
            float tz = raw.z;
#else
            float tz = aoViewZ(screenDepthAt(min(t * scale, int2(mfViewport.zw) - 1)));
#endif
            if (!(tz > 0.0))
                continue;
            float2 value = raw.xy;
            float dz = abs(tz - z);
            float weight = exp(-dz / (0.02 * z));
            sum += value * weight;
            weights += weight;
            if (dz < nearest) {
                nearest = dz;
                nearestValue = value;
            }
        }
    float2 o = scale > 1 && weights <= 1e-3 ? nearestValue : (weights > 0.0 ? sum / weights : nearestValue);
    return float4(o, o.x, 1.0);
}

// The occlusion blurred over 5 x 5 texels of about the same distance, so that it does not
// bleed across silhouettes.
float4 psAoBlur(FullPixel p) : SV_Target
{
    return aoBlurred(int2(p.pos.xy), aoViewZ(screenDepthAt(int2(p.pos.xy))), 1);
}

float4 psAoUpsample(FullPixel p) : SV_Target
{
    return aoBlurred(int2(p.pos.xy), aoViewZ(screenDepthAt(int2(p.pos.xy))), 2);
}


// The direction through a texel of cube face mfMisc.z (+x, -x, +y, -y, +z, -z).
float3 cubeDirection(float2 uv, uint face)
{
    float2 t = float2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    float3 d = face == 0u ? float3(1.0, t.y, -t.x)
             : face == 1u ? float3(-1.0, t.y, t.x)
             : face == 2u ? float3(t.x, 1.0, -t.y)
             : face == 3u ? float3(t.x, -1.0, t.y)
             : face == 4u ? float3(t.x, t.y, 1.0)
                          : float3(-t.x, t.y, -1.0);
    return normalize(d);
}

float3 cubeFaceDirection(float2 uv)
{
    return cubeDirection(uv, uint(mfMisc.z + 0.5));
}

// The studio seen along d (world y points down): its floor's light below the horizon, else
// its walls (the side walls' colour toward x, the far walls' toward z), over which each box
// light but the key (msHead.y, the directional light) shines at its colour times intensity.
float3 studioLight(float3 d)
{
    if (d.y > 0.0)
        return msFloorL.rgb;
    float3 light = abs(d.x) > abs(d.z) ? msWallH.rgb : msWallZ.rgb;
    uint boxes = min(uint(msHead.x + 0.5), 16u);
    int key = int(floor(msHead.y + 0.5));
    [loop] for (uint i = 0u; i < boxes; ++i) {
        if (int(i) == key)
            continue;
        float4 f = msBox[4u * i];
        float4 r = msBox[4u * i + 1u];
        float4 u = msBox[4u * i + 2u];
        float c = dot(d, f.xyz);
        if (c <= 0.0)
            continue;
        if (abs(dot(d, r.xyz)) <= r.w * c && abs(dot(d, u.xyz)) <= u.w * c)
            light = msBox[4u * i + 3u].rgb * f.w;
    }
    return light;
}

// The stage's sky seen along d (world y points down) by a model standing in it under a sun
// of irradiance pi (the key light's, mfSunE): above the horizon the light the air scatters
// toward it, walked through the frame's atmosphere from the camera's altitude; below it the
// ground giving back its albedo's share (mfGround.w, a fifth when the stage gives none) of
// that sun and of the sky's light arriving at it: the frame's (mfGround.rgb, under a sun of
// irradiance 1) when it carries it, else the sky straight up. Clear air (no atmosphere in
// the frame) is dark.
float3 stageSkyLight(float3 d)
{
    if (!atmoModelLive())
        return float3(0.0, 0.0, 0.0);
    float3 up = float3(d.x, -d.y, d.z);
    float3 walked = up.y > 0.0 ? up : float3(0.0, 1.0, 0.0);
    AtmoRay r = atmoSkyForTransport(atmoCam.x, walked, 0.0);
    float3 light = float3(0.0, 0.0, 0.0);
    float3 through = float3(1.0, 1.0, 1.0);
    atmoTransportTo(r, 0.0, r.reach, 16, light, through);
    light *= kBrdfPi;
    if (up.y > 0.0)
        return light;
    float3 sun = atmoSunUp();
    float3 sunLight = kBrdfPi * saturate(sun.y) * atmoSunThrough(atmoCam.x, sun.y);
    float3 skyLight = any(mfGround.rgb > 0.0) ? kBrdfPi * mfGround.rgb : light;
    float albedo = mfGround.w > 0.0 ? mfGround.w : 0.2;
    return albedo * (sunLight + skyLight) / kBrdfPi;
}

// One face of the lighting environment at its level mfEnv.z (the exposure taken out): the
// furnace's even light (mfEnv.y 2), else the studio's.
float4 psEnvCapture(FullPixel p) : SV_Target
{
    if (uint(mfEnv.y + 0.5) == 2u)
        return float4(mfEnv.zzz, 1.0);
    return float4(studioLight(cubeFaceDirection(p.uv)) * mfEnv.z, 1.0);
}

// One face of the stage's sky at its level mfEnv.z, for models standing in a world drawn
// under the frame's atmosphere (the atmosphere's block and tables bound).
float4 psEnvCaptureSky(FullPixel p) : SV_Target
{
    return float4(stageSkyLight(cubeFaceDirection(p.uv)) * mfEnv.z, 1.0);
}

float radicalInverse(uint bits)
{
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return float(bits) * 2.3283064365386963e-10;
}

// A half vector of the GGX lobe of a2 about +z, for the i-th of n Hammersley points.
float3 ggxHalf(uint i, uint n, float a2)
{
    float2 xi = float2((float(i) + 0.5) / float(n), radicalInverse(i));
    float phi = 2.0 * kBrdfPi * xi.y;
    float cosTheta = sqrt((1.0 - xi.x) / (1.0 + (a2 - 1.0) * xi.x));
    float sinTheta = sqrt(1.0 - cosTheta * cosTheta);
    return float3(sinTheta * cos(phi), sinTheta * sin(phi), cosTheta);
}

// The specular cube's level mfMisc.w (the roughness): the source cube (mfViewport.z texels,
// levels to mfViewport.w) gathered over 192 GGX samples about each texel's direction, each
// read from the level whose texels match its share of the lobe. Roughness 0 is the source.
float4 psEnvPrefilter(FullPixel p) : SV_Target
{
    float3 n = cubeFaceDirection(p.uv);
    float roughness = mfMisc.w;
    if (roughness <= 0.0)
        return float4(tEnvSource.SampleLevel(sEnv, n, 0).rgb, 1.0);
    float a2 = roughness * roughness * roughness * roughness;
    float3 up = abs(n.y) < 0.999 ? float3(0.0, 1.0, 0.0) : float3(1.0, 0.0, 0.0);
    float3 tx = normalize(cross(up, n));
    float3 ty = cross(n, tx);
    float texelAngle = 4.0 * kBrdfPi / (6.0 * mfViewport.z * mfViewport.z);
    float3 sum = float3(0.0, 0.0, 0.0);
    float weight = 0.0;
    [loop] for (uint i = 0u; i < 192u; ++i) {
        float3 hl = ggxHalf(i, 192u, a2);
        float3 h = tx * hl.x + ty * hl.y + n * hl.z;
        float3 l = 2.0 * dot(n, h) * h - n;
        float NdotL = dot(n, l);
        if (NdotL <= 0.0)
            continue;
        float pdf = dGgx(hl.z, a2) * 0.25;
        float sampleAngle = 1.0 / (192.0 * pdf + 1e-4);
        float level = clamp(0.5 * log2(sampleAngle / texelAngle) + 1.0, 0.0, mfViewport.w);
        sum += tEnvSource.SampleLevel(sEnv, l, level).rgb * NdotL;
        weight += NdotL;
    }
    return float4(sum / max(weight, 1e-6), 1.0);
}

// Coefficient k (the pixel's column) of the environment's nine spherical harmonics: every
// texel of the six faces of the source's level mfMisc.w (mfViewport.z square), weighted by
// the solid angle it covers.
float4 psEnvSh(FullPixel p) : SV_Target
{
    uint k = uint(p.pos.x);
    uint size = uint(mfViewport.z + 0.5);
    float level = mfMisc.w;
    float3 sum = float3(0.0, 0.0, 0.0);
    [loop] for (uint face = 0u; face < 6u; ++face)
        [loop] for (uint y = 0u; y < size; ++y)
            [loop] for (uint x = 0u; x < size; ++x) {
                float2 uv = (float2(x, y) + 0.5) / float(size);
                float2 t = uv * 2.0 - 1.0;
                float3 d = cubeDirection(uv, face);
                float area = 4.0 / (float(size * size) * pow(1.0 + dot(t, t), 1.5));
                float basis = k == 0u ? 0.282095
                            : k == 1u ? 0.488603 * d.y
                            : k == 2u ? 0.488603 * d.z
                            : k == 3u ? 0.488603 * d.x
                            : k == 4u ? 1.092548 * d.x * d.y
                            : k == 5u ? 1.092548 * d.y * d.z
                            : k == 6u ? 0.315392 * (3.0 * d.z * d.z - 1.0)
                            : k == 7u ? 1.092548 * d.x * d.z
                                      : 0.546274 * (d.x * d.x - d.y * d.y);
                sum += tEnvSource.SampleLevel(sEnv, d, level).rgb * basis * area;
            }
    return float4(sum, 0.0);
}

// The split-sum table: for cos(theta) = uv.x and roughness uv.y, the scale and bias of the
// Fresnel term over 1024 GGX samples.
float4 psDfg(FullPixel p) : SV_Target
{
    float NdotV = max(p.uv.x, 1e-3);
    float roughness = p.uv.y;
    float a2 = max(roughness * roughness * roughness * roughness, 1e-6);
    float3 v = float3(sqrt(1.0 - NdotV * NdotV), 0.0, NdotV);
    float2 sum = float2(0.0, 0.0);
    [loop] for (uint i = 0u; i < 1024u; ++i) {
        float3 h = ggxHalf(i, 1024u, a2);
        float VdotH = dot(v, h);
        float3 l = 2.0 * VdotH * h - v;
        float NdotL = saturate(l.z);
        float NdotH = saturate(h.z);
        if (NdotL <= 0.0)
            continue;
        float visible = vSmithGgx(NdotL, NdotV, a2) * 4.0 * NdotL * saturate(VdotH) / max(NdotH, 1e-6);
        float fc = pow(1.0 - saturate(VdotH), 5.0);
        sum += float2(1.0 - fc, fc) * visible;
    }
    return float4(sum / 1024.0, 0.0, 1.0);
}

// The full-screen triangle at the far value of the reversed depth, behind every model.
FullPixel vsModelBackdrop(uint id : SV_VertexID)
{
    FullPixel o = vsModelFull(id);
    o.pos.z = 0.0;
    return o;
}

// The view ray through a pixel of the viewport, in the world's axes (not normalised).
float3 pixelRay(float2 pixel)
{
    float2 ndc = float2((pixel.x - mfViewport.x) / mfViewport.z * 2.0 - 1.0,
                        1.0 - (pixel.y - mfViewport.y) / mfViewport.w * 2.0);
    return viewToWorld(float3(clipView(ndc), 1.0));
}

// The lighting environment seen along each pixel's view ray, from the prefiltered cube's
// level 1.5.
float4 psModelBackdrop(FullPixel p) : SV_Target
{
    return float4(tEnvSpec.SampleLevel(sEnv, normalize(pixelRay(p.pos.xy)), 1.5).rgb, 1.0);
}

// The backdrop photo over the whole viewport.
float4 psPhotoBackdrop(FullPixel p) : SV_Target
{
    return float4(tPhoto.SampleLevel(sW0, p.uv, 0).rgb, 1.0);
}

struct FloorPixel {
    float4 colour : SV_Target;
    float depth : SV_Depth;
};

// How much of the sky the floor map leaves a floor point: the first model's underside at
// its height over the floor (the map's depth, in 2g units of the map's extent g), nearer
// parts darkening more, averaged over nine taps four texels apart. 1 outside the map.
float floorMapLight(float3 at)
{
    if (dot(mdMorph0, mdMorph0) == 0.0)
        return 1.0;
    float4 w = float4(at, 1.0);
    float2 c = float2(dot(mdMorph0, w), dot(mdMorph1, w));
    float2 uv = float2(c.x * 0.5 + 0.5, 0.5 - c.y * 0.5);
    if (any(uv < 0.0) || any(uv > 1.0))
        return 1.0;
    float sum = 0.0;
    [unroll] for (int y = -1; y <= 1; ++y)
        [unroll] for (int x = -1; x <= 1; ++x) {
            int2 q = clamp(int2(uv * 512.0) + int2(x, y) * 4, int2(0, 0), int2(511, 511));
            float height = tFloorMap.Load(int3(q, 0)).r;
            sum += height >= 1.0 ? 1.0 : 0.35 + 0.65 * saturate(height * 4.0);
        }
    return sum / 9.0;
}

// The floor plane at the camera-relative height mfTexel.w, seen through each pixel: the
// floor's colour mfFloor under the floor map's contact darkening and the first model's
// self-shadow, with half of its blurred reflection over it, at the plane's depth. Pixels
// whose ray never meets the plane are left alone.
FloorPixel psFloor(FullPixel p)
{
    float3 d = pixelRay(p.pos.xy);
    float along = abs(d.y) > 1e-6 ? mfTexel.w / d.y : -1.0;
    float3 at = d * along;
    // Taken before any pixel of the quad is dropped.
    float3 atDx = ddx(at);
    float3 atDy = ddy(at);
    if (along <= 0.0)
        discard;
    float light = floorMapLight(at) * shadowTerm(at, float3(0.0, 1.0, 0.0), atDx, atDy);
    float4 reflection = tReflect.Load(int3((p.pos.xy - mfViewport.xy) * 0.5, 0));
    FloorPixel o;
    o.colour = float4(mfFloor.rgb * light * (1.0 - 0.5 * reflection.a) + 0.5 * reflection.rgb, 1.0);
    o.depth = mfDepth.x + mfDepth.y / along;
    return o;
}

// A separable Gaussian of 13 texels, across (mfPhoto.w 0) or down (1), of sigma
// max(0.6, 9 x the floor's roughness mfFloor.w), over the source's texels.
float4 psBlur(FullPixel p) : SV_Target
{
    uint w, h;
    tBlurSrc.GetDimensions(w, h);
    int2 t = int2(p.pos.xy);
    int2 step = mfPhoto.w > 0.5 ? int2(0, 1) : int2(1, 0);
    float sigma = max(0.6, 9.0 * mfFloor.w);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    float weight = 0.0;
    [unroll] for (int i = -6; i <= 6; ++i) {
        float k = exp(-float(i * i) / (2.0 * sigma * sigma));
        int2 q = clamp(t + step * i, int2(0, 0), int2(w, h) - 1);
        sum += k * tBlurSrc.Load(int3(q, 0));
        weight += k;
    }
    return sum / weight;
}

// The photo again, cross-faded over what the models drew by the blend state's factor.
float4 psPhotoOver(FullPixel p) : SV_Target
{
    return float4(tPhoto.SampleLevel(sW0, p.uv, 0).rgb, 1.0);
}

// Lines where the screen's depth breaks (a silhouette: a neighbour more than a tenth nearer
// or farther) or bends (a crease: the stored depth, which runs linearly across a plane, with
// a second difference across the pixel above 2 % of it), in mfEdge.rgb over the picture at
// mfEdge.w's opacity (1 when 0).
float4 psEdges(FullPixel p) : SV_Target
{
    int2 t = int2(p.pos.xy - mfViewport.xy);
    float z = depthAt(t);
    float l = depthAt(t + int2(-1, 0));
    float r = depthAt(t + int2(1, 0));
    float u = depthAt(t + int2(0, -1));
    float d = depthAt(t + int2(0, 1));
    float edge = 0.0;
    [unroll] for (uint k = 0u; k < 4u; ++k) {
        float n = k == 0u ? l : k == 1u ? r : k == 2u ? u : d;
        bool far0 = z >= kFarView;
        bool far1 = n >= kFarView;
        if (far0 != far1 || (!far0 && abs(n - z) > 0.1 * min(n, z)))
            edge = 1.0;
    }
    if (edge == 0.0 && z < kFarView && max(max(l, r), max(u, d)) < kFarView) {
        float c = rawDepthAt(t);
        float crease = max(abs(rawDepthAt(t + int2(-1, 0)) + rawDepthAt(t + int2(1, 0)) - 2.0 * c),
                           abs(rawDepthAt(t + int2(0, -1)) + rawDepthAt(t + int2(0, 1)) - 2.0 * c));
        if (crease > 0.02 * c)
            edge = 1.0;
    }
    if (edge == 0.0)
        discard;
    return float4(mfEdge.rgb, mfEdge.w > 0.0 ? mfEdge.w : 1.0);
}

// The circle a point at distance z blurs to, in pixels: mfLens.x at infinity, none at the
// focus mfLens.y, at most mfLens.z.
float lensCircle(float z)
{
    return min(mfLens.z, mfLens.x * abs(z - mfLens.y) / max(z, 1e-6));
}

// Depth of field: 63 taps on a golden-angle spiral within mfLens.z pixels; a tap counts
// where its own circle reaches this pixel, a tap behind this pixel no farther than this
// pixel's circle, and the pixel itself always.
float4 psDof(FullPixel p) : SV_Target
{
    int2 t = int2(p.pos.xy - mfViewport.xy);
    int2 size = int2(mfViewport.zw);
    float z = depthAt(t);
    float circle = lensCircle(z);
    float4 centre = tColour.Load(int3(int2(p.pos.xy), 0));
    if (circle < 0.5)
        return centre;
    float3 sum = centre.rgb;
    float weight = 1.0;
    [loop] for (uint i = 0u; i < 63u; ++i) {
        float r = sqrt((float(i) + 0.5) / 63.0) * mfLens.z;
        float a = float(i) * 2.399963;
        int2 q = t + int2(floor(float2(cos(a), sin(a)) * r + 0.5));
        if (any(q < 0) || any(q >= size))
            continue;
        float qz = depthAt(q);
        float reach = qz > z ? min(lensCircle(qz), circle) : lensCircle(qz);
        if (reach < r)
            continue;
        sum += tColour.Load(int3(q + int2(mfViewport.xy), 0)).rgb;
        weight += 1.0;
    }
    return float4(sum / weight, centre.a);
}

// @PATH_MATERIAL@
// @RT_TRACE@
// @PATH_LAMPS@

// The lighting programs that trace through rtTrace: the radiance cache's update and resolve
// for the light at each pixel, and the models' probes.

// An 8 × 8 kernel of one thread a pixel (or a block) over a body taking its switches.
#define QV_PIXEL_KERNEL(entry, call) \
    [numthreads(8, 8, 1)] void entry(uint3 id : SV_DispatchThreadID) { call; }

static const uint kSharcBounces = 4u; // the light user's, as many as the path tracer's
static const uint kPtCacheBounces = kSharcBounces;

float ptMetres()
{
    return mfDepth.z > 0.0 ? mfDepth.z : 1.0;
}

bool sharcOn()
{
    return mfSharc0.w > 0.5;
}

SharcParameters sharcFrame()
{
    SharcParameters p;
    p.cameraPosition = mfSharc1.xyz;
    p.sceneScale = mfSharc1.w;
    p.capacity = uint(mfSharc0.w);
    return p;
}

// A view-relative point in the cache's metres.
float3 sharcPlace(float3 w)
{
    return mfSharc1.xyz + w * ptMetres();
}

// The sky's light along d: the environment's nine coefficients, spread evenly.
float3 envRadiance(float3 d)
{
    return shIrradiance(d) / kBrdfPi;
}

// The light a hit of albedo and metal sends back: the sun by one shadow ray, the grid's
// lamps' irradiance, both through the diffuse albedo.
float3 rtHitLight(float3 p, float3 n, float3 v, float3 albedo, float metal)
{
    float3 diffuse = albedo * (1.0 - metal);
    float3 light = gridLamps(p, n, v, diffuse, 0.0, 1.0);
    float NdotL = dot(n, mfSun.xyz);
    if (NdotL > 0.0 && rtOpen(ptRayStart(p, mfSun.xyz, n, ptMetres()), mfSun.xyz, 1e30))
        light += diffuse / kBrdfPi * NdotL * mfSunE.rgb;
    return light;
}

// The eye's direction through a pixel's centre, view-relative world units.
float3 ptEyeDirection(float2 pixel)
{
    return normalize(viewToWorld(viewPoint(pixel, 1.0)));
}

// The pixel of the 5 × 5 block a cache path starts from this frame.
uint2 sharcPixel(uint2 block)
{
    uint h = lowbias32(block.x * 7919u + block.y * 104729u + uint(mfNrd.w) * 26699u);
    return block * 5u + uint2(h % 5u, (h / 5u) % 5u);
}

// A cache path from the eye through one pixel of a 5 × 5 block, up to four hits; each hit
// is given to the cache with the light leaving it: its own and, through what it reflects,
// all that the rest of the path brought to it. The light user's paths see the sun by one
// ray and the grid's lamps' irradiance through the diffuse albedo and bounce by the
// cosine; the path tracer's use its materials and sampling (the sun and one lamp of the
// hit's cell by the grid sampler, each with its ray) and the fill rule: mean over every
// way out, or toward the ray (floor: none smoother than kPtFillLeastRough).
void cachePath(uint2 block, bool pathUser, bool emitters)
{
    uint2 pixel = sharcPixel(block);
    if (!sharcOn() || float(pixel.x) >= mfViewport.z || float(pixel.y) >= mfViewport.w)
        return;
    SharcParameters cache = sharcFrame();
    uint flags = pathUser ? uint(mfDbg.w) : 0u;
    uint fill = uint(mfCache.z) % 8u;
    uint frame = uint(mfNrd.w);
    bool lamps = mfLightGrid1.w > 0.5;
    float metres = ptMetres();
    float3 d = ptEyeDirection(float2(pixel));
    float3 o = float3(0.0, 0.0, 0.0);
    float3 place[kPtCacheBounces];
    float3 normal[kPtCacheBounces];
    float3 light[kPtCacheBounces];
    float3 carry[kPtCacheBounces];
    uint hits = 0u;
    float3 beyond = 0.0;
    [loop] for (uint b = 0u; b < kPtCacheBounces; ++b) {
        RtHit h = rtTrace(o, d, 1e30);
        if (!h.hit) {
            if (b > 0u && (flags & kPtNoSky) == 0u)
                beyond = envRadiance(d);
            break;
        }
        float3 p = o + d * h.distance;
        place[b] = p;
        normal[b] = h.normal;
        hits = b + 1u;
        PathStep step;
        if (pathUser) {
            float rough = fill == kPtFillFloor ? max(h.rough, kPtFillLeastRough) : h.rough;
            PathMat m = ptMatOfHit(p, h.normal, d, h.albedo, 0.0, rough, float3(0.0, 0.0, 0.0), (flags & kPtMatte) != 0u);
            uint3 bits = asuint(p);
            uint seed = lowbias32((bits.x * 73856093u) ^ (bits.y * 19349663u) ^ (bits.z * 83492791u) ^
                                  (frame * 2654435761u) ^ b);
            float wsum;
            float3 glossy;
            light[b] = ptDirectAt(m, d, lamps, seed, kGridLightCandidates, giNoise(pixel, frame, 2u + 8u * b),
                                  fill == kPtFillMean, emitters, (flags & kPtNoSun) != 0u, (flags & kPtMis) != 0u,
                                  wsum, glossy);
            light[b] += glossy;
            step = fill == kPtFillMean ? ptSampleMean(m, giNoise(pixel, frame, 8u * b))
                                       : ptSample(m, giNoise(pixel, frame, 1u + 8u * b).x, giNoise(pixel, frame, 8u * b));
        } else {
            PathMat m = ptMatOfHit(p, h.normal, d, h.albedo, 0.0, 1.0, float3(0.0, 0.0, 0.0), true);
            light[b] = rtHitLight(p, h.normal, -d, h.albedo, 0.0);
            m.pd = 1.0; // matte: the cosine's bounce weighs the albedo
            step = ptSample(m, 0.0, giNoise(pixel, frame, 7u + b));
        }
        carry[b] = step.valid ? step.weight : 0.0;
        if (!step.valid)
            break;
        o = ptRayStart(p, -d, h.normal, metres);
        d = step.dir;
    }
    [loop] for (int k = int(hits) - 1; k >= 0; --k) {
        beyond = light[k] + carry[k] * beyond;
        SharcUpdateHit(cache, sharcPlace(place[k]), normal[k], beyond);
    }
}

QV_PIXEL_KERNEL(csSharcUpdate, cachePath(id.xy, false, false))
QV_PIXEL_KERNEL(csPathCache, cachePath(id.xy, true, false))
QV_PIXEL_KERNEL(csPathCacheEmit, cachePath(id.xy, true, true))
QV_PIXEL_KERNEL(csPathCacheFull, cachePath(id.xy, true, true))
[numthreads(256, 1, 1)] void csSharcResolve(uint3 id : SV_DispatchThreadID)
{
    if (sharcOn() && id.x < uint(mfSharc0.w))
        SharcResolveEntry(sharcFrame(), id.x);
}

// The path tracer's surfaces: each opaque pixel keeps its material surface for the path
// passes instead of lighting it: the G-buffer's two words (tPtA, tPtB), the view depth in
// metres and the motion with the body's slot; its colour is 0.
struct PathSurface {
    float4 colour : SV_Target0;
    float4 layer : SV_Target1;
    uint4 a : SV_Target2;
    uint4 b : SV_Target3;
    float depth : SV_Target4;
    float4 motion : SV_Target5;
};

uint ptByte(float v)
{
    return uint(round(saturate(v) * 255.0));
}

uint ptBytes(float4 v)
{
    return ptByte(v.x) | (ptByte(v.y) << 8) | (ptByte(v.z) << 16) | (ptByte(v.w) << 24);
}

// A body's point w (view-relative, world units) moved to where it was the frame before, in
// metres: the body's entry of the last frame's motion list (four rows: a 3x4 matrix to the
// last frame's view-relative place, then whether it moved) less the view's own move. A
// slot past the list (or no list) has no motion.
float3 giMotionOf(uint slot, float3 w)
{
    if (!(mfPrevOn.x > 0.5) || !(float(slot) < mfPrevOn.w))
        return float3(0.0, 0.0, 0.0);
    uint r = slot * 4u;
    float3 was = float3(dot(tGiMove[r].xyz, w), dot(tGiMove[r + 1u].xyz, w), dot(tGiMove[r + 2u].xyz, w)) +
                 float3(tGiMove[r].w, tGiMove[r + 1u].w, tGiMove[r + 2u].w);
    return (was - float3(mfPrev0.w, mfPrev1.w, mfPrev2.w) - w) * ptMetres();
}

// The surfaces pass's motion of the draw's body at w, its slot in w.
float4 ptSurfaceMotion(float3 w)
{
    return float4(giMotionOf(uint(mdLayer.z), w), mdLayer.z);
}

PathSurface ptKeepSurface(ModelPixel p, ModelSurface s, bool matte)
{
    float3 ng = normalize(cross(ddy(p.world), ddx(p.world)));
    if (dot(ng, p.world) > 0.0)
        ng = -ng;
    float specW = matte ? 0.0 : mtIrid.z;
    float coat = matte ? 0.0 : mtCoat.x;
    float through = matte ? 0.0 : mtTrans.x;
    float3 f0 = lerp(0.04 * mtSpecColour.rgb, s.base, s.metallic);
    PathSurface o;
    o.colour = float4(0.0, 0.0, 0.0, 0.0);
    o.layer = float4(0.0, 0.0, 0.0, 0.0);
    o.a = uint4(ptOctEncode(s.n, 16u), ptOctEncode(ng, 16u), ptBytes(float4(sqrt(saturate(s.base)), s.metallic)),
                ptBytes(float4(s.roughness, specW, coat, mtCoat.y)));
    o.b = uint4(ptBytes(float4(sqrt(saturate(f0)), through)), ptPackEmission(s.emissive * mfShow.y),
                127u, ptOctEncode(s.n, 12u));
    o.depth = dot(mfR2.xyz, p.world) * ptMetres();
    o.motion = ptSurfaceMotion(p.world);
    return o;
}

PathSurface psModelPt(ModelPixel p)
{
    ModelSurface s = modelSurface(p);
    if (cutsOut(s.alpha))
        discard;
    return ptKeepSurface(p, s, false);
}

// With the raster program's study views: "lighting alone" keeps a white matte surface.
PathSurface psModelPtFull(ModelPixel p)
{
    ModelSurface s = modelSurface(p);
    if (cutsOut(s.alpha))
        discard;
    if (uint(mfShow.x) == 16u) {
        s.base = float3(1.0, 1.0, 1.0);
        s.metallic = 0.0;
        s.emissive = 0.0;
    }
    return ptKeepSurface(p, s, uint(mfShow.x) == 16u);
}

// Occlusion by ray at a view-space point p of normal n: mfRt.z rays (1 to 32) over its
// hemisphere, a golden-angle spiral turned by the pixel's jitters, to the radius mfAo.x;
// each adds the square of the share of the radius it ran free. The ground stops them only
// where the frame lets the occlusion take it (mfRt8.y); where the rays are walked, the world's
// tree where it lets the occlusion take the buildings (mfRt8.w), and the forest's tree where
// it lets it take the forest (mfRt8.z).
float aoTraced(float3 p, float3 n, float j, float j2)
{
    float reach = mfAo.x;
    if ((uint(mfAo.w) & 1u) == 0u || !(mfRt.z > 0.0) || !(reach > 0.0))
        return 1.0;
    float3 w = viewToWorld(p);
    float3 nw = normalize(mfR0.xyz * n.x + mfR1.xyz * n.y + mfR2.xyz * n.z);
    float3 t, b;
    ptFrame(nw, t, b);
    float3 start = ptRayStart(w, -normalize(w), nw, ptMetres());
    uint k = uint(clamp(mfRt.z, 1.0, 32.0));
    float open = 0.0;
    [loop] for (uint r = 0u; r < k; ++r) {
        float radius = sqrt(saturate((float(r) + j2) / float(k)));
        float a = float(r) * 2.39996323 + 6.28318531 * j;
        float3 d = t * radius * cos(a) + b * radius * sin(a) + nw * sqrt(1.0 - radius * radius);
        float free = rtTraceWith(start, d, reach, mfRt8.y > 0.5, mfRt8.w > 0.5, mfRt8.z > 0.5, true).distance / reach;
        open += saturate(free * free);
    }
    return open / float(k);
}

// Occlusion by ray, with contact shadows as the screen's occlusion makes them.
float4 psAoRt(FullPixel px) : SV_Target
{
    float3 p, n;
    float j, j2;
    if (!aoBasis(int2(px.pos.xy), p, n, j, j2))
        return float4(1.0, 1.0, 0.0, 1.0);
    return float4(aoTraced(p, n, j, j2), aoContact(p, n, j), p.z, 1.0);
}

// The G-buffer's surface at a pixel as a path material: its normals, √albedo, metal,
// roughness, specular weight, coat and √f0 (tPtA and tPtB), seen from the eye at w.
PathMat ptMatOf(int2 q, float3 w)
{
    uint4 a = asuint(tPtA.Load(int3(q, 0)));
    uint4 b = asuint(tPtB.Load(int3(q, 0)));
    float4 za = float4(a.z & 255u, (a.z >> 8) & 255u, (a.z >> 16) & 255u, a.z >> 24) / 255.0;
    float4 wa = float4(a.w & 255u, (a.w >> 8) & 255u, (a.w >> 16) & 255u, a.w >> 24) / 255.0;
    float4 xb = float4(b.x & 255u, (b.x >> 8) & 255u, (b.x >> 16) & 255u, b.x >> 24) / 255.0;
    PathMat m;
    m.p = w;
    m.n = ptOctDecode(a.x, 16u);
    m.ng = ptOctDecode(a.y, 16u);
    m.nc = ptOctDecode(b.w & 0xFFFFFFu, 12u);
    m.v = normalize(-w);
    float3 albedo = za.rgb * za.rgb;
    m.cdiff = albedo * (1.0 - za.a);
    m.f0 = xb.rgb * xb.rgb;
    m.f90 = wa.yyy;
    m.fIrid = m.f0;
    m.emissive = ptUnpackEmission(b.y);
    m.comp = float3(1.0, 1.0, 1.0);
    m.rough = wa.x;
    m.a = max(wa.x * wa.x, kPtMinAlpha);
    m.specW = wa.y;
    m.irid = 0.0;
    m.keep = 1.0 - xb.a;
    m.coat = wa.z;
    m.coatRough = wa.w;
    m.ca = max(wa.w * wa.w, kPtMinAlpha);
    m.NdotV = max(dot(m.n, m.v), 0.0001);
    m.NcV = max(dot(m.nc, m.v), 0.0001);
    m.Fc = m.coat > 0.0 ? fSchlick1(0.04, 1.0, m.NcV) * m.coat : 0.0;
    ptLobes(m);
    return m;
}

// The path passes. The first finds the direct light at the surface the camera sees and
// keeps it (diffuse and specular × kPtFirstScale as halves, the lamp total); the second
// follows the bounces from it, adds the kept light and writes the path light, the
// normal and roughness, the air and the hit distance. Where the model programs reach the
// first pass's light through the heap (DXIL), the others bind it: written at u1, read at
// t88.
static const float kPtFirstScale = 16.0;
static const float kPtFireflyGrey = 235.7;
static const float kPtHitRough = 0.35;

#ifdef QV_D3D12_DXIL
#define PT_FIRST_OUT RWTexture2D<uint4>(ResourceDescriptorHeap[uint(mfGlow.w)])
#define PT_FIRST_IN RWTexture2D<uint4>(ResourceDescriptorHeap[uint(mfGlow.w)])
#else
RWTexture2D<uint4> uPtFirst : register(u1);
Texture2D<uint4> tPtFirst : register(t88);
#define PT_FIRST_OUT uPtFirst
#define PT_FIRST_IN tPtFirst
#endif

// The view-relative point of a pixel at view depth z (metres).
float3 ptPixelPoint(uint2 p, float z)
{
    return viewToWorld(viewPoint(float2(p), 1.0)) * (z / ptMetres());
}

float3 ptFinite(float3 c)
{
    return all(c == c) && all(abs(c) < 3e38) ? c : float3(0.0, 0.0, 0.0);
}

// A colour scaled down so that the mean of its channels is at most the ceiling.
float3 ptFirefly(float3 c, float ceiling)
{
    float mean = (c.r + c.g + c.b) / 3.0;
    return mean > ceiling ? c * (ceiling / mean) : c;
}

// The surface the camera sees at a pixel of the viewport, when it has one.
bool ptPixelSurface(uint2 p, out PathMat m)
{
    float z = float(p.x) < mfViewport.z && float(p.y) < mfViewport.w ? tGiNowZ.Load(int3(p, 0)) : kGiFar;
    bool kept = z < 0.5 * kGiFar;
    m = ptMatOf(int2(p), ptPixelPoint(p, kept ? z : 1.0));
    return kept;
}

// @LAMP_SHADOWS@

// The light a ray from o along d brings back from its hit h: the cache's at the hit when it
// holds some there and the hit lies far enough, else the hit's own light; the sky's on a
// miss. The probes' rays and the light at each pixel's take it.
float3 giHitLight(float3 o, float3 d, RtHit h)
{
    if (!h.hit)
        return envRadiance(d);
    float3 p = o + d * h.distance;
    if (sharcOn()) {
        SharcParameters cache = sharcFrame();
        float3 at = sharcPlace(p);
        float voxel = SharcVoxelSize(cache, SharcGridLevel(cache, at));
        float3 cached;
        if (h.distance * ptMetres() >= voxel * 1.7320508 && SharcGetCachedRadiance(cache, at, h.normal, cached))
            return cached;
    }
    return rtHitLight(p, h.normal, -d, h.albedo, 0.0);
}

float3 giRayLight(float3 o, float3 d)
{
    return giHitLight(o, d, rtTrace(o, d, 1e30));
}

// @GI_LIGHT@

// The first surface's lobes (the mirror-like ones split off when asked) and one of its two
// layers: 0 without the mirror-like lobes, 1 with only them.
void ptMirrorLobes(inout PathMat m, bool mirrors)
{
    m.mirrorS = mirrors && m.ps > 0.0 && m.rough <= kPtMirrorRough;
    m.mirrorC = mirrors && m.pc > 0.0 && m.coatRough <= kPtMirrorRough;
    float3 lobes = ptFirstLobes(float3(m.pd, m.ps, m.pc), m.mirrorS, m.mirrorC);
    m.pd = lobes.x;
    m.ps = lobes.y;
    m.pc = lobes.z;
}

PathMat ptLayer(PathMat m, uint layer)
{
    bool mirrorLayer = layer == 1u;
    m.pd = mirrorLayer ? 0.0 : m.pd;
    m.ps = m.mirrorS == mirrorLayer ? m.ps : 0.0;
    m.pc = m.mirrorC == mirrorLayer ? m.pc : 0.0;
    return m;
}

// The denoiser's inputs: through the heap at mfSharc3.w and the next index (DXIL). Without
// the heap the passes have four registers only, so the inputs take those of the normal (u1)
// and the hit distance (u3), which the bounces leave alone while the denoiser has inputs (the
// hit distance guides Ray Reconstruction, which takes none), and the first pass writes the
// normal at u0, where it writes no light.
#ifdef QV_D3D12_DXIL
#define PT_NRD_DIFFUSE RWTexture2D<float4>(ResourceDescriptorHeap[uint(mfSharc3.w)])
#define PT_NRD_SPECULAR RWTexture2D<float4>(ResourceDescriptorHeap[uint(mfSharc3.w) + 1u])
#else
#define PT_NRD_DIFFUSE uPtNormal
#define PT_NRD_SPECULAR uPtHit
#endif

static const float kPtNrdMost = 200.0;
// The sun's share of the light the air adds, for a point that sees only one of sun and sky.
static const float kPtAirSunShare = 0.5;

bool ptNrdTakesRegisters(uint flags)
{
#ifdef QV_D3D12_DXIL
    return false;
#else
    return (flags & kPtNrdIn) != 0u;
#endif
}

// The roughness the denoiser takes of a first surface (its lobes as the first bounce split
// them): the surface's, or toward the coat's where a mirror-like coat was split off.
float4 ptNrdNormal(PathMat m)
{
    return NRD_FrontEnd_PackNormalAndRoughness(m.n, m.mirrorC ? lerp(m.rough, m.coatRough, m.coat) : m.rough, 0.0);
}

// The material factors the denoiser's light is divided by and multiplied back with: the
// diffuse albedo, and the specular reflectance at the surface's roughness by its specular
// weight with a coat's own.
void ptNrdFactors(PathMat m, out float3 diffuse, out float3 specular)
{
    diffuse = m.cdiff;
    float2 s = ptDfg(m.NdotV, m.rough);
    specular = m.specW * (m.f0 * s.x + s.y) + m.Fc;
}

// One denoiser input: the light divided by its factor, held to a luminance of kPtNrdMost,
// at kGiNrdScale, with its hit distance (metres) normalised at view depth z.
float4 ptNrdInput(float3 light, float3 factor, float hit, float z, float rough)
{
    float3 c = light / max(factor, 1e-3);
    float l = ptLum(c);
    c *= l > kPtNrdMost ? kPtNrdMost / l : 1.0;
    return REBLUR_FrontEnd_PackRadianceAndNormHitDist(c * kGiNrdScale,
                                                      REBLUR_FrontEnd_GetNormHitDist(hit, z, mfNrd.xyz, rough), true);
}

// Whether the frame has the physical atmosphere, whose air the path's light passes through.
bool ptAirOn()
{
    return mfEnv.y < 0.5 && mfEnv.w > 0.5;
}

// The light of the view-relative point w seen through the frame's air: what the aerial
// perspective lets through of it (through), and the light the air adds on the way as far as
// the sun and the sky reach the point (air: the sun seen, the sky seen; both whole is open
// air). The aerial table holds the air's light under a sun of irradiance 1, the models' sun
// is mfSunE. A frame without the physical atmosphere has no air.
float3 ptThroughAir(float3 light, float3 w, float4 air, out float3 through)
{
    through = float3(1.0, 1.0, 1.0);
    if (!ptAirOn())
        return light;
    float3 added;
    atmoAirSeen(w, added, through);
    float reach = all(air.xy >= 1.0) ? 1.0 : lerp(saturate(air.y), saturate(air.x), kPtAirSunShare);
    return light * through + added * mfSunE.rgb * reach;
}

// The air over one segment of a path, from the view-relative o along the unit d for `units`:
// what it lets through (the result) and the light it scatters toward o on the way under the
// models' sun (inScatter), walked through the atmosphere from o's altitude (y points down).
// Lengths and the eye's altitude are the atmosphere's (atmoCam.y metres a unit, atmoCam.x),
// as the aerial table's are, so that the view's air and the bounces' are of one scale.
// Clear without the physical atmosphere.
static const int kPtAirSteps = 4;

float3 ptSegmentAir(float3 o, float3 d, float units, out float3 inScatter)
{
    inScatter = float3(0.0, 0.0, 0.0);
    float3 through = float3(1.0, 1.0, 1.0);
    if (!ptAirOn() || !atmoModelLive())
        return through;
    float metres = max(atmoCam.y, 0.0);
    AtmoRay r = atmoSkyForTransport(atmoCam.x - o.y * metres, float3(d.x, -d.y, d.z), 0.0);
    atmoTransportTo(r, 0.0, units * metres, kPtAirSteps, inScatter, through);
    inScatter *= mfSunE.rgb;
    return through;
}

// The path light held for Ray Reconstruction (kPtRr), outside the still view's running
// mean: its largest channel at most kPtRrMost × 0.18 over the exposure (atmoSun.w), so one
// firefly cannot outweigh the history it is denoised with.
static const float kPtRrMost = 4096.0;

// A colour whose largest channel is at most `most` times 1 over the exposure (atmoSun.w),
// under Ray Reconstruction and outside the still view's running mean; as it is otherwise.
float3 ptHeldUnder(float3 c, uint flags, float most)
{
    if ((flags & kPtRr) == 0u || mfDbg.z > 1.5 || !(atmoSun.w > 0.0))
        return c;
    most /= atmoSun.w;
    float m = max(c.r, max(c.g, c.b));
    return m > most ? c * (most / m) : c;
}

float3 ptRrHeld(float3 c, uint flags)
{
    return ptHeldUnder(c, flags, kPtRrMost * 0.18);
}

// A layer's bounce light held the same way under the ceiling mfEdge.w asks (0: none), the
// brightest a path-traced sample may carry; mirror-like light is left whole, its detail
// being the reflection itself.
float3 ptBounceHeld(float3 c, uint flags, bool mirrorLike)
{
    return mirrorLike || !(mfEdge.w > 0.0) ? c : ptHeldUnder(c, flags, mfEdge.w);
}

// The body slot of a moving body a ray met, kGiNoSlot for anything else: the instance's
// mover bit where the hardware's query answers; in the software tree, whose tags are the
// slots, a body its motion list says moves.
uint ptMoverSlotOf(RtHit h)
{
    if (!h.hit)
        return kGiNoSlot;
#if defined(QV_D3D12_DXIL) && defined(QV_RT_HARDWARE)
    if ((h.tag & RT_ID_MOVER) == 0u || (h.tag & (RT_ID_WORLD | RT_ID_TREE)) != 0u)
        return kGiNoSlot;
    return (h.tag >> 12) & 127u;
#else
    uint slot = giSlotOf(h);
    return giMoves(slot) ? slot : kGiNoSlot;
#endif
}

// The ray from o along d again with the moving bodies left out: walked on through each of
// their faces it meets, up to kPtMoverFaces of them.
static const uint kPtMoverFaces = 8u;

RtHit ptTracePastMovers(float3 o, float3 d, RtHit h)
{
    float walked = 0.0;
    [loop] for (uint i = 0u; i < kPtMoverFaces && ptMoverSlotOf(h) != kGiNoSlot; ++i) {
        float3 at = o + d * (walked + h.distance);
        walked += h.distance + ptStep(at, ptMetres());
        h = rtTrace(o + d * walked, d, 1e30);
    }
    h.distance += walked;
    return h;
}

// The mover share code of the path light's alpha: the id of the moving body the first bounce
// went past (its slot + 1) and x ÷ (1 + x) of x, the luminance of the held light it took
// from past that body; 0 when it took none.
float ptMoverCode(float3 taken, uint takenSlot, float3 colour, float3 held)
{
    float x = min(ptLum(taken) / max(ptLum(colour), 1e-30), 1.0) * ptLum(held);
    return x > 0.0 && takenSlot != kGiNoSlot ? float(takenSlot + 1u) + min(x / (1.0 + x), 0.999) : 0.0;
}

// The first pass at a pixel: the sun and one lamp, the lamp chosen by the grid sampler
// with kPtRis, else, where the program may and the frame's lights readied them, by the
// pixel's ReSTIR DI reservoir.
void ptFirstPass(uint2 p, bool emitters, bool restir)
{
    uint flags = uint(mfDbg.w);
    bool lamps = mfLightGrid1.w > 0.5;
    bool resample = restir && (flags & kPtRis) == 0u && asuint(mfRtxdi0.x) != 0u;
    PathMat m;
    if (!ptPixelSurface(p, m)) {
        if (resample && float(p.x) < mfViewport.z && float(p.y) < mfViewport.w)
            ptLampRestirNone(p);
        return;
    }
    ptMirrorLobes(m, (flags & kPtMirrors) != 0u);
    if (ptNrdTakesRegisters(flags))
        uPtLight[p] = ptNrdNormal(m);
    uint frame = uint(mfNrd.w);
    float3 w = m.p;
    uint seed = lowbias32(p.x * 1973u + p.y * 9277u + frame * 26699u + 0x51ED27u);
    float total;
    float3 S;
    float3 D = ptDirectAt(m, normalize(w), lamps && !resample, seed,
                          (flags & kPtRisFew) != 0u ? kGridLightCandidates : kPtFirstLampCandidates,
                          giNoise(p, frame, 40u), false, emitters, (flags & kPtNoSun) != 0u, (flags & kPtMis) != 0u,
                          total, S) -
               m.emissive;
    if (resample) {
        float3 ld, ls;
        total = ptLampRestir(p, m, tGiNowZ.Load(int3(p, 0)), (flags & kPtMis) != 0u, ld, ls);
        D += ld;
        S += ls;
    }
    D = min(ptFinite(D) * kPtFirstScale, 65504.0);
    S = min(ptFinite(S) * kPtFirstScale, 65504.0);
    PT_FIRST_OUT[p] = uint4(f32tof16(D.r) | (f32tof16(D.g) << 16), f32tof16(D.b) | (f32tof16(S.r) << 16),
                            f32tof16(S.g) | (f32tof16(S.b) << 16), asuint(total));
}

// A pixel three-of-four tracing leaves out this frame: its emission alone.
void ptUntracedPixel(uint2 p)
{
    PathMat m;
    if (!ptPixelSurface(p, m))
        return;
    uint view = uint(mfShow.x);
    bool dark = view == 12u || view == 13u || view == 16u;
    float4 motion = tGiNowMv.Load(int3(p, 0));
    float4 kept = giAt(m.p, m.n, motion.xyz);
    float4 air = kept.w > 0.0 ? kept : giAirEstimate(m.p, m.n, motion, float2(0.0, 0.0));
    uPtAir[p] = air;
    float3 through = float3(1.0, 1.0, 1.0);
    float3 light = dark ? float3(0.0, 0.0, 0.0) : ptThroughAir(m.emissive, m.p, air, through);
    uPtLight[p] = float4(ptRrHeld(light, uint(mfDbg.w)), 0.0);
    ptMirrorLobes(m, (uint(mfDbg.w) & kPtMirrors) != 0u);
    uPtNormal[p] = ptNrdNormal(m);
    uPtHit[p] = float4(0.0, 0.0, 0.0, 0.0);
}

// What one layer of a pixel's path brought: its light, the in-scatter of its air still
// pending (counted as far as the sky reaches the pixel), its first bounce's lobe and hit
// distance (world units), whether that bounce saw the sky, and the moving body its first
// bounce went past (kGiNoSlot for none) with the light's luminance before it.
struct PathLayer {
    float3 light;
    float3 pending;
    uint firstLobe;
    float h0;
    bool sky;
    uint mover;
    float beforeMover;
};

// One layer of a pixel's path from its first surface m (view-relative point w): its
// bounces, with the random numbers of dimensions from d0 on. Each segment's air dims what
// lies beyond it and scatters light toward its start; that in-scatter waits until a later
// bounce reaches the sky, or the pixel's share of the sky at the end. With movers apart
// (kPtMovers) a wide first bounce that meets a moving body of another slot than the pixel's
// is traced on past the moving bodies, and the light gathered before them is kept.
PathLayer ptTraceLayer(PathMat m, uint2 p, uint layer, bool emitters, float total, uint pixelSlot)
{
    PathLayer traced;
    traced.h0 = 0.0;
    traced.sky = false;
    traced.mover = kGiNoSlot;
    traced.beforeMover = 0.0;
    uint flags = uint(mfDbg.w);
    uint frame = uint(mfNrd.w);
    float metres = ptMetres();
    uint d0 = 64u + 128u * layer;
    float ceiling = (flags & kPtFirefly) != 0u ? kPtFireflyGrey * 0.18 * mfShow.y : 3.0e38;
    uint bounces = flags & kPtBounces;
    bool lamps = mfLightGrid1.w > 0.5;
    float3 T = float3(1.0, 1.0, 1.0);
    float3 L = 0.0;
    float3 P = 0.0;
    float k = 1.0;
    float T1 = 1.0;
    bool rough = false;
    bool wide = false;
    traced.firstLobe = 0u;
    float3 o = ptRayStart(m.p, m.v, m.ng, metres);
    PathMat from = m;
    float u0 = layer == 0u && (flags & kPtRr) == 0u ? ptLobeDither(p, frame) : giNoise(p, frame, d0 + 1u).x;
    PathStep step = ptSample(m, u0, giNoise(p, frame, d0));
    [loop] for (uint b = 0u; b < bounces && step.valid; ++b) {
        T *= step.weight;
        k = ptFireflyStep(k, step.pdf, step.probability);
        float limit = ceiling * k;
        rough = rough || step.lobe == 0u;
        if (b == 0u) {
            traced.firstLobe = step.lobe;
            T1 = max(T.r, max(T.g, T.b));
            wide = (flags & kPtMovers) != 0u &&
                   (step.lobe == 0u || (step.lobe == 1u ? from.rough : from.coatRough) > kPtMirrorRough);
        }
        // A lamp the bounce meets before its hit, weighed against the sampler's choice.
        float metAt = 3e38;
        float3 met = 0.0;
        if (lamps && ptMis(from, (flags & kPtMis) != 0u))
            met = ptLampMetPre(from, o, step.dir, total, step.lobe != 0u ? ptSpecPdf(from, step.dir) : 0.0, metAt);
        RtHit h = rtTrace(o, step.dir, 1e30);
        bool metCounts = !h.hit || metAt < h.distance + kLightShadowGap / metres;
        if (b == 0u && wide) {
            uint mover = ptMoverSlotOf(h);
            if (mover != kGiNoSlot && mover != pixelSlot) {
                traced.mover = mover;
                traced.beforeMover = ptLum(L + (metCounts ? T * ptFirefly(met, limit) : 0.0));
                h = ptTracePastMovers(o, step.dir, h);
            }
        }
        float3 I = 0.0;
        float3 tau = h.hit ? ptSegmentAir(o, step.dir, h.distance, I) : float3(1.0, 1.0, 1.0);
        if (metCounts)
            L += T * tau * ptFirefly(met, limit);
        if (!h.hit) {
            if ((flags & kPtNoSky) == 0u)
                L += T * ptFirefly(envRadiance(step.dir), limit);
            L += P;
            P = 0.0;
            traced.sky = b == 0u;
            break;
        }
        if (b == 0u)
            traced.h0 = h.distance;
        P += T * I;
        T *= tau;
        float3 at = o + step.dir * h.distance;
        // The cache read through its views (t81, t82): these passes' u-registers hold their targets.
        if ((flags & kPtCache) != 0u && sharcOn() && rough) {
            SharcParameters cache = sharcFrame();
            float3 place = sharcPlace(at);
            float voxel = SharcVoxelSize(cache, SharcGridLevel(cache, place));
            float3 cached;
            if (h.distance * metres >= voxel * mfCache.x && SharcGetCachedRadiance(cache, place, h.normal, cached)) {
                L += T * ptFirefly(cached, limit);
                break;
            }
        }
        PathMat hm = ptMatOfHit(at, h.normal, step.dir, h.albedo, 0.0, h.rough, float3(0.0, 0.0, 0.0),
                                (flags & kPtMatte) != 0u);
        uint3 bits = asuint(at);
        uint seed = lowbias32((bits.x * 73856093u) ^ (bits.y * 19349663u) ^ (bits.z * 83492791u) ^
                              (frame * 2654435761u) ^ b ^ (layer << 8));
        float wsum;
        float3 glossy;
        uint candidates =
            b == 0u && layer == 1u && (flags & kPtRisFew) == 0u ? kPtFirstLampCandidates : kGridLightCandidates;
        float3 direct = ptDirectAt(hm, step.dir, lamps, seed, candidates, giNoise(p, frame, d0 + 2u + 8u * b),
                                   false, emitters, (flags & kPtNoSun) != 0u, (flags & kPtMis) != 0u, wsum, glossy);
        L += T * ptFirefly(direct + glossy, limit);
        from = hm;
        total = wsum;
        if (b >= 1u) {
            float q = clamp(max(T.r, max(T.g, T.b)) / max(T1, 1e-6), 0.05, 1.0);
            if (giNoise(p, frame, d0 + 3u + 8u * b).x >= q)
                break;
            T /= q;
        }
        o = ptRayStart(at, -step.dir, h.normal, metres);
        step = ptSample(hm, giNoise(p, frame, d0 + 1u + 8u * (b + 1u)).x, giNoise(p, frame, d0 + 8u * (b + 1u)));
    }
    traced.light = ptFinite(L);
    traced.pending = ptFinite(P);
    return traced;
}

// The bounces of a traced pixel, its light weighed by W (4/3 where three of four are): a
// first surface with a mirror-like lobe traces it as a layer of its own.
void ptBouncePass(uint2 p, bool emitters, float W)
{
    PathMat m;
    if (!ptPixelSurface(p, m))
        return;
    uint flags = uint(mfDbg.w);
    uint4 kept = PT_FIRST_IN[p];
    float3 D = float3(f16tof32(kept.x), f16tof32(kept.x >> 16), f16tof32(kept.y)) / kPtFirstScale;
    float3 S = float3(f16tof32(kept.y >> 16), f16tof32(kept.z), f16tof32(kept.z >> 16)) / kPtFirstScale;
    ptMirrorLobes(m, (flags & kPtMirrors) != 0u);
    uint layers = m.mirrorS || m.mirrorC ? 2u : 1u;
    float metres = ptMetres();
    float guide = 0.0;
    float diffuseHit = 0.0;
    float specularHit = 0.0;
    bool skySeen = false;
    // The air's in-scatter still pending at a layer's end counts as far as the sky reached
    // the point over the frames before (the kept air's share of rays that left the scene).
    float4 motion = tGiNowMv.Load(int3(p, 0));
    float4 keptAir = giAt(m.p, m.n, motion.xyz);
    float skyShare = keptAir.w > 0.0 ? saturate(keptAir.z) : 0.0;
    uint pixelSlot = uint(motion.w);
    float3 taken = 0.0;
    uint takenSlot = kGiNoSlot;
    [loop] for (uint layer = 0u; layer < layers; ++layer) {
        PathLayer traced =
            ptTraceLayer(layers == 2u ? ptLayer(m, layer) : m, p, layer, emitters, asfloat(kept.w), pixelSlot);
        uint firstLobe = traced.firstLobe;
        float h0 = traced.h0;
        bool sky = traced.sky;
        float3 L = traced.light + traced.pending * skyShare;
        // The share of the layer's light it gathered past a moving body: what that body
        // would have hidden.
        float share = traced.mover != kGiNoSlot ? saturate(1.0 - traced.beforeMover / max(ptLum(L), 1e-30)) : 0.0;
        L = ptBounceHeld(L, flags, firstLobe != 0u && (firstLobe == 1u ? m.rough : m.coatRough) <= kPtMirrorRough);
        taken += L * share;
        if (share > 0.0)
            takenSlot = traced.mover;
        float hit = sky ? kGiFar : h0 * metres;
        if (firstLobe == 0u) {
            D += L;
            diffuseHit = hit;
        } else {
            S += L;
            specularHit = hit;
        }
        // A sharp enough specular bounce's hit distance guides Ray Reconstruction.
        if (firstLobe != 0u && (firstLobe == 1u ? m.rough : m.coatRough) <= kPtHitRough)
            guide = sky ? 65504.0 : min(h0, 65504.0);
        // The pixel sees the sky as its first layer does, or as its mirror layer does where
        // the surface has no diffuse lobe.
        if (layer == 0u || m.pd <= 0.0)
            skySeen = sky;
    }
    D = ptFinite(D) * W;
    S = ptFinite(S) * W;
    taken = ptFinite(taken) * W;
    uint view = uint(mfShow.x);
    float3 light = view == 13u || view == 16u ? D : view == 12u ? S : D + S + m.emissive;
    float4 air = giAirEstimate(m.p, m.n, motion, skySeen ? float2(1.0, 1.0) : float2(0.0, 0.0));
    uPtAir[p] = air;
    float3 through;
    light = ptThroughAir(light, m.p, air, through);
    taken *= through;
    if (mfDbg.z > 1.5)
        light = lerp(tPtLight.Load(int3(p, 0)).rgb, light, 1.0 / mfDbg.z);
    float3 held = ptRrHeld(light, flags);
    uPtLight[p] = float4(held, ptMoverCode(taken, takenSlot, light, held));
    if (!ptNrdTakesRegisters(flags)) {
        uPtNormal[p] = ptNrdNormal(m);
        uPtHit[p] = float4((flags & kPtRr) != 0u ? guide : 0.0, 0.0, 0.0, 0.0);
    }
    if ((flags & kPtNrdIn) != 0u) {
        float z = tGiNowZ.Load(int3(p, 0));
        float3 diffuse, specular;
        ptNrdFactors(m, diffuse, specular);
        float4 packed = ptNrdNormal(m);
        PT_NRD_DIFFUSE[p] = ptNrdInput(D, diffuse, diffuseHit, z, 1.0);
        PT_NRD_SPECULAR[p] = ptNrdInput(S, specular, specularHit, z, packed.w);
    }
}

QV_PIXEL_KERNEL(csPathFirst, ptFirstPass(id.xy, false, false))
QV_PIXEL_KERNEL(csPath, ptBouncePass(id.xy, false, 1.0))
QV_PIXEL_KERNEL(csPathFirstEmit, ptFirstPass(id.xy, true, false))
QV_PIXEL_KERNEL(csPathEmit, ptBouncePass(id.xy, true, 1.0))
QV_PIXEL_KERNEL(csPathFirstFull, ptFirstPass(id.xy, true, true))
QV_PIXEL_KERNEL(csPathFull, ptBouncePass(id.xy, true, 1.0))

// The path tracer's light laid into the frame's picture, over the pixels its surfaces pass
// kept: where it kept none (the world the passes before drew, its sky, a model of the
// console's look) the picture stays as drawn. The path light is the viewport's own, so its
// pixel is the picture's less the viewport's origin. Where the denoiser ran (kPtNrdOut) the
// surface is rebuilt from the G-buffer and its denoised light multiplied back by its
// factors, with its emission, through the pixel's air.
float4 pathComposite(FullPixel p)
{
    int2 q = int2(p.pos.xy - mfViewport.xy);
    float z = tGiNowZ.Load(int3(q, 0));
    if (!(z < 0.5 * kGiFar))
        discard;
    if ((uint(mfDbg.w) & kPtNrdOut) == 0u)
        return float4(tPtLight.Load(int3(q, 0)).rgb, 1.0);
    PathMat m = ptMatOf(q, ptPixelPoint(uint2(q), z));
    float3 diffuse, specular;
    ptNrdFactors(m, diffuse, specular);
    diffuse *= REBLUR_BackEnd_UnpackRadianceAndNormHitDist(tGiLight.Load(int3(q, 0))).rgb / kGiNrdScale;
    specular *= REBLUR_BackEnd_UnpackRadianceAndNormHitDist(tLampNow.Load(int3(q, 0))).rgb / kGiNrdScale;
    uint view = uint(mfShow.x);
    float3 light = view == 13u || view == 16u ? diffuse : view == 12u ? specular : diffuse + specular + m.emissive;
    float3 through;
    return float4(ptThroughAir(light, m.p, tGiAirNow.Load(int3(q, 0)), through), 1.0);
}

float4 psPathComposite(FullPixel p) : SV_Target
{
    return pathComposite(p);
}

float4 psPathCompositeRr(FullPixel p) : SV_Target
{
    return pathComposite(p);
}

// Three pixels of every 2 × 2 block traced, a group of 128 threads over 16 × 8 pixels:
// each traced one weighs 4/3, the block's left-out one shows its emission alone.
[numthreads(128, 1, 1)] void csPathFirstSub(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint3 q = ptSubPixel(group.xy, thread.x, uint(mfNrd.w));
    if (q.z != 0u)
        ptFirstPass(q.xy, true, true);
}

[numthreads(128, 1, 1)] void csPathSub(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint3 q = ptSubPixel(group.xy, thread.x, uint(mfNrd.w));
    if (q.z != 0u)
        ptBouncePass(q.xy, true, 4.0 / 3.0);
    else
        ptUntracedPixel(q.xy);
}
// The sun's visibility from o by up to n rays over its disc in a golden-angle pattern,
// ended after four when all four agree.
float rtSunOpen(float3 o, float3 L, float tanHalf, int n)
{
    float open = 0.0;
    int cast = 0;
    [loop] for (int k = n - 1; k >= 0; --k) {
        open += rtOpen(o, rtSunRay(L, tanHalf, k * 2.39996323, sqrt((k + 0.5) / n)), 1e30) ? 1.0 : 0.0;
        ++cast;
        if (cast == 4 && n > 4 && (open == 0.0 || open == 4.0))
            return open / 4.0;
    }
    return open / float(cast);
}

#ifdef QV_MODEL_RAYS
// The sun's share from a surface past the frame's models, by debug.rt_shadow_rays (mfRt.y)
// rays over the sun's disc.
float sunShareByRay(float3 world, float3 n)
{
    return rtSunOpen(ptRayStart(world, mfSun.xyz, n, ptMetres()), mfSun.xyz, mfSun.w, int(mfRt.y));
}

// What a surface reflects along r by ray: the light the hit sends back, its own as the hits
// of the light's rays take it without the cache (whose list the model draws do not bind),
// and the sky's on it through its albedo, as the models' shading takes the sky's
// coefficients; false where the ray meets nothing, which the environment's cube shows.
bool reflectionByRay(float3 world, float3 n, float3 r, out float3 light)
{
    float3 o = ptRayStart(world, r, n, ptMetres());
    RtHit h = rtTrace(o, r, 1e30);
    light = float3(0.0, 0.0, 0.0);
    if (h.hit)
        light = rtHitLight(o + r * h.distance, h.normal, -r, h.albedo, 0.0) + h.albedo * envRadiance(h.normal);
    return h.hit;
}
#endif

// The sea's reflections by ray: a plan-view map of the flat sea about the ground's eye out to
// the sea's reach, each texel the light the sea there mirrors toward the eye. The eye's ray to
// the water's point (on the ground's height map) is mirrored at the water's level and walked
// through the parts asked (stSea.x: 1 the ground, 2 the buildings and the models, 0 all with
// the forest); what it meets is lit as the ground lights its own surfaces, its albedo taken to
// linear light by the ground's gamma (stSea.z) under the sun (stSun, y down) past one shadow
// ray and the ground's light from the sky (stSky), before the ground's exposure. The light is
// kept premultiplied by the alpha that marks a hit, so that the map filters across a shore of
// what was met. Texel s in -1..1 lies s|s| reaches from the eye: the texels crowd near it.
// Where the ground's cover map is bound only the texels over its water (cover 1, at the
// colour map's texels) are traced; the rest hold nothing.
cbuffer SeaTrace : register(b2) {
    float4 stEye; // the ground's eye, world units (y down), and the reach
    float4 stSea; // the parts, the map's side and the ground's gamma
    float4 stSun;
    float4 stSky;
};
RWTexture2D<float4> uSea : register(u0);
Texture2D<uint> tRtGroundCover : register(t86);

[numthreads(8, 8, 1)] void csSeaReflections(uint3 id : SV_DispatchThreadID)
{
    float side = stSea.y;
    if (float(id.x) >= side || float(id.y) >= side)
        return;
    float2 s = (float2(id.xy) + 0.5) / side * 2.0 - 1.0;
    float2 xz = stEye.xz + s * abs(s) * stEye.w;
    // From the frame's eye (mfRt4.xyz), as the walks take their rays.
    float3 eye = stEye.xyz - mfRt4.xyz;
    float3 p = float3(xz.x - mfRt4.x, 0.0, xz.y - mfRt4.z);
    uint cw, ch;
    tRtGroundCover.GetDimensions(cw, ch);
    if (cw > 0u && ch > 0u) {
        float2 texel = (p.xz + mfRt4.xz - mfRt3.zw) / mfRt4.w * mfRt5.y;
        int2 c = clamp(int2(floor(texel)), int2(0, 0), int2(cw, ch) - 1);
        if (tRtGroundCover.Load(int3(c, 0)) != 1u) {
            uSea[id.xy] = float4(0.0, 0.0, 0.0, 0.0);
            return;
        }
    }
    p.y = -rtGroundAltitude(rtGroundNode(p)) - mfRt4.y;
    float3 v = normalize(p - eye);
    float3 r = float3(v.x, -v.y, v.z);
    float metres = ptMetres();
    float3 o = ptRayStart(p, r, float3(0.0, -1.0, 0.0), metres);
    uint parts = uint(stSea.x);
    RtHit h = rtTraceWith(o, r, stEye.w, parts != 2u, parts != 1u, parts == 0u, parts != 1u);
    float4 seen = float4(0.0, 0.0, 0.0, 0.0);
    if (h.hit) {
        float3 at = o + r * h.distance;
        float sun = saturate(dot(h.normal, stSun.xyz));
        if (sun > 0.0 && !rtOpen(ptRayStart(at, -r, h.normal, metres), stSun.xyz, 1e30))
            sun = 0.0;
        seen = float4(pow(saturate(h.albedo), stSea.z) * (sun + stSky.rgb), 1.0);
    }
    uSea[id.xy] = seen;
}

// The path tracer's study views: what the first ray from the eye meets, by the hit view in
// the flags word's bits 19 to 21 (albedo, roughness, metal, normal, sun, bounce, depth
// gap), or the cache's study views first (its light, its grid, its collisions).
[numthreads(8, 8, 1)] void csPathHitView(uint3 id : SV_DispatchThreadID)
{
    if (float(id.x) >= mfViewport.z || float(id.y) >= mfViewport.w)
        return;
    int2 q = int2(id.xy);
    float z = tGiNowZ.Load(int3(q, 0));
    if (z >= 500000.0)
        return;
    uint view = (uint(mfDbg.w) >> kPtHitViewShift) & 7u;
    uint cacheView = uint(mfCache.z) / 8u;
    float metres = ptMetres();
    float3 d = ptEyeDirection(float2(id.xy));
    RtHit h = rtTrace(float3(0.0, 0.0, 0.0), d, 1e30);
    float3 p = d * h.distance;
    float4 shown = float4(0.0, 0.0, 0.0, 0.0);
    if (cacheView >= 1u && cacheView <= 3u) {
        if (h.hit && sharcOn()) {
            SharcParameters cache = sharcFrame();
            float3 at = sharcPlace(p);
            uint2 key = SharcKey(cache, at, h.normal);
            if (cacheView == 1u) {
                float3 cached;
                bool found = SharcGetCachedRadiance(cache, at, h.normal, cached);
                shown = float4(cached, found ? 1.0 : 0.0);
            } else {
                uint c = cacheView == 2u ? lowbias32(key.x ^ lowbias32(key.y))
                         : SharcFind(cache, key, false) != SharcSlot(cache, key) ? 0xFF0000u : 0x00FF00u;
                shown = float4(float3(c & 255u, (c >> 8) & 255u, (c >> 16) & 255u) / 255.0 * mfShow.y, 1.0);
            }
        }
    } else if (view == 1u) {
        shown = float4(h.albedo, 1.0);
    } else if (view == 2u) {
        shown = float4(h.rough.xxx, 1.0);
    } else if (view == 3u) {
        shown = float4(0.0, 0.0, 0.0, 1.0); // the traced triangles hold no metal
    } else if (view == 5u) {
        bool faces = h.hit && dot(h.normal, mfSun.xyz) > 0.0;
        float vis = faces ? rtSunOpen(ptRayStart(p, -d, h.normal, metres), mfSun.xyz, mfSun.w, 16) : 0.0;
        shown = float4(vis, faces && vis == 0.0 ? 0.2 : 0.0, 0.0, 1.0);
    } else if (view == 6u) {
        float3 w = ptEyeDirection(float2(id.xy)) * z / metres;
        PathMat m = ptMatOf(q, w);
        uint frame = uint(mfNrd.w);
        PathStep s = ptSample(m, giNoise(id.xy, frame, 1u).x, giNoise(id.xy, frame, 0u));
        if (s.valid) {
            float3 start = ptRayStart(w, m.v, m.ng, metres);
            RtHit b = rtTrace(start, s.dir, 1e30);
            float3 at = start + s.dir * b.distance;
            if (b.hit && dot(b.normal, mfSun.xyz) > 0.0 &&
                rtOpen(ptRayStart(at, -s.dir, b.normal, metres), mfSun.xyz, 1e30))
                shown = float4(at, 1.0 + float(b.tag));
        }
    } else if (view == 7u) {
        float3 w = ptEyeDirection(float2(id.xy)) * z / metres;
        float gap = (length(w) - h.distance) * metres;
        float behind = h.hit ? max(0.0, dot(p - w, h.normal)) * metres : 0.0;
        shown = float4(max(gap, 0.0), max(-gap, 0.0), behind, h.hit ? 1.0 : 0.0);
    } else {
        shown = float4(h.normal * 0.5 + 0.5, 1.0);
    }
    uPtLight[q] = shown;
}

RWStructuredBuffer<float4> uGiProbes : register(u0);
StructuredBuffer<float4> tGiBoxes : register(t125);
groupshared float3 gGiSum[256];

[numthreads(256, 1, 1)] void csGiProbes(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint instance = group.x / 8u;
    uint probe = group.x % 8u;
    uint t = thread.x;
    float4 low = tGiBoxes[instance * 2u];
    float4 high = tGiBoxes[instance * 2u + 1u];
    uint slice = instance * kGiRows;
    if (low.w < 0.5) {
        if (probe == 0u && t == 0u)
            uGiProbes[slice + 72u] = float4(0.0, 0.0, 0.0, 0.0);
        return;
    }
    float3 o = float3((probe & 1u) != 0u ? high.x : low.x, (probe & 2u) != 0u ? high.y : low.y,
                      (probe & 4u) != 0u ? high.z : low.z);
    // Kept half a metre above the ground (mfRt10.z): a probe inside it would see only what
    // its rays meet after leaving it, as they count no surface crossed from below.
    if (mfRt10.z > 0.5)
        o.y -= max(0.0, 0.5 / ptMetres() - rtAboveGround(o));
    uint count = uint(clamp(mfRt10.y, 32.0, 4096.0));
    float3 sums[9];
    [unroll] for (uint k = 0u; k < 9u; ++k)
        sums[k] = 0.0;
    [loop] for (uint r = t; r < count; r += 256u) {
        float3 d = giProbeDirection(r, count);
        float3 l = giRayLight(o, d);
        [unroll] for (uint k = 0u; k < 9u; ++k)
            sums[k] += l * giShBasis(d, k);
    }
    [loop] for (uint k = 0u; k < 9u; ++k) {
        gGiSum[t] = sums[k];
        GroupMemoryBarrierWithGroupSync();
        [loop] for (uint span = 128u; span > 0u; span >>= 1) {
            if (t < span)
                gGiSum[t] += gGiSum[t + span];
            GroupMemoryBarrierWithGroupSync();
        }
        if (t == 0u)
            uGiProbes[slice + probe * 9u + k] = float4(gGiSum[0] * giShFactor(k, count), 1.0);
        GroupMemoryBarrierWithGroupSync();
    }
    if (probe == 0u && t == 0u) {
        uGiProbes[slice + 72u] = float4(low.xyz, 1.0);
        uGiProbes[slice + 73u] = float4(high.xyz, 1.0);
    }
}

// @PATH_MOVERS@
