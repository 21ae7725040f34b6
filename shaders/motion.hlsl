// The screen motion of the still world from the scene depth and last frame's camera.

// @SCENEDEPTH@

cbuffer Blit : register(b2) {
    float4 disp;
};

cbuffer Motion : register(b1) {
    float4 mvM0;
    float4 mvM1;
    float4 mvM2;
    float4 mvT;
    float4 mvProj;
    float4 mvStill;
};

Texture2D<float2> motionTex : register(t83);

struct MotionPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

MotionPixel vsMotion(uint id : SV_VertexID)
{
    MotionPixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

float2 psMotion(MotionPixel p) : SV_Target
{
    float2 px = p.pos.xy - svRect.xy;
    float3 v = sceneDepthView(px, sceneDepthAt(int2(px)));
    float3 was = float3(dot(mvM0.xyz, v), dot(mvM1.xyz, v), dot(mvM2.xyz, v)) + mvT.xyz;
    float2 then = was.z > 0.0 ? was.xy * mvProj.x / was.z + mvProj.yz : px;
    return mvStill.x > 0.5 ? float2(0.0, 0.0) : then - px;
}

float4 psMotionShow(MotionPixel p) : SV_Target
{
    float2 m = motionTex.Load(int3(p.pos.xy, 0));
    return float4(saturate(0.5 + m * disp.x), 0.5, 1.0);
}
