// The light at each pixel: its guides where the models lie in front of the world (view depth
// in metres, normal and roughness, the motion of the point's body with its slot), then one
// bounce of light traced from each such pixel and what the air before it sees, averaged over
// the frames its history keeps. Both trace through rtTrace; the light is packed for the
// denoiser (nrd.hlsl).

static const uint kGiNoSlot = 127u;
static const float kGiMoverFrames = 12.0;
static const float kGiPlaneShare = 0.02;

// The models' surface under a pixel from the screen's depth (t118), as the occlusion finds
// it: the point (view-relative world units) and its normal turned toward the eye; false
// where the screen holds no depth.
bool giSurface(int2 q, out float3 w, out float3 n)
{
    float3 p, vn;
    float j, j2;
    bool found = aoBasis(q, p, vn, j, j2);
    w = viewToWorld(p);
    n = normalize(mfR0.xyz * vn.x + mfR1.xyz * vn.y + mfR2.xyz * vn.z);
    return found;
}

// The body slot of what a ray met: the instance id's slot bits from the hardware's query
// (the world's parts and the trees have none), the mesh's tag in the software tree, which
// holds the placed models alone, tagged by slot.
uint giSlotOf(RtHit h)
{
    if (!h.hit)
        return kGiNoSlot;
#if defined(QV_D3D12_DXIL) && defined(QV_RT_HARDWARE)
    if ((h.tag & (RT_ID_WORLD | RT_ID_TREE)) != 0u)
        return kGiNoSlot;
    return (h.tag >> 12) & 127u;
#else
    return min(h.tag, kGiNoSlot);
#endif
}

// Whether the body in the slot moved since the last frame (its motion list's fourth row).
bool giMoves(uint slot)
{
    if (!(mfPrevOn.x > 0.5) || !(float(slot) < mfPrevOn.w))
        return false;
    return tGiMove[slot * 4u + 3u].x > 0.5;
}

// A point's place the frame before (given in this frame's view-relative units) in the last
// frame's view, and the picture position there (texel centres at .5).
float3 giLastView(float3 was)
{
    float3 at = was + float3(mfPrev0.w, mfPrev1.w, mfPrev2.w);
    return float3(dot(mfPrev0.xyz, at), dot(mfPrev1.xyz, at), dot(mfPrev2.xyz, at));
}

float2 giLastTexel(float3 v)
{
    float2 ndc = float2(mfPrevProj.x * v.x + mfPrevProj.z * v.z, mfPrevProj.w * v.z - mfPrevProj.y * v.y) / v.z;
    return float2((ndc.x + 1.0) * 0.5 * mfViewport.z, (1.0 - ndc.y) * 0.5 * mfViewport.w);
}

// Whether texel t lies in the view and the last frame's view depth there (tGiKeptZ, metres)
// is the point's, within a share of its depth z.
bool giKeptSurface(int2 t, float z)
{
    if (any(t < 0) || any(float2(t) >= mfViewport.zw))
        return false;
    return abs(tGiKeptZ.Load(int3(t, 0)) - z) <= kGiPlaneShare * z;
}

// The kept air (tGiAirKept) where the last frame saw the point w of normal n, its body
// having moved by mv (metres): when the last frame's view exists, the point faced its eye
// and lies on the surface the last frame kept there; else nothing (no frames).
float4 giAt(float3 w, float3 n, float3 mv)
{
    if (!(mfPrevOn.x > 0.5))
        return float4(0.0, 0.0, 0.0, 0.0);
    float3 was = w + mv / ptMetres();
    float3 lastEye = -float3(mfPrev0.w, mfPrev1.w, mfPrev2.w);
    if (!(dot(n, lastEye - was) > 0.0))
        return float4(0.0, 0.0, 0.0, 0.0);
    float3 v = giLastView(was);
    if (!(v.z > 0.0))
        return float4(0.0, 0.0, 0.0, 0.0);
    int2 t = int2(floor(giLastTexel(v)));
    if (!giKeptSurface(t, v.z * ptMetres()))
        return float4(0.0, 0.0, 0.0, 0.0);
    return tGiAirKept.Load(int3(t, 0));
}

// The air's estimate this frame (sun seen, sky seen, the share of rays that left the scene)
// averaged with the kept one over at most `most` frames: (mean, frames counted).
float4 giAirMean(float3 fresh, float4 kept, float most)
{
    float frames = min(max(kept.w, 0.0), max(most - 1.0, 0.0));
    return float4(lerp(kept.xyz, fresh, 1.0 / (frames + 1.0)), frames + 1.0);
}

