// One level of a texture array's mip chain from the level above.

cbuffer MipChain : register(b0) {
    float4 mcLevel; // this level's width and height, 0, the slice
    float4 mcAbove; // the level above's width and height
};

Texture2DArray mcSource : register(t0);
SamplerState mcLinear : register(s0);

struct MipPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

MipPixel vsMip(uint id : SV_VertexID)
{
    MipPixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

// Four linear taps half a texel of the level above from this texel's centre: a box over the
// two-by-two texels above it.
float4 psMip(MipPixel p) : SV_Target
{
    float2 step = 0.5 / mcAbove.xy;
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    [unroll] for (int i = 0; i < 4; ++i) {
        float2 offset = float2((i & 1) ? step.x : -step.x, (i & 2) ? step.y : -step.y);
        sum += mcSource.SampleLevel(mcLinear, float3(p.uv + offset, mcLevel.w), 0.0);
    }
    return sum * 0.25;
}
