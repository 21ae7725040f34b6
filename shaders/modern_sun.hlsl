// The sun's bloom, light shafts and lens ghosts over the finished picture.

// @DISPLAY@

// @ATMO@

// @GHOSTS@

cbuffer Post : register(b0) {
    float4 disp;
    float4 texel;
    float4 sun;
    float4 sunCol;
    float4 tune;
    float4 tune2;
    float4 dbg;
    float4 origin;
};

Texture2D src : register(t0);
Texture2D bloom : register(t1);
Texture2D mask : register(t2);
Texture2D shaft : register(t3);
Texture2D hudDisplay : register(t49);
SamplerState smp : register(s0);
SamplerState smpOut : register(s1);

struct PostPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

PostPixel vs(uint id : SV_VertexID)
{
    PostPixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

float4 psBright(PostPixel p) : SV_Target
{
    float3 c = src.SampleLevel(smp, displayUv(disp, p.uv, texel.zw), 0).rgb;
    return float4(max(c - tune.x, 0.0), 1.0);
}

float4 psDown(PostPixel p) : SV_Target
{
    float2 o = texel.xy * 0.5;
    float3 c = src.SampleLevel(smp, p.uv + float2(-o.x, -o.y), 0).rgb + src.SampleLevel(smp, p.uv + float2(o.x, -o.y), 0).rgb +
               src.SampleLevel(smp, p.uv + float2(-o.x, o.y), 0).rgb + src.SampleLevel(smp, p.uv + float2(o.x, o.y), 0).rgb;
    return float4(c * 0.25, 1.0);
}

float4 psUp(PostPixel p) : SV_Target
{
    return float4(bloom.SampleLevel(smp, p.uv, 0).rgb * tune.y, 1.0);
}

float4 psShaft(PostPixel p) : SV_Target
{
    // Will march from the pixel toward the sun through mask; neutral (no shafts) for now.
    return float4(0.0, 0.0, 0.0, 0.0);
}

float4 psFinal(PostPixel p) : SV_Target
{
    float3 c = src.SampleLevel(smpOut, p.uv, 0).rgb + bloom.SampleLevel(smp, p.uv, 0).rgb;
    float3 ghosts = 0.0;
    for (int i = 0; i < kGhostN; ++i) {
        float2 at = lerp(sun.xy, 1.0 - sun.xy, kGhost[i].x);
        ghosts += sunCol.rgb * kGhost[i].z * saturate(1.0 - length(p.uv - at) / kGhost[i].y);
    }
    return float4(c + ghosts * sunCol.w + shaft.SampleLevel(smp, p.uv, 0).rgb, 1.0);
}
