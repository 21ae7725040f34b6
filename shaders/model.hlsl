// The title's 3D models: their draws, shadows, environment, ambient occlusion, floor, photo
// backdrop and the passes after them; the ray-traced and path-traced programs need DXIL.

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

Texture2D tMoverHeld : register(t56);
StructuredBuffer<float4> tLightRows : register(t57);
StructuredBuffer<uint> tLightCells : register(t58);
StructuredBuffer<uint> tLightIndex : register(t59);
Texture2D<float2> tGiKeptMv : register(t60);
Texture2D<float> tGiKeptZ : register(t61);
Texture2D<float> tGiNowZ : register(t62);
Texture2D<float> tDepthWorld : register(t63);
Texture2D<float2> tGiMove : register(t64);
Texture2D<float2> tGiNowMv : register(t65);
Texture2D tGiAirNow : register(t66);
Texture2D tGiAirKept : register(t67);
Texture2D tGiKeptN : register(t68);
StructuredBuffer<float4> tLightRowsKept : register(t69);
Texture2D tLampMap : register(t70);
Buffer<float2> tRtxdiOffsets : register(t71);
Texture2D tLampNow : register(t72);
Texture2D tGiNowN : register(t73);
Texture2D tPtA : register(t74);
Texture2D tPtB : register(t75);
Texture2D tPtLight : register(t76);
StructuredBuffer<float4> tRtGeom : register(t78);
Texture2D tPtHit : register(t88);
StructuredBuffer<float4> tMoverSums : register(t89);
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
StructuredBuffer<float4> tSh : register(t105);
Texture2DArray<float> tShadowMap : register(t106);
StructuredBuffer<float4> tMorph : register(t107);
TextureCube tEnvSource : register(t108);
Texture2D tDecal : register(t109);
StructuredBuffer<float4> tNodes : register(t110);
Texture2D tSlot13 : register(t111);
Texture2D tSlot14 : register(t112);
Texture2D tSlot15 : register(t113);
Texture2D<float> tAo : register(t114);
Texture2D tPhoto : register(t115);
Texture2D tReflect : register(t116);
Texture2D tFloorMap : register(t117);
Texture2D<float> tDepthR : register(t118);
Texture2D tColour : register(t119);
Texture2DMS<float> tSceneDepthMs : register(t120);
StructuredBuffer<float4> tNodesPrev : register(t120);
Texture2D<float> tSceneDepth1 : register(t121);
Texture2D<float2> tMotionPlane : register(t121);
Texture2D<float2> tAoRaw : register(t122);
Texture2D tBlurSrc : register(t123);
Texture2D tGi : register(t124);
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

#ifdef QV_D3D12_DXIL
#define RTXDI_LIGHT_RESERVOIR_BUFFER lampReservoirs()
#define RTXDI_NEIGHBOR_OFFSETS_BUFFER tRtxdiOffsets
#endif

// @RTXDI_RESAMPLING@

// The 48-byte model vertex: normal and tangent in octahedral form, the vertex's index in
// its morph targets, and the node in the low 24 bits of the last word.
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

