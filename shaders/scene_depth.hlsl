// The scene's depth: resolved from the live depth and shown as distance or a grid.

// @SCENEDEPTH@

// @SCENEDEPTH_NEAREST@

cbuffer Blit : register(b2) {
    float4 disp;
};

Texture2DMS<float> depthMs : register(t0);
Texture2D<float> depthOne : register(t1);

struct DepthPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

DepthPixel vsFull(uint id : SV_VertexID)
{
    DepthPixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

float psResolveMs(DepthPixel p) : SV_Target
{
    return sceneDepthNearestOf(depthMs, int2(p.pos.xy), int(max(1.0, svState.y)));
}

float psResolveOne(DepthPixel p) : SV_Target
{
    return depthOne.Load(int3(p.pos.xy, 0));
}

float4 psShowDistance(DepthPixel p) : SV_Target
{
    float2 px = p.pos.xy - svRect.xy;
    float distance = sceneDepthDistance(sceneDepthView(px, sceneDepthAt(int2(px))));
    return float4(saturate(distance / max(disp.x, 1.0)).xxx, 1.0);
}

float4 psShowGrid(DepthPixel p) : SV_Target
{
    float2 px = p.pos.xy - svRect.xy;
    float3 world = sceneDepthWorld(sceneDepthView(px, sceneDepthAt(int2(px))));
    float2 cell = frac(world.xz / max(disp.y, 1.0));
    float line_ = any(cell < 0.02) ? 1.0 : 0.0;
    return float4(line_.xxx, 1.0);
}
