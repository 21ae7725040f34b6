// The shading-rate image: each tile's largest luminance step, measured from the finished
// picture, and the rate each tile takes from the steps of it and its neighbours.

// @ATMO@

cbuffer Vrs : register(b1) {
    float4 vrsSize; // picture width and height, the tile's pixels, tiles across
    float4 vrsRule; // the level below which 2x2, below which 4x4, 1 with 4x4 rates, tiles down
    float4 vrsPrev; // x: 1 when this frame's ground was shaded by the rates
};

Texture2D vrsColour : register(t90);
Texture2D<float> vrsStepIn : register(t91);
Texture2D<uint> vrsRateWas : register(t92);
RWTexture2D<float> vrsStep : register(u0);
RWTexture2D<uint> vrsRate : register(u1);

groupshared float vrsMost[256];

// A pixel's luminance in display levels of 0 to 255, its coordinates held to the picture.
float vrsLevel(uint2 p)
{
    uint2 last = uint2(vrsSize.xy) - 1u;
    float3 c = saturate(atmoDisplay(vrsColour.Load(int3(min(p, last), 0)).rgb));
    return dot(c, float3(0.2126, 0.7152, 0.0722)) * 255.0;
}

// One group a tile: each thread the largest step of its block of the tile's pixels, the
// step taken at the spacing of the tile's last rate, then the group's largest.
[numthreads(16, 16, 1)]
void csVrsStep(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID, uint index : SV_GroupIndex)
{
    uint tile = uint(vrsSize.z);
    uint per = max(1u, tile / 16u);
    uint k = 1u;
    if (vrsPrev.x > 0.5) {
        uint was = vrsRateWas.Load(int3(group.xy, 0));
        k = was == 0xAu ? 4u : (was == 0x5u ? 2u : 1u);
    }
    float most = 0.0;
    for (uint j = 0u; j < per; ++j)
        for (uint i = 0u; i < per; ++i) {
            uint2 local = thread.xy * per + uint2(i, j);
            uint2 p = group.xy * tile + local;
            if (local.x >= tile || local.y >= tile || float(p.x) >= vrsSize.x || float(p.y) >= vrsSize.y)
                continue;
            float l = vrsLevel(p);
            float across = abs(vrsLevel(p + uint2(k, 0u)) - l);
            float down = abs(vrsLevel(p + uint2(0u, k)) - l);
            most = max(most, max(across, down) / float(k));
        }
    vrsMost[index] = most;
    GroupMemoryBarrierWithGroupSync();
    for (uint s = 128u; s > 0u; s >>= 1) {
        if (index < s)
            vrsMost[index] = max(vrsMost[index], vrsMost[index + s]);
        GroupMemoryBarrierWithGroupSync();
    }
    if (index == 0u)
        vrsStep[group.xy] = vrsMost[0];
}

// One thread a tile: the largest step over the tile and its eight neighbours decides.
[numthreads(8, 8, 1)]
void csVrsRate(uint3 id : SV_DispatchThreadID)
{
    if (float(id.x) >= vrsSize.w || float(id.y) >= vrsRule.w)
        return;
    int2 last = int2(vrsSize.w, vrsRule.w) - 1;
    float m = 0.0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            m = max(m, vrsStepIn.Load(int3(clamp(int2(id.xy) + int2(dx, dy), int2(0, 0), last), 0)));
    uint rate = 0x0u;
    if (vrsRule.z > 0.5 && m < vrsRule.y)
        rate = 0xAu;
    else if (m < vrsRule.x)
        rate = 0x5u;
    vrsRate[id.xy] = rate;
}
