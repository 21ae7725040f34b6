
// The engines' exhaust: flame, jet and the heat haze it leaves.

cbuffer ModelExhaust : register(b9) {
    float4 meExit, meAxis, meU, meV, meFlame, meJet, meGas, meHaze, mePlume, meHolder;
};

Texture2D tExhaustHaze : register(t76);

struct ExhaustPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float along : TEXCOORD1;
};

ExhaustPixel vsExhaust(uint id : SV_VertexID)
{
    ExhaustPixel o;
    float2 uv = float2(id & 1, (id >> 1) & 1);
    float3 world = meExit.xyz + meAxis.xyz * uv.y * mePlume.x + (meU.xyz * (uv.x - 0.5)) * meExit.w;
    o.pos = modelProject(world);
    o.uv = uv;
    o.along = uv.y;
    return o;
}

float4 psExhaust(ExhaustPixel p) : SV_Target
{
    float core = saturate(1.0 - abs(p.uv.x - 0.5) * 2.0) * saturate(1.0 - p.along);
    return float4(meFlame.rgb * core * meFlame.w, core);
}

float4 psExhaustHaze(ExhaustPixel p) : SV_Target
{
    return float4(meHaze.xy * saturate(1.0 - p.along), 0.0, 1.0);
}

float4 psExhaustHazeApply(FullPixel p) : SV_Target
{
    float2 shift = tExhaustHaze.SampleLevel(sW0, p.uv, 0).xy;
    return tColour.SampleLevel(sW0, p.uv + shift * mfTexel.xy, 0);
}
