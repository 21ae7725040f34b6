// One level of a texture array's mip chain from the level above.

cbuffer MipChain : register(b0) {
    float4 mcLevel;
    float4 mcAbove;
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

float4 psMip(MipPixel p) : SV_Target
{
    return mcSource.SampleLevel(mcLinear, float3(p.uv, mcLevel.y), mcAbove.x);
}
