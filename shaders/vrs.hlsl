// The shading-rate image: each tile's contrast step and the rate chosen from it.

// @ATMO@

cbuffer Vrs : register(b1) {
    float4 vrsSize;
    float4 vrsRule;
    float4 vrsPrev;
};

Texture2D vrsColour : register(t90);
Texture2D<float> vrsStepIn : register(t91);
Texture2D<uint> vrsRateWas : register(t92);
RWTexture2D<float> vrsStep : register(u0);
RWTexture2D<uint> vrsRate : register(u1);

[numthreads(16, 16, 1)]
void csVrsStep(uint3 id : SV_DispatchThreadID)
{
    if (any(float2(id.xy) >= vrsSize.xy))
        return;
    float3 c = atmoDisplay(vrsColour.Load(int3(id.xy, 0)).rgb);
    float3 r = atmoDisplay(vrsColour.Load(int3(min(id.xy + uint2(1, 0), uint2(vrsSize.xy) - 1), 0)).rgb);
    float3 d = atmoDisplay(vrsColour.Load(int3(min(id.xy + uint2(0, 1), uint2(vrsSize.xy) - 1), 0)).rgb);
    float3 w = float3(0.2126, 0.7152, 0.0722);
    vrsStep[id.xy] = max(abs(dot(r - c, w)), abs(dot(d - c, w)));
}

[numthreads(8, 8, 1)]
void csVrsRate(uint3 id : SV_DispatchThreadID)
{
    if (any(float2(id.xy) >= vrsSize.zw))
        return;
    float step = vrsStepIn.Load(int3(id.xy, 0));
    uint rate = step < vrsRule.x ? 5u : (step < vrsRule.y ? 1u : 0u);
    vrsRate[id.xy] = vrsPrev.x > 0.5 ? min(rate, vrsRateWas.Load(int3(id.xy, 0)) + 1u) : rate;
}
