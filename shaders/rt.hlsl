// The ray-traced depth check, over the model programs' source: at each pixel of the checked
// rectangle a ray from the eye through the pixel's centre, traced by rtTraceWith into what
// the check names (rcTol.y, the instance mask: the models 9, the world 2, the near forest
// 255), and its first hit's distance along the view compared with the depth the rasteriser
// wrote (tDepthR, reversed: larger is nearer, 0 none). The counts, in uRtCount's words as
// the report reads them: 0 agree within rcTol.x, 1 the plane nearer, 2 the plane farther,
// 3 missed (the plane drew something the ray did not meet), 4 on morphed parts (none: the
// structures are traced at rest), 5 of the farther at a silhouette (the plane showing
// nothing), 6 to 10 the first farther found (a flag, x, y, the plane's and the ray's
// depths), 11 the largest difference met, 12 to 14 the hits within 1e-7, 1e-6 and 1e-5.
// With rcTol.z 1, only the pixels the checked passes drew over are compared: the depth as it
// was before them (tDepthBefore) holds the rest of the scene, which their rays do not meet. The
// models' plane is the scene's depth; the world's and the near forest's are the depth as the
// ground's step and the near trees left it (the title's own draws and the models come later),
// each pixel's ray aimed where those passes, drawn the console's way, put the pixel (rcDepth.z).

cbuffer RtCheck : register(b0) {
    float4 rcR0, rcR1, rcR2;
    float4 rcProj;
    float4 rcDepth;
    float4 rcViewport;
    float4 rcRect;
    float4 rcTol;
};

RWStructuredBuffer<uint> uRtCount : register(u0);
Texture2D<float> tDepthBefore : register(t87);

// Far enough for any of the world's rays.
static const float kRtCheckReach = 1e30;

// The first hit along the eye's ray d (a unit vector in the world's axes), in what the
// check names: the world is its ground and its buildings; `ground` tells a hit of the ground.
RtHit rtCheckTrace(float3 d, out bool ground)
{
    uint mask = uint(rcTol.y);
    bool forest = mask == 255u;
    bool world = mask == 2u;
    float3 eye = float3(0.0, 0.0, 0.0);
#if defined(QV_D3D12_DXIL) && defined(QV_RT_HARDWARE)
    RtHit h = rtTraceWith(eye, d, kRtCheckReach, world, world, forest, !world && !forest);
    ground = h.hit && h.tag == RT_ID_WORLD;
    return h;
#else
    ground = false;
    if (!world)
        return rtTraceWith(eye, d, kRtCheckReach, false, false, forest, !forest);
    RtHit onGround = rtTraceWith(eye, d, kRtCheckReach, true, false, false, false);
    RtHit building = rtTraceWith(eye, d, onGround.hit ? onGround.distance : kRtCheckReach, false, true, false, false);
    ground = onGround.hit && !building.hit;
    return building.hit ? building : onGround;
#endif
}

void rtCheckCount(uint word)
{
    InterlockedAdd(uRtCount[word], 1u);
}

[numthreads(8, 8, 1)]
void csModelRtDepth(uint3 id : SV_DispatchThreadID)
{
    if (any(float2(id.xy) >= rcRect.zw - rcRect.xy))
        return;
    int2 px = int2(rcRect.xy) + int2(id.xy);
    // The ground's passes draw the console's way, moved right and down by rcDepth.z target
    // pixels: the point they lay at a pixel's centre is the one the models' view puts there
    // less that shift.
    float2 at = float2(px) + 0.5 - rcDepth.z;
    float2 ndc = float2(at.x / rcViewport.z * 2.0 - 1.0, 1.0 - at.y / rcViewport.w * 2.0);
    // The view's direction under the pixel at view depth 1 (x right, y down, z ahead), turned
    // into the world by the camera's inverse (its rows need not be unit: the title's own
    // camera drifts), so a hit's view depth is its distance over that direction's length.
    float3 view = float3((ndc.x - rcProj.z) / rcProj.x, (rcProj.w - ndc.y) / rcProj.y, 1.0);
    float3 w = rcR0.xyz * view.x + rcR1.xyz * view.y + rcR2.xyz * view.z;
    float along = length(w);
    float3 d = w / along;
    float drawn = tDepthR.Load(int3(px, 0));
    if (rcTol.z > 0.5 && tDepthBefore.Load(int3(px, 0)) == drawn)
        return;
    float plane = drawn > rcDepth.x ? rcDepth.y / (drawn - rcDepth.x) : 0.0;
    bool ground;
    RtHit h = rtCheckTrace(d, ground);
    float ray = h.hit ? h.distance / along : 0.0;
    // The picture's passes lay the ground's surface deeper than it lies (groundDepthShare, at
    // the hit's height under the eye): a ground hit is compared with where they laid it.
    if (ground)
        ray /= groundDepthShare(d.y * h.distance);
    if (!(plane > 0.0)) {
        if (h.hit) {
            rtCheckCount(2u);
            rtCheckCount(5u);
        }
        return;
    }
    if (!h.hit) {
        rtCheckCount(3u);
        return;
    }
    float difference = abs(ray - plane) / max(ray, plane);
    InterlockedMax(uRtCount[11], asuint(difference));
    if (difference < 1e-7)
        rtCheckCount(12u);
    if (difference < 1e-6)
        rtCheckCount(13u);
    if (difference < 1e-5)
        rtCheckCount(14u);
    if (difference <= rcTol.x) {
        rtCheckCount(0u);
    } else if (plane < ray) {
        rtCheckCount(1u);
    } else {
        rtCheckCount(2u);
        uint first;
        InterlockedCompareExchange(uRtCount[6], 0u, 1u, first);
        if (first == 0u) {
            uRtCount[7] = uint(px.x);
            uRtCount[8] = uint(px.y);
            uRtCount[9] = asuint(plane);
            uRtCount[10] = asuint(ray);
        }
    }
}
