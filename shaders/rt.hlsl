// Checks the ray-traced models' depth against the rasterised depth.

cbuffer RtCheck : register(b1) {
    float4 rcR0, rcR1, rcR2;
    float4 rcProj;
    float4 rcDepth;
    float4 rcViewport;
    float4 rcRect;
    float4 rcTol;
};

Texture2D<float> tRtModels : register(t93);
Texture2D<float> tRtPlane : register(t94);
RWStructuredBuffer<uint> uRtCount : register(u0);

[numthreads(8, 8, 1)]
void csModelRtDepth(uint3 id : SV_DispatchThreadID)
{
    if (any(float2(id.xy) >= rcRect.zw))
        return;
    int2 px = int2(rcRect.xy) + int2(id.xy);
    float traced = tRtModels.Load(int3(px, 0));
    float drawn = tRtPlane.Load(int3(px, 0));
    if (traced > 0.0 && drawn > 0.0 && abs(traced - drawn) > rcTol.x * max(traced, drawn))
        InterlockedAdd(uRtCount[0], 1u);
}