// The air's estimate at the point w of normal n (its body's motion and slot in motion): the
// sun seen by one ray, the share of the sky's light seen and the share of rays that left
// the scene (sky), averaged with the air kept where the last frame saw the point.
float4 giAirEstimate(float3 w, float3 n, float4 motion, float2 sky)
{
    bool sunLights = mfSunE.a > 0.0 && dot(mfSun.xyz, mfSun.xyz) > 0.0;
    float sun = sunLights && rtOpen(ptRayStart(w, mfSun.xyz, n, ptMetres()), mfSun.xyz, 1e30) ? 1.0 : 0.0;
    uint slot = uint(motion.w);
    return giAirMean(float3(sun, sky), giAt(w, n, motion.xyz), giMoves(slot) ? kGiMoverFrames : mfPrevOn.z);
}

struct GiGuides {
    float depth : SV_Target0;
    float4 normal : SV_Target1;
    float4 motion : SV_Target2;
};

// The guides, where a model lies in front of the world's depth (t63, reversed: nearer is
// greater); elsewhere the targets keep their clear values. The slot is that of the model
// a ray from the eye toward the point meets.
GiGuides psGiGuides(FullPixel px)
{
    int2 q = int2(px.pos.xy);
    float3 w, n;
    if (!(rawDepthAt(q) > tDepthWorld.Load(int3(q, 0))) || !giSurface(q, w, n))
        discard;
    float reach = length(w);
    uint slot = giSlotOf(rtTrace(float3(0.0, 0.0, 0.0), w / reach, reach * 1.001));
    GiGuides o;
    o.depth = dot(mfR2.xyz, w) * ptMetres();
    o.normal = NRD_FrontEnd_PackNormalAndRoughness(n, 1.0, 0.0);
    o.motion = float4(giMotionOf(slot, w), float(slot));
    return o;
}

struct GiLight {
    float4 light : SV_Target0;
    float4 air : SV_Target1;
};

// One bounce of light at each guided pixel: mfRt10.w rays (1 to 16) over the cosine lobe of
// its normal, each bringing back its hit's light or the sky's; their mean × kGiNrdScale and
// mean normalised hit distance. The air: whether the point sees the sun, the share of the
// sky's light its rays saw and the share of them that left the scene, over the frames kept.
GiLight psGiRt(FullPixel px)
{
    GiLight o;
    o.light = float4(0.0, 0.0, 0.0, 0.0);
    o.air = float4(0.0, 0.0, 0.0, 0.0);
    int2 q = int2(px.pos.xy);
    float z = tGiNowZ.Load(int3(q, 0));
    float3 w, n;
    if (!(z < 0.5 * kGiFar) || !giSurface(q, w, n))
        return o;
    float metres = ptMetres();
    float3 t, b;
    ptFrame(n, t, b);
    float3 start = ptRayStart(w, -normalize(w), n, metres);
    uint k = uint(clamp(mfRt10.w, 1.0, 16.0));
    uint frame = uint(mfNrd.w);
    float3 sum = float3(0.0, 0.0, 0.0);
    float distances = 0.0;
    float left = 0.0;
    float skyAll = 0.0;
    float skySeen = 0.0;
    [loop] for (uint r = 0u; r < k; ++r) {
        float2 u = giNoise(uint2(q), frame, r);
        float radius = sqrt(u.x);
        float a = 6.28318531 * u.y;
        float3 d = t * (radius * cos(a)) + b * (radius * sin(a)) + n * sqrt(max(0.0, 1.0 - u.x));
        RtHit h = rtTrace(start, d, 1e30);
        sum += giHitLight(start, d, h);
        distances += h.hit ? REBLUR_FrontEnd_GetNormHitDist(h.distance * metres, z, mfNrd.xyz, 1.0) : 1.0;
        float sky = ptLum(envRadiance(d));
        skyAll += sky;
        if (!h.hit) {
            left += 1.0;
            skySeen += sky;
        }
    }
    o.light = REBLUR_FrontEnd_PackRadianceAndNormHitDist(ptFinite(sum) * (kGiNrdScale / float(k)),
                                                         distances / float(k), true);
    float2 sky = float2(skyAll > 0.0 ? skySeen / skyAll : left / float(k), left / float(k));
    o.air = giAirEstimate(w, n, tGiNowMv.Load(int3(q, 0)), sky);
    return o;
}