// The node rows place a model relative to the camera, so the view starts at the origin; the
// projection's centre shifts x and y by its offset times the distance.
float4 modelProject(float3 world)
{
    float3 v = float3(dot(world, mfR0.xyz), dot(world, mfR1.xyz), dot(world, mfR2.xyz));
    return float4(v.xy * mfProj.xy + mfProj.zw * v.z, mfDepth.x * v.z + mfDepth.y, v.z);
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

ModelPixel vsModel(ModelVertex v)
{
    ModelPixel o;
    uint node = v.node & 0xFFFFFFu;
    o.world = modelNodePoint(node, v.pos);
    if (mfTexel.z > 0.5)
        o.world.y = 2.0 * mfTexel.w - o.world.y;
    o.pos = modelProject(o.world);
    o.normal = modelNodeDirection(node, octahedralDirection(v.normal));
    if (mfTexel.z > 0.5)
        o.normal.y = -o.normal.y;
    o.uv = v.uv * mdTexel.xy + mdTexel.zw;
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

float4 vsModelShadow(ModelVertex v) : SV_Position
{
    float3 world = modelNodePoint(v.node & 0xFFFFFFu, v.pos);
    return float4(dot(mdShadow0, float4(world, 1.0)), dot(mdShadow1, float4(world, 1.0)), dot(mdShadow2, float4(world, 1.0)), 1.0);
}

float3 modelShade(ModelPixel p)
{
    float3 n = normalize(p.normal);
    float3 l = mfSun.xyz;
    float3 v = normalize(-p.world);
    float3 h = normalize(l + v);
    float a2 = max(mtPbr.y * mtPbr.y, 1e-4);
    float NdotL = saturate(dot(n, l));
    float3 spec = fSchlick(lerp(0.04, mtBase.rgb, mtPbr.x), 1.0, saturate(dot(h, v))) *
                  dGgx(saturate(dot(n, h)), a2) * vSmithGgx(NdotL, saturate(dot(n, v)), a2);
    return (mtBase.rgb / kBrdfPi + spec) * NdotL * mfSunE.rgb + mtEmissive.rgb;
}

float4 psModel(ModelPixel p) : SV_Target
{
    return float4(modelShade(p), 1.0);
}

float4 psModelRr(ModelPixel p) : SV_Target
{
    rrNote(mtBase.rgb, 0.04, p.normal, mtPbr.y, length(p.world - mfGround.xyz));
    return float4(modelShade(p), 1.0);
}

float4 psModelDirect(ModelPixel p) : SV_Target
{
    return float4(modelShade(p), 1.0);
}

float4 psModelTransparent(ModelPixel p) : SV_Target
{
    return float4(modelShade(p), mtBase.a);
}

float4 psModelWire(ModelPixel p) : SV_Target
{
    return float4(mfShow.rgb, 1.0);
}

void psModelDepthCut(ModelPixel p)
{
    clip(mtBase.a - 0.5);
}

void psModelShadow(ModelPixel p)
{
    clip(mtBase.a - 0.5);
}

FullPixel vsModelFull(uint id : SV_VertexID)
{
    FullPixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

// mfMisc.x is the frame's sample count: several samples are read from t120, one from t121.
float psDepthResolve(FullPixel p) : SV_Target
{
    if (mfMisc.x >= 2.0)
        return sceneDepthNearestOf(tSceneDepthMs, int2(p.pos.xy + mfViewport.xy), int(mfMisc.x));
    return tSceneDepth1.Load(int3(p.pos.xy + mfViewport.xy, 0));
}

// The models' occlusion from the screen's depth at t118 (the viewport's size, reversed:
// larger is nearer, 0 none). mfAo: x the occlusion's radius and y the contact shadows'
// reach in world units, w's bit 0 asks the occlusion and bit 1 the contact shadows.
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
    return float3((ndc - mfProj.zw) / mfProj.xy * z, z);
}

float3 aoPointAt(int2 q)
{
    int2 size = int2(mfViewport.zw);
    if (any(q < 0) || any(q >= size))
        return float3(0.0, 0.0, 0.0);
    return aoPoint(float2(q) + 0.5, tDepthR.Load(int3(q, 0)));
}

float2 aoPixelOf(float3 v)
{
    float2 ndc = v.xy / v.z * mfProj.xy + mfProj.zw;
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
float2 aoAt(int2 q)
{
    float3 p = aoPointAt(q);
    if (!(p.z > 0.0))
        return float2(1.0, 1.0);
    float3 n = normalize(cross(aoSide(p, q, int2(1, 0)), aoSide(p, q, int2(0, 1))));
    float3 view = normalize(-p);
    if (dot(n, view) < 0.0)
        n = -n;
    float j = aoBayer(q);
    float j2 = frac(7.0 * j + 0.3125);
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
            float3 along = float3(dir.x, -dir.y, 0.0);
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

    float contact = 1.0;
    float reach = mfAo.y;
    float3 sun = float3(dot(mfSun.xyz, mfR0.xyz), dot(mfSun.xyz, mfR1.xyz), dot(mfSun.xyz, mfR2.xyz));
    if ((flags & 2u) != 0u && reach > 0.0 && mfSunE.a > 0.0 && dot(sun, sun) > 0.0) {
        float3 from = p + n * (0.0005 * p.z);
        float deepest = max(2.0 * reach, 0.002 * p.z);
        for (int k = 0; k < 16; ++k) {
            float3 at = from + normalize(sun) * (reach * (float(k) + j) / 16.0);
            if (!(at.z > 1e-6))
                break;
            float3 seen = aoPointAt(int2(floor(aoPixelOf(at))));
            float behind = at.z - seen.z;
            if (seen.z > 0.0 && behind > 0.0004 * p.z && behind < deepest) {
                contact = 0.0;
                break;
            }
        }
    }
    return float2(ao, contact);
}

float4 psAo(FullPixel p) : SV_Target
{
    float2 o = aoAt(int2(p.pos.xy));
    return float4(o, o.x, 1.0);
}

// A half-size texel (x, y) is the whole-size pixel (2x, 2y).
float4 psAoHalf(FullPixel p) : SV_Target
{
    float2 o = aoAt(int2(p.pos.xy) * 2);
    return float4(o, o.x, 1.0);
}

// A 4 x 4 blur of the raw occlusion (offsets -2..1) weighted by how near each texel's depth
// is to the pixel's; `scale` 2 reads the half-size raw texels around the pixel. Below a
// usable weight the texel of nearest depth is taken.
float4 aoBlurred(int2 q, int scale)
{
    float z = aoViewZ(tDepthR.Load(int3(q, 0)));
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
            int2 w = min(t * scale, int2(mfViewport.zw) - 1);
            float tz = aoViewZ(tDepthR.Load(int3(w, 0)));
            if (!(tz > 0.0))
                continue;
            float2 value = tAoRaw.Load(int3(t, 0));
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

float4 psAoBlur(FullPixel p) : SV_Target
{
    return aoBlurred(int2(p.pos.xy), 1);
}

float4 psAoUpsample(FullPixel p) : SV_Target
{
    return aoBlurred(int2(p.pos.xy), 2);
}

// The direction through a texel of cube face mfMisc.z (+x, -x, +y, -y, +z, -z).
float3 cubeFaceDirection(float2 uv)
{
    float2 t = float2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    uint face = uint(mfMisc.z + 0.5);
    float3 d = face == 0u ? float3(1.0, t.y, -t.x)
             : face == 1u ? float3(-1.0, t.y, t.x)
             : face == 2u ? float3(t.x, 1.0, -t.y)
             : face == 3u ? float3(t.x, -1.0, t.y)
             : face == 4u ? float3(t.x, t.y, 1.0)
                          : float3(-t.x, t.y, -1.0);
    return normalize(d);
}

// One face of the lighting environment: the studio's head light above the horizon and its
// floor light below.
float4 psEnvCapture(FullPixel p) : SV_Target
{
    float3 d = cubeFaceDirection(p.uv);
    return float4(d.y >= 0.0 ? msHead.rgb : msFloorL.rgb, 1.0);
}

float4 psEnvPrefilter(FullPixel p) : SV_Target
{
    float3 dir = normalize(float3(p.uv * 2.0 - 1.0, 1.0));
    return tEnvSource.SampleLevel(sEnv, dir, mfEnv.x);
}

float4 psEnvSh(FullPixel p) : SV_Target
{
    // Will project the environment onto nine spherical-harmonic rows; neutral (no light) for now.
    return float4(0.0, 0.0, 0.0, 0.0);
}

float2 psDfg(FullPixel p) : SV_Target
{
    return rrEnvBrdfApprox2(p.uv.x, p.uv.y);
}

// The full-screen triangle at the far value of the reversed depth, behind every model.
FullPixel vsModelBackdrop(uint id : SV_VertexID)
{
    FullPixel o = vsModelFull(id);
    o.pos.z = 0.0;
    return o;
}

// The lighting environment seen along each pixel's view ray, from the prefiltered cube's
// level 1.5.
float4 psModelBackdrop(FullPixel p) : SV_Target
{
    float2 ndc = float2((p.pos.x - mfViewport.x) / mfViewport.z * 2.0 - 1.0,
                        1.0 - (p.pos.y - mfViewport.y) / mfViewport.w * 2.0);
    float3 v = float3((ndc - mfProj.zw) / mfProj.xy, 1.0);
    float3 d = normalize(v.x * mfR0.xyz + v.y * mfR1.xyz + v.z * mfR2.xyz);
    return float4(tEnvSpec.SampleLevel(sEnv, d, 1.5).rgb, 1.0);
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

// The floor plane at the camera-relative height mfTexel.w, seen through each pixel: the
// floor's colour mfFloor with half of its blurred reflection over it, at the plane's depth.
// Pixels whose ray never meets the plane are left alone.
FloorPixel psFloor(FullPixel p)
{
    float2 ndc = float2((p.pos.x - mfViewport.x) / mfViewport.z * 2.0 - 1.0,
                        1.0 - (p.pos.y - mfViewport.y) / mfViewport.w * 2.0);
    float3 v = float3((ndc - mfProj.zw) / mfProj.xy, 1.0);
    float3 d = v.x * mfR0.xyz + v.y * mfR1.xyz + v.z * mfR2.xyz;
    float along = abs(d.y) > 1e-6 ? mfTexel.w / d.y : -1.0;
    if (along <= 0.0)
        discard;
    float4 reflection = tReflect.Load(int3((p.pos.xy - mfViewport.xy) * 0.5, 0));
    FloorPixel o;
    o.colour = float4(mfFloor.rgb * (1.0 - 0.5 * reflection.a) + 0.5 * reflection.rgb, 1.0);
    o.depth = mfDepth.x + mfDepth.y / along;
    return o;
}

float4 psBlur(FullPixel p) : SV_Target
{
    float2 step = mfTexel.xy;
    return 0.25 * (tBlurSrc.SampleLevel(sW0, p.uv - step, 0) + 2.0 * tBlurSrc.SampleLevel(sW0, p.uv, 0) +
                   tBlurSrc.SampleLevel(sW0, p.uv + step, 0));
}

// The photo again, cross-faded over what the models drew by the blend state's factor.
float4 psPhotoOver(FullPixel p) : SV_Target
{
    return float4(tPhoto.SampleLevel(sW0, p.uv, 0).rgb, 1.0);
}

float4 psEdges(FullPixel p) : SV_Target
{
    // Will outline the models by depth and normal steps; neutral (no edges) for now.
    return float4(0.0, 0.0, 0.0, 0.0);
}

float4 psDof(FullPixel p) : SV_Target
{
    // Will blur by the circle of confusion from mfLens; neutral (sharp) for now.
    return tColour.SampleLevel(sW0, p.uv, 0);
}

#ifdef QV_D3D12_DXIL
// @PATH_MATERIAL@

float4 psModelPt(FullPixel p) : SV_Target
{
    // Will compose the path tracer's light tPtA and tPtB; neutral for now.
    return float4(0.0, 0.0, 0.0, 0.0);
}

float4 psModelPtFull(FullPixel p) : SV_Target
{
    return psModelPt(p);
}

float4 psAoRt(FullPixel p) : SV_Target
{
    // Will trace occlusion rays against tRtScene; neutral (unoccluded) for now.
    return float4(1.0, 1.0, 1.0, 1.0);
}

float4 psGiGuides(FullPixel p) : SV_Target
{
    // Will write the indirect light's guides; neutral for now.
    return float4(0.0, 0.0, 0.0, 0.0);
}

float4 psGiRt(FullPixel p) : SV_Target
{
    // Will trace one bounce of indirect light; neutral (none) for now.
    return float4(0.0, 0.0, 0.0, 0.0);
}

float4 psLampRt(FullPixel p) : SV_Target
{
    // Will sample the lamps with RTXDI's reservoirs; neutral (no lamp light) for now.
    return float4(0.0, 0.0, 0.0, 0.0);
}

float4 psPathComposite(FullPixel p) : SV_Target
{
    return tPtLight.Load(int3(p.pos.xy, 0));
}

float4 psPathCompositeRr(FullPixel p) : SV_Target
{
    return tPtLight.Load(int3(p.pos.xy, 0));
}

static const uint kGiWaves = 2u;

// The path tracer's and radiance caches' compute passes: each will trace or resolve its
// part of the path-traced light; until then they write nothing.
[numthreads(32 * kGiWaves, 1, 1)] void csGiProbes(uint3 id : SV_DispatchThreadID) {}
[numthreads(8, 8, 1)] void csPathFirst(uint3 id : SV_DispatchThreadID) {}
[numthreads(8, 8, 1)] void csPath(uint3 id : SV_DispatchThreadID) {}
[numthreads(8, 8, 1)] void csPathFirstEmit(uint3 id : SV_DispatchThreadID) {}
[numthreads(8, 8, 1)] void csPathEmit(uint3 id : SV_DispatchThreadID) {}
[numthreads(8, 8, 1)] void csPathFirstFull(uint3 id : SV_DispatchThreadID) {}
[numthreads(8, 8, 1)] void csPathFull(uint3 id : SV_DispatchThreadID) {}
[numthreads(8, 8, 1)] void csPathHitView(uint3 id : SV_DispatchThreadID) {}
[numthreads(8, 8, 1)] void csPathCache(uint3 id : SV_DispatchThreadID) {}
[numthreads(8, 8, 1)] void csPathCacheEmit(uint3 id : SV_DispatchThreadID) {}
[numthreads(8, 8, 1)] void csPathCacheFull(uint3 id : SV_DispatchThreadID) {}
[numthreads(128, 1, 1)] void csPathFirstSub(uint3 id : SV_DispatchThreadID) {}
[numthreads(128, 1, 1)] void csPathSub(uint3 id : SV_DispatchThreadID) {}
[numthreads(8, 8, 1)] void csMoverShade(uint3 id : SV_DispatchThreadID) {}
[numthreads(8, 8, 1)] void csMoverShadeHold(uint3 id : SV_DispatchThreadID) {}
[numthreads(8, 8, 1)] void csSharcUpdate(uint3 id : SV_DispatchThreadID) {}
[numthreads(256, 1, 1)] void csSharcResolve(uint3 id : SV_DispatchThreadID) {}
#endif
