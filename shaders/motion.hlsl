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
    if (mvT.w < 0.5 || mvStill.x > 0.5 || !sceneDepthProjected())
        return float2(0.0, 0.0);
    float2 px = p.pos.xy;
    float d = sceneDepthAt(int2(px));
    // Where there is no depth (the sky) the point is a direction: it turns with the camera
    // but does not move with it.
    bool held = d > 0.0;
    float3 v = held ? sceneDepthView(px, d) : float3((px - svProj.yz) / svProj.x, 1.0);
    float3 w = float3(dot(mvM0.xyz, v), dot(mvM1.xyz, v), dot(mvM2.xyz, v)) + (held ? mvT.xyz : float3(0.0, 0.0, 0.0));
    if (w.z <= 1e-6)
        return float2(0.0, 0.0);
    return (mvProj.yz + mvProj.x * w.xy / w.z) - (mvStill.yz + svProj.x * v.xy / v.z);
}

// The motion under the display: disp is the display's rectangle (x, y, width, height) in
// the motion target. No motion is dark grey; else the direction's hue, brighter the longer.
float4 psMotionShow(MotionPixel p) : SV_Target
{
    float2 m = motionTex.Load(int3(disp.xy + p.uv * disp.zw, 0));
    float size = length(m);
    if (!(size > 0.0))
        return float4(0.04, 0.04, 0.04, 1.0);
    float hue = frac(atan2(m.y, m.x) / 6.28318530718 + 0.5);
    float3 rgb = saturate(abs(frac(hue + float3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0);
    return float4(rgb * saturate(0.25 + 0.75 * log2(1.0 + size) / 6.0), 1.0);
}
